// The README's own examples, taken from its text and run against the real
// programs: the test room's try-out prints the line the README says, and the
// local-server example (the server, the driver with --cloud, the profile and
// a shooter game) ends with the player's document in the ranking the README's
// curl line asks for.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sim_process.hpp"
#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using server_test::TempDir;

std::string readme() {
    std::ifstream in(fs::path(__FILE__).parent_path().parent_path().parent_path() / "README.md");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The README's text from `from` up to `to`, its line breaks as spaces.
std::string passage(const std::string& text, const std::string& from, const std::string& to) {
    const size_t begin = text.find(from);
    const size_t end = begin == std::string::npos ? begin : text.find(to, begin);
    if (end == std::string::npos) return {};
    std::string p = text.substr(begin, end + to.size() - begin);
    for (char& c : p)
        if (c == '\n') c = ' ';
    return p;
}

// Every `...` of a passage, in order.
std::vector<std::string> quoted(const std::string& p) {
    std::vector<std::string> out;
    const std::regex code("`([^`]*)`");
    for (auto it = std::sregex_iterator(p.begin(), p.end(), code); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// The lines of the first ```sh block after `after`.
std::vector<std::string> shellBlock(const std::string& text, const std::string& after) {
    size_t at = text.find(after);
    at = at == std::string::npos ? at : text.find("```sh\n", at);
    std::vector<std::string> lines;
    if (at == std::string::npos) return lines;
    std::istringstream in(text.substr(at + 6, text.find("```", at + 6) - at - 6));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string each; in >> each;) w.push_back(each);
    return w;
}

TEST(ReadmeExamples, TheTestRoomsTryOutPrintsWhatTheReadmeSays) {
    // The commands, then the line the README says they print.
    const std::string p = passage(readme(), "for trying the first-person controls:", "`.");
    std::vector<std::string> commands = quoted(p);
    ASSERT_GE(commands.size(), 2u) << p;
    const std::string expected = commands.back();
    commands.pop_back();

    TempDir data;
    std::string script;
    for (const std::string& c : commands) script += c + "\n";
    const fs::path file = data.path / "try.sim";
    std::ofstream(file) << script;
    const std::string cmd = std::string("'") + GRISK_SIM_PATH + "' --data '" + (data.path / "d").string() + "' '" +
                            file.string() + "' 2>/dev/null";
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    EXPECT_NE(out.find("\n" + expected + "\n"), std::string::npos) << "README: " << expected << "\nprinted:\n" << out;
}

// Runs one line of the README's shell block as a child, with the binaries
// and the /tmp paths of the line mapped into the test's own; its first line
// of output is returned when `firstLine` is set.
pid_t spawn(std::vector<std::string> argv, std::string* firstLine) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(out[0]);
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (firstLine) {
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') *firstLine += c;
    }
    ::close(out[0]);
    return pid;
}

TEST(ReadmeExamples, TheLocalServerExampleFillsTheRankingTheCurlLineAsksFor) {
    const std::string text = readme();
    const std::vector<std::string> block = shellBlock(text, "To play against a local server");
    ASSERT_EQ(block.size(), 3u);
    TempDir dir;
    // The README's fixed port may be taken on a shared machine: 0 takes a free one, as it says.
    const auto mapped = [&](std::vector<std::string> w, const std::string& port) {
        for (std::string& a : w) {
            // The programs first: a build that lives under /tmp is not the README's /tmp.
            if (a == "build/release/server/grisk-server") {
                a = GRISK_SERVER_PATH;
                continue;
            }
            if (a == "build/release/app/grisk-sim") {
                a = GRISK_SIM_PATH;
                continue;
            }
            if (a.rfind("/tmp/", 0) == 0) a = (dir.path / a.substr(5)).string();
            if (a == "8080") a = port;
            if (const size_t p = a.find(":8080"); p != std::string::npos) a.replace(p + 1, 4, port);
        }
        return w;
    };
    std::vector<std::string> serverLine = mapped(words(block[0]), "0");
    ASSERT_EQ(serverLine.back(), "&");
    serverLine.pop_back();
    std::string listening;
    const pid_t server = spawn(serverLine, &listening);
    ASSERT_GT(server, 0);
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_match(listening, found, std::regex("grisk-server listening on 127\\.0\\.0\\.1:([0-9]+)"));
        return found;
    }();
    ASSERT_FALSE(m.empty()) << "the README says the server prints `grisk-server listening on ADDR:PORT`: "
                            << listening;
    const std::string port = m[1];

    {
        // The driver's lines the README gives for the profile and a game.
        const std::vector<std::string> said =
            quoted(passage(text, "In the driver, `set-pref pref_nickname", " play"));
        ASSERT_EQ(said.size(), 4u);
        std::vector<std::string> simLine = mapped(words(block[1]), port);
        ASSERT_EQ(simLine.front(), GRISK_SIM_PATH);
        simLine.erase(simLine.begin());
        SimProcess sim(simLine, dir.path / "sim-errors.txt");
        ASSERT_TRUE(sim.started());
        std::string lines;
        for (const std::string& s : said) lines += s + "\n";
        sim.ask(lines + "wait 40\nbot off\n");
        // The bot, let go, stands until the Grisks have bitten it dead; the death sends the results.
        bool dead = false;
        for (int i = 0; i < 40 && !dead && sim.complete; ++i)
            dead = SimProcess::last(sim.ask("wait 3\nprint text HealthText\n"), "text HealthText") ==
                   "text HealthText \"0\"";
        ASSERT_TRUE(dead) << sim.errors();
    }

    // The curl line's request, sent the same way.
    const std::vector<std::string> curl = words(block[2]);
    ASSERT_EQ(curl.front(), "curl");
    std::string url = curl[1];
    url = url.substr(1, url.size() - 2);  // its quotes
    const std::string target = url.substr(url.find('/', std::string("http://").size()));
    nlohmann::json body;
    for (int i = 0; i < 100; ++i) {
        const auto r = server_test::request(std::stoi(port), "GET", target);
        ASSERT_EQ(r.status, 200) << r.body;
        body = nlohmann::json::parse(r.body, nullptr, false);
        if (body.is_object() && !body["documents"].empty()) break;
        ::usleep(100 * 1000);
    }
    ASSERT_TRUE(body.is_object()) << body;
    ASSERT_EQ(body["documents"].size(), 1u) << body;
    const nlohmann::json& d = body["documents"][0];
    EXPECT_EQ(d.value("nick", ""), "Mira");
    EXPECT_EQ(d.value("country", ""), "Germany") << d;  // row 80 of the country table
    EXPECT_GT(d.value("score", 0), 0) << d;
    EXPECT_TRUE(d.contains("id"));

    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
}

}  // namespace
}  // namespace e2e
