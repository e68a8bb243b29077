// The shooter played in `grisk-sim --cloud` against a real grisk-server on
// 127.0.0.1: a death puts the player's document in both rankings, and an
// update made while the server is down waits on the device until it is back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/tokens.hpp"
#include "tests/e2e/sim_process.hpp"
#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using server_test::Backend;
using server_test::ServerProcess;
using server_test::TempDir;

// Every wait on the other process or the network ends by this.
constexpr auto kPatience = std::chrono::seconds(60);

// Waits, a bounded while, for `done` to hold; returns whether it did.
template <typename Done>
bool eventually(Done done, std::chrono::milliseconds limit = kPatience) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a shooter death stored.
struct Results {
    int score = -1;
    int maxWave = -1;
};

class CloudShooter : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgres" && !server_test::postgresUrl())
            GTEST_SKIP() << "GRISK_TEST_PG_URL is not set (scripts/with-postgres sets it)";
        ASSERT_TRUE(server::initTokens());
        backend = std::make_unique<Backend>(GetParam());
        startServer({"--port", "0"});
        ASSERT_NE(port, 0) << server->log();
    }

    // The same database again; a restart on the port the game was given.
    void startServer(const std::vector<std::string>& portArgs) {
        server = std::make_unique<ServerProcess>(backend->db, portArgs);
        port = server->port;
    }
    void restartOnTheSamePort() {
        const int was = port;
        server->stop();
        // The port was ours a moment ago; another program taking it in between is rare, so try a few times.
        for (int i = 0; i < 20; ++i) {
            startServer({"--port", std::to_string(was)});
            if (port == was) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::unique_ptr<SimProcess> startGame() {
        auto sim = std::make_unique<SimProcess>(
            std::vector<std::string>{"--data", data().string(), "--seed", "7", "--cloud",
                                     "http://127.0.0.1:" + std::to_string(port)},
            dir.path / "sim-errors.txt");
        EXPECT_TRUE(sim->started());
        return sim;
    }

    // The profile set and one game played to its death, once the server ranks
    // its score; nothing when it never does.
    std::optional<Results> playRankedGame(SimProcess& sim);

    fs::path data() const { return dir.path / "data"; }
    fs::path pendingFile() const { return data() / "cloud_pending.json"; }

    // This device's document as the server ranks it by `field`, if it is there.
    std::optional<Json> rankedDocument(const std::string& field) const {
        const std::string publicId = server::publicId(deviceId());
        const auto r = server_test::request(port, "GET", "/v1/users?orderBy=" + field + "&limit=100");
        if (r.status != 200) return std::nullopt;
        const Json body = Json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("documents")) return std::nullopt;
        for (const Json& d : body["documents"])
            if (d.value("id", "") == publicId) return d;
        return std::nullopt;
    }

    std::string deviceId() const {
        std::string id = fileText(data() / "device_id");
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        return id;
    }

    TempDir dir;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<ServerProcess> server;
    int port = 0;
};

int storedInt(const std::vector<std::string>& facts, const std::string& key) {
    const std::string f = SimProcess::last(facts, "pref " + key + " ");
    try {
        return f.empty() ? -1 : std::stoi(f.substr(f.rfind(' ') + 1));
    } catch (const std::exception&) {
        return -1;
    }
}

// One shooter game from the scene's start to the player's death: the bot
// clears what it can, then stands still until the Grisks have bitten it dead.
// Returns what the death stored.
Results playOneGame(SimProcess& sim) {
    auto facts = sim.ask("bot shooter\nwait 40\nprint text WaveText\nbot off\n");
    EXPECT_TRUE(sim.complete) << sim.errors();
    bool dead = false;
    for (int i = 0; i < 40 && !dead && sim.complete; ++i)
        dead = SimProcess::last(sim.ask("wait 3\nprint text HealthText\n"), "text HealthText") ==
               "text HealthText \"0\"";
    EXPECT_TRUE(dead) << "the player is still alive";
    facts = sim.ask("print pref pref_score\nprint pref pref_max_wave\n");
    return {storedInt(facts, "pref_score"), storedInt(facts, "pref_max_wave")};
}

