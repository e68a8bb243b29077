// grisk-server's command line as an operator meets it: what each mistake
// says, what is accepted in both spellings, the help, and the binary's exit
// code, IPv6 listening and a backup taken while it serves.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstdio>

#include "server/options.hpp"
#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace server_test {
namespace {

using Json = nlohmann::json;

// Tests the options at two levels: parseCommandLine and help called in this process, and the built
// binary started through run() or ServerProcess. The parser returns a variant whose std::string
// alternative is the reason for a refusal; refusal() yields that text, or "(accepted)" for a
// command, so a mistake that slips through fails as a readable mismatch. The tests share no state.
// Those that need a store make their own TempDir and declare it before the server, so the server
// is destroyed before its directory.
std::string refusal(const std::vector<std::string>& args) {
    const auto parsed = server::parseCommandLine(args);
    const auto* why = std::get_if<std::string>(&parsed);
    return why ? *why : "(accepted)";
}

TEST(CommandLine, EveryMistakeSaysWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Messages are compared whole, so a changed range, placeholder or wording in the parser must
    // be changed here as well. In {"hide", "--db", "x.db"} the last word is the value of --db,
    // which leaves hide without an id.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"-p"}, "unknown option -p"},
        {{"stray"}, "unexpected argument stray"},
        {{"--port"}, "--port needs a value (N)"},
        {{"--db"}, "--db needs a value (FILE|URL)"},
        {{"--port", "x"}, "bad value for --port: 'x' (want a whole number from 0 to 65535)"},
        {{"--port=70000"}, "bad value for --port: '70000' (want a whole number from 0 to 65535)"},
        {{"--port=-1"}, "bad value for --port: '-1' (want a whole number from 0 to 65535)"},
        {{"--threads", "0"}, "bad value for --threads: '0' (want a whole number from 1 to 256)"},
        {{"--token-rate", "0"}, "bad value for --token-rate: '0' (want a number from 0.001 to 1e+09)"},
        {{"--listen", "localhost"}, "bad value for --listen: 'localhost' (want an IPv4 or IPv6 address)"},
        {{"--listen=1.2.3"}, "bad value for --listen: '1.2.3' (want an IPv4 or IPv6 address)"},
        {{"--trusted-proxy", "10.0.0.0/8"}, "bad value for --trusted-proxy: '10.0.0.0/8' (want an IPv4 or IPv6 address)"},
        {{"--db="}, "bad value for --db: '' (want a file name or a postgresql:// URL)"},
        {{"hide"}, "hide needs a device id or a public id"},
        {{"hide", "--db", "x.db"}, "hide needs a device id or a public id"},
        {{"hide", "a b"}, "hide: not a device id or a public id: a b"},
        {{"hide", "device-1", "--port", "1"}, "hide takes only --db, not --port"},
        {{"backup"}, "backup needs a file to write"},
        {{"backup", "copy.db", "--db", "postgresql://h/d"}, "backup copies a SQLite store; for PostgreSQL use pg_dump"},
    };
    // One expectation serves the whole table, so the printed arguments are what tells a failing
    // case from the others.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.args), c.says) << ::testing::PrintToString(c.args);
}

TEST(CommandLine, ValuesComeAfterASpaceOrAnEqualsSign) {
    const auto parsed = server::parseCommandLine({"--listen=::1", "--port", "0", "--db=postgresql://h/d?a=b",
                                                  "--trusted-proxy", "10.0.0.2", "--trusted-proxy=::ffff:10.0.0.3",
                                                  "--token-rate=0.5", "--registrations-per-day=7"});
    // The streamed std::get runs only when the assertion fails; evaluated on success it would
    // throw, as the variant then holds a ServeCommand.
    ASSERT_TRUE(std::holds_alternative<server::ServeCommand>(parsed)) << std::get<std::string>(parsed);
    const auto& serve = std::get<server::ServeCommand>(parsed);
    EXPECT_EQ(serve.http.address, "::1");
    EXPECT_EQ(serve.http.port, 0);
    EXPECT_EQ(serve.db, "postgresql://h/d?a=b") << "only the first '=' splits";
    EXPECT_EQ(serve.http.trustedProxies, (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}))
        << "kept in the form a peer's address is compared in";
    EXPECT_DOUBLE_EQ(serve.limits.tokenPerSecond, 0.5);
    EXPECT_EQ(serve.limits.registrationsPerAddressPerDay, 7);

    const auto backup = server::parseCommandLine({"backup", "copy.db", "--db=live.db"});
    ASSERT_TRUE(std::holds_alternative<server::BackupCommand>(backup));
    EXPECT_EQ(std::get<server::BackupCommand>(backup).file, "copy.db");
    EXPECT_EQ(std::get<server::BackupCommand>(backup).db, "live.db");
}

