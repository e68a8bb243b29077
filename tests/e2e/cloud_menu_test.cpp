// The main menu's leaderboard view filled from a real grisk-server on
// 127.0.0.1: players put on the server over HTTP show up in both rankings,
// in the server's order, once the camera has turned to the view. The driver
// runs in-process so that every row can be read, not only the first one a
// name finds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sim_driver.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "scenes/game.hpp"
#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace e2e {
namespace {

using Json = nlohmann::json;
using Rows = std::vector<std::string>;
using server_test::Backend;
using server_test::ServerProcess;
using server_test::TempDir;

struct Player {
    const char* nick;
    const char* country;  // nullptr: the document has none
    int score;
    int maxWave;
};

// Twelve whole documents and one without a country, the most kills and the
// best wave of all: the server ranks whole documents only, so it neither
// shows nor takes a place.
const Player kPlayers[] = {
    {"Alder", "Canada", 500, 4},    {"Birch", "Brazil", 480, 9},     {"Cedar", "Belgium", 460, 2},
    {"Dahlia", "Austria", 440, 11}, {"Elmo", "Armenia", 420, 5},     {"Ficus", "Bolivia", 400, 12},
    {"Ginkgo", "Albania", 380, 7},  {"Hazel", "Bhutan", 360, 3},     {"Iris", "Benin", 340, 10},
    {"Juniper", "Belize", 320, 6},  {"Kalmia", "Bahamas", 300, 8},   {"Linden", "Aruba", 280, 1},
    {"Maple", nullptr, 1000, 13},
};

// A ranking's rows as the player reads them: rank, flag, nickname and result.
Rows rows(app::SimDriver& sim, const char* list) {
    Rows out;
    engine::GameObject* parent = sim.engine().scene().find(list);
    if (!parent) return out;
    auto text = [](engine::Transform& t) {
        auto* label = t.gameObject().getComponent<engine::Text>();
        return label ? label->text : std::string("?");
    };
    for (engine::Transform* row : parent->transform().children()) {
        if (row->gameObject().isDestroying()) continue;
        auto* flag = row->child(1).gameObject().getComponent<engine::Image>();
        out.push_back(text(row->child(0)) + " " + (flag && flag->sprite ? flag->sprite->name : "-") + " " +
                      text(row->child(2)) + " " + text(row->child(2).child(0)));
    }
    return out;
}

class CloudMenu : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres" && !server_test::postgresUrl())
            GTEST_SKIP() << "GRISK_TEST_PG_URL is not set (scripts/with-postgres sets it)";
        backend = std::make_unique<Backend>(GetParam());
        // Many players from one address in a moment, with results played long
        // ago: more than one device would send, faster than play reaches.
        server = std::make_unique<ServerProcess>(
            backend->db, std::vector<std::string>{"--address-burst", "1000", "--kills-per-second", "0",
                                                  "--seconds-per-wave", "0"});
        ASSERT_NE(server->port, 0) << server->log();
    }

    void put(const Player& p) {
        const std::string id = std::string("device-") + p.nick;
        const auto reg = server_test::request(server->port, "POST", "/v1/devices", Json{{"id", id}}.dump());
        ASSERT_EQ(reg.status, 201) << reg.body;
        Json fields = {{"nick", p.nick}, {"score", p.score}, {"maxWave", p.maxWave}};
        if (p.country) fields["country"] = p.country;
        const auto r = server_test::request(server->port, "PATCH", "/v1/users/" + id, fields.dump(),
                                            server_test::bearer(Json::parse(reg.body).value("token", "")));
        ASSERT_EQ(r.status, 200) << r.body;
    }

    // The game in-process, its data in a folder of its own, the server as its leaderboard.
    app::SimOptions simOptions() {
        app::SimOptions o;
        o.game = scenes::gameDefinition();
        o.dataDir = dir.path / "data";
        o.cloudUrl = "http://127.0.0.1:" + std::to_string(server->port);
        return o;
    }

    TempDir dir;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<ServerProcess> server;
};