constexpr const char* kProfile = "set-pref pref_nickname string Mira\nset-pref pref_country int 80\n";

std::optional<Results> CloudShooter::playRankedGame(SimProcess& sim) {
    sim.ask(std::string(kProfile) + "load 3\n");
    const Results r = playOneGame(sim);
    const bool ranked = eventually([&] {
        const auto doc = rankedDocument("score");
        return doc && doc->value("score", -1) == r.score;
    });
    if (!ranked) return std::nullopt;
    return r;
}

TEST_P(CloudShooter, ADeathPutsTheProfileAndTheResultsInBothRankings) {
    auto sim = startGame();
    sim->ask(std::string(kProfile) + "load 3\n");
    const Results r = playOneGame(*sim);
    ASSERT_GT(r.score, 0);
    ASSERT_GE(r.maxWave, 1);

    for (const char* field : {"score", "maxWave"}) {
        std::optional<Json> doc;
        ASSERT_TRUE(eventually([&] { return (doc = rankedDocument(field)).has_value(); }))
            << field << "\n" << server->log() << sim->errors();
        EXPECT_EQ(*doc, (Json{{"id", server::publicId(deviceId())},
                              {"nick", "Mira"},
                              {"country", "Germany"},
                              {"score", r.score},
                              {"maxWave", r.maxWave}}))
            << field;
    }
    EXPECT_FALSE(fs::exists(pendingFile()));
    EXPECT_EQ(sim->finish(std::chrono::seconds(20)), 0) << sim->errors();
    // The device id stands for the player only through its public id: it is never in the server's log.
    EXPECT_EQ(server->log().find(deviceId()), std::string::npos) << server->log();
}

TEST_P(CloudShooter, WhileTheServerIsDownTheGamePlaysOnAndItsUpdateArrivesAfterARestart) {
    auto sim = startGame();
    const auto ranked = playRankedGame(*sim);
    ASSERT_TRUE(ranked) << server->log() << sim->errors();
    const Results first = *ranked;

    server->stop();
    // Another game, from the retry screen, with nobody to send its death to.
    auto facts = sim->ask("wait 3\ntap RetryButton\nprint scene\nprint text HealthText\n");
    EXPECT_EQ(SimProcess::last(facts, "scene"), "scene 3");
    EXPECT_EQ(SimProcess::last(facts, "text HealthText"), "text HealthText \"100\"");
    const Results second = playOneGame(*sim);
    ASSERT_GT(second.score, first.score) << "the second game killed nothing";
    ASSERT_GE(second.maxWave, first.maxWave);

    // The update waits on the device, newest results in it.
    Json kept;
    ASSERT_TRUE(eventually([&] {
        kept = Json::parse(fileText(pendingFile()), nullptr, false);
        return kept.is_object() && kept.value("score", -1) == second.score;
    })) << fileText(pendingFile()) << sim->errors();
    EXPECT_EQ(kept, (Json{{"nick", "Mira"}, {"country", "Germany"}, {"score", second.score},
                          {"maxWave", second.maxWave}}));
    EXPECT_NE(sim->errors().find("updates wait on the device"), std::string::npos) << sim->errors();
    facts = sim->ask("print pref pref_score\nprint pref pref_nickname\n");
    EXPECT_EQ(storedInt(facts, "pref_score"), second.score);
    EXPECT_EQ(SimProcess::last(facts, "pref pref_nickname"), "pref pref_nickname \"Mira\"");

    restartOnTheSamePort();
    ASSERT_NE(port, 0) << server->log();
    // Nobody touches the game now: it sends the kept update on its own.
    ASSERT_TRUE(eventually([&] {
        const auto doc = rankedDocument("maxWave");
        return doc && doc->value("score", -1) == second.score;
    })) << server->log() << sim->errors();
    EXPECT_EQ(rankedDocument("maxWave")->value("maxWave", -1), second.maxWave);
    EXPECT_TRUE(eventually([&] { return !fs::exists(pendingFile()); }));
    EXPECT_NE(sim->errors().find("the leaderboard server answers again"), std::string::npos) << sim->errors();
    EXPECT_EQ(sim->finish(std::chrono::seconds(20)), 0) << sim->errors();
}