TEST(CommandLine, HelpDescribesEveryOptionWithItsDefault) {
    const std::string help = server::help();
    for (const char* option :
         {"--db FILE|URL", "--listen ADDR", "--port N", "--threads N", "--max-connections N",
          "--per-address-connections N", "--timeout SECONDS", "--token-burst N", "--token-rate PER_SECOND",
          "--address-burst N", "--address-rate PER_SECOND", "--request-deadline SECONDS", "--registrations-per-day N",
          "--forget-unused-after SECONDS", "--kills-per-second N", "--seconds-per-wave N", "--trusted-proxy ADDR"}) {
        // Two spaces before and one after tie the match to an entry of the option list; a mention
        // that follows a single space does not count.
        const size_t at = help.find(std::string("  ") + option + " ");
        ASSERT_NE(at, std::string::npos) << option << "\n" << help;
        // The text is cut at the end of the option's own line, so a default given on a
        // continuation line fails the check.
        const std::string line = help.substr(at, help.find('\n', at) - at);
        EXPECT_NE(line.find("(default "), std::string::npos) << line;
    }
    EXPECT_NE(help.find("(default 127.0.0.1)"), std::string::npos);
    EXPECT_NE(help.find("(default 8080)"), std::string::npos);
}

// The binary: what the shell sees.
int run(const std::string& args, std::string* output = nullptr) {
    // popen hands over standard output only, so standard error is joined to it. The arguments pass
    // through a shell: callers must quote paths themselves, as the backup test does.
    const std::string command = std::string(GRISK_SERVER_PATH) + " " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    // The output is read to its end first, because pclose closes the pipe before it waits and
    // anything unread would be lost.
    const int status = ::pclose(p);
    if (output) *output = text;
    // Exit codes run from 0 to 255, so -1 cannot be mistaken for one; it means the command did not
    // exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, TheBinaryExitsTwoWithTheReasonAndTheUsage) {
    for (const char* args : {"--bogus", "--port", "--port=x", "--listen 999.0.0.1", "hide"}) {
        std::string out;
        EXPECT_EQ(run(args, &out), 2) << args;
        // rfind from position 0 can match only at the start, which makes this a prefix test: the
        // reason has to come before the usage.
        EXPECT_EQ(out.rfind("grisk-server: ", 0), 0u) << out;
        EXPECT_NE(out.find("usage: grisk-server"), std::string::npos) << out;
    }
    std::string help;
    EXPECT_EQ(run("--help", &help), 0);
    EXPECT_NE(help.find("--trusted-proxy ADDR"), std::string::npos) << help;
}

TEST(CommandLine, ListensOnIPv6) {
    TempDir dir;
    ServerProcess server((dir.path / "s.db").string(), {"--listen", "::1"});
    ASSERT_NE(server.port, 0) << server.log();
    // The shared Socket class connects over IPv4 only, so this test opens its own IPv6 connection.
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<uint16_t>(server.port));
    a.sin6_addr = in6addr_loopback;
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string get = requestText("GET", "/v1/health", "");
    ASSERT_EQ(::send(fd, get.data(), get.size(), 0), static_cast<ssize_t>(get.size()));
    char reply[512] = {};
    // MSG_WAITALL collects until 511 bytes have come or the server closes, which the request's
    // "Connection: close" asks for. The byte held back stays zero and ends the string built from
    // reply.
    const ssize_t n = ::recv(fd, reply, sizeof reply - 1, MSG_WAITALL);
    ::close(fd);
    EXPECT_GT(n, 0);
    EXPECT_EQ(std::string(reply).rfind("HTTP/1.1 200", 0), 0u) << reply;
    // Status 0 is the client's value for no answer, here a connection that IPv4 loopback does not
    // accept.
    EXPECT_EQ(request(server.port, "GET", "/v1/health").status, 0) << "::1 only, not IPv4";
}

TEST(CommandLine, ABackupTakenWhileServingHoldsEveryAnsweredUpdate) {
    TempDir dir;
    const std::string live = (dir.path / "live.db").string();
    const std::string copy = (dir.path / "copy.db").string();
    // Bounds of zero let a score be sent straight after registration, without waiting for play
    // time to pass.
    ServerProcess server(live, {"--kills-per-second", "0", "--seconds-per-wave", "0"});
    ASSERT_NE(server.port, 0) << server.log();
    // Registers a device, then sends its result with the token from that answer, and returns the
    // status of the PATCH alone.
    const auto add = [&](const std::string& id, int score) {
        const Reply reg = request(server.port, "POST", "/v1/devices", Json{{"id", id}}.dump());
        const Json body = {{"nick", "Name" + id}, {"country", "Germany"}, {"score", score}, {"maxWave", 1}};
        return request(server.port, "PATCH", "/v1/users/" + id, body.dump(),
                       bearer(Json::parse(reg.body).value("token", "")))
            .status;
    };
    ASSERT_EQ(add("first", 10), 200);
    ASSERT_EQ(add("second", 20), 200);
    std::string out;
    ASSERT_EQ(run("backup '" + copy + "' --db '" + live + "'", &out), 0) << out;
    ASSERT_EQ(add("third", 30), 200) << "the server goes on serving after the copy";

    server.stop();
    ServerProcess fromCopy(copy);
    ASSERT_NE(fromCopy.port, 0) << fromCopy.log();
    // Only the copy is served now. "third" was written after the backup, so two documents are
    // expected, highest score first: 20, then 10.
    const Json ranking =
        Json::parse(request(fromCopy.port, "GET", "/v1/users?orderBy=score&limit=10").body)["documents"];
    ASSERT_EQ(ranking.size(), 2u) << ranking.dump();
    EXPECT_EQ(ranking[0]["score"], 20);
    EXPECT_EQ(ranking[1]["score"], 10);
    EXPECT_NE(run("backup '" + copy + "' --db '" + (dir.path / "missing.db").string() + "'", &out), 0)
        << "a missing store is not copied as an empty one";
}

}  // namespace
}  // namespace server_test