TEST_P(CloudMenu, TheLeaderboardViewShowsBothRankingsFromTheServer) {
    for (const Player& p : kPlayers) ASSERT_NO_FATAL_FAILURE(put(p));

    std::ostringstream out, err;
    app::SimDriver sim(simOptions(), out);
    std::istringstream script("tap TouchImage\nwait 1.1\n");
    ASSERT_EQ(sim.run(script, err), 0) << err.str();
    ASSERT_FALSE(sim.engine().scene().find("TouchImage")->getComponent<engine::Image>()->enabled());

    const Rows kills = {"1. ca Alder kills: 500",   "2. br Birch kills: 480",  "3. be Cedar kills: 460",
                        "4. at Dahlia kills: 440",  "5. am Elmo kills: 420",   "6. bo Ficus kills: 400",
                        "7. al Ginkgo kills: 380",  "8. bt Hazel kills: 360",  "9. bj Iris kills: 340",
                        "10. bz Juniper kills: 320"};
    const Rows waves = {"1. bo Ficus waves: 12", "2. at Dahlia waves: 11", "3. bj Iris waves: 10",
                        "4. br Birch waves: 9", "5. bs Kalmia waves: 8"};
    // The answers come over the network in real time: frames run until both lists are in, a bounded while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((rows(sim, "KillsTop") != kills || rows(sim, "WavesTop") != waves) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sim.runFrames(1);
    }
    EXPECT_EQ(rows(sim, "KillsTop"), kills) << server->log();
    EXPECT_EQ(rows(sim, "WavesTop"), waves) << server->log();

    // The driver reads the same first rows.
    out.str("");
    std::istringstream print("print text KillsTop/TopItem/Nick\nprint text WavesTop/TopItem/Nick/Result\n");
    ASSERT_EQ(sim.run(print, err), 0) << err.str();
    EXPECT_NE(out.str().find("text KillsTop/TopItem/Nick \"Alder\"\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("text WavesTop/TopItem/Nick/Result \"waves: 12\"\n"), std::string::npos) << out.str();
}

// With a server that does not answer, the view says so instead of showing two empty lists.
TEST(CloudMenuOffline, AnUnreachableLeaderboardSaysSo) {
    // A loopback port nothing listens on: bound, then let go.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ::close(s);

    TempDir dir;
    std::ostringstream out, err;
    app::SimOptions o;
    o.game = scenes::gameDefinition();
    o.dataDir = dir.path / "data";
    o.cloudUrl = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    app::SimDriver sim(o, out);
    const auto status = [&](const char* name) {
        auto* t = sim.engine().scene().find(name)->getComponent<engine::Text>();
        return t ? t->text : std::string();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((status("KillsTopStatus").empty() || status("WavesTopStatus").empty()) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sim.runFrames(1);
    }
    EXPECT_EQ(status("KillsTopStatus"), "The leaderboard cannot be reached");
    EXPECT_EQ(status("WavesTopStatus"), "The leaderboard cannot be reached");
}

std::string labelText(app::SimDriver& sim, const char* name) {
    engine::GameObject* o = sim.engine().scene().find(name);
    auto* label = o ? o->getComponent<engine::Text>() : nullptr;
    return label ? label->text : "(no " + std::string(name) + ")";
}

TEST_P(CloudMenu, OncePlayersSaveTheirProfileTheyReadTheirOwnPlaceUnderEachList) {
    for (const Player& p : kPlayers) ASSERT_NO_FATAL_FAILURE(put(p));

    std::ostringstream out, err;
    app::SimDriver sim(simOptions(), out);
    // 450 kills fall between Cedar's 460 and Dahlia's 440; wave 7 ties
    // Ginkgo's, who registered first.
    std::istringstream script(
        "set-pref pref_score int 450\nset-pref pref_max_wave int 7\nload 0\ntap TouchImage\nwait 1.1\n");
    ASSERT_EQ(sim.run(script, err), 0) << err.str();
    const auto runUntil = [&](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sim.runFrames(1);
        }
    };
    runUntil([&] { return rows(sim, "KillsTop").size() == 10; });
    EXPECT_EQ(labelText(sim, "KillsOwnPlace"), "") << "no document yet, no place";
    EXPECT_EQ(labelText(sim, "WavesOwnPlace"), "");

    std::istringstream save("select CountryDropdown 80\ntype NicknameInput Zelda\ntap SaveButton\n");
    ASSERT_EQ(sim.run(save, err), 0) << err.str();
    runUntil([&] { return labelText(sim, "KillsOwnPlace") != "" && labelText(sim, "WavesOwnPlace") != ""; });
    EXPECT_EQ(labelText(sim, "KillsOwnPlace"), "You: #4") << server->log();
    EXPECT_EQ(labelText(sim, "WavesOwnPlace"), "You: #7") << server->log();
}

INSTANTIATE_TEST_SUITE_P(Stores, CloudMenu, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace e2e