TEST_P(CloudShooter, AnUpdateKeptByARunThatNeverReachedTheServerIsSentByTheNextOne) {
    server->stop();
    auto sim = startGame();
    sim->ask(std::string(kProfile) + "load 3\n");
    const Results r = playOneGame(*sim);
    ASSERT_GT(r.score, 0);
    ASSERT_TRUE(eventually([&] { return fs::exists(pendingFile()); })) << sim->errors();
    EXPECT_EQ(sim->finish(std::chrono::seconds(20)), 0) << sim->errors();
    EXPECT_FALSE(fs::exists(data() / "cloud_token"));  // never registered
    ASSERT_TRUE(fs::exists(pendingFile()));

    restartOnTheSamePort();
    ASSERT_NE(port, 0) << server->log();
    // The next run only opens the menu; the device registers and the update goes out.
    sim = startGame();
    sim->ask("frames 1\n");
    std::optional<Json> doc;
    ASSERT_TRUE(eventually([&] { return (doc = rankedDocument("score")).has_value(); }))
        << server->log() << sim->errors();
    EXPECT_EQ(doc->value("nick", ""), "Mira");
    EXPECT_EQ(doc->value("score", -1), r.score);
    EXPECT_EQ(doc->value("maxWave", -1), r.maxWave);
    EXPECT_TRUE(fs::exists(data() / "cloud_token"));
    EXPECT_TRUE(eventually([&] { return !fs::exists(pendingFile()); }));
    EXPECT_EQ(sim->finish(std::chrono::seconds(20)), 0) << sim->errors();
}

TEST_P(CloudShooter, AServerStartedAgainWithAnEmptyStoreGetsTheNextGameAll) {
    auto sim = startGame();
    const auto ranked = playRankedGame(*sim);
    ASSERT_TRUE(ranked) << server->log() << sim->errors();
    const Results first = *ranked;
    const std::string firstToken = fileText(data() / "cloud_token");

    // The server's store is lost: it comes back on the same port knowing nobody.
    server->stop();
    backend = std::make_unique<Backend>(GetParam());
    restartOnTheSamePort();
    ASSERT_NE(port, 0) << server->log();
    ASSERT_FALSE(rankedDocument("score").has_value());

    auto facts = sim->ask("wait 3\ntap RetryButton\nprint scene\n");
    EXPECT_EQ(SimProcess::last(facts, "scene"), "scene 3");
    const Results second = playOneGame(*sim);
    ASSERT_GT(second.score, first.score);
    // The game registers again on its own and its whole document arrives.
    std::optional<Json> doc;
    ASSERT_TRUE(eventually([&] { return (doc = rankedDocument("score")).has_value(); }))
        << server->log() << sim->errors();
    EXPECT_EQ(*doc, (Json{{"id", server::publicId(deviceId())},
                          {"nick", "Mira"},
                          {"country", "Germany"},
                          {"score", second.score},
                          {"maxWave", second.maxWave}}));
    EXPECT_TRUE(eventually([&] { return !fs::exists(pendingFile()); }));
    EXPECT_NE(fileText(data() / "cloud_token"), firstToken);
    EXPECT_NE(sim->errors().find("registering it again"), std::string::npos) << sim->errors();
    EXPECT_EQ(sim->finish(std::chrono::seconds(20)), 0) << sim->errors();
}

INSTANTIATE_TEST_SUITE_P(Stores, CloudShooter, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace e2e
