// A player's own place: the stores' answer against the order the rankings
// themselves give, over documents whose values cross every bucket edge and
// whose ties run past a registration step; and the endpoint's refusals.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

#include "server/store.hpp"
#include "server/tokens.hpp"
#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace server_test {
namespace {

using Json = nlohmann::json;

// Checks places at two levels, each against SQLite and PostgreSQL through the test parameter. The
// first test drives a store directly and mirrors each change in a vector of Player, then compares
// store.rank() with a plain count over that mirror. The second starts a server on the same kind of
// backend and checks the endpoint's answers, refusals and log. The mirror works only while its
// players stand in registration order, because their index settles ties.
class Rank : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test meets the
        // null backend.
        if (GetParam() == "postgres" && !postgresUrl()) {
            GTEST_SKIP() << "GRISK_TEST_PG_URL is not set (scripts/test starts a PostgreSQL cluster and sets it)";
        }
        // Comes before the test body, which makes and hashes tokens in this process.
        ASSERT_TRUE(server::initTokens());
        backend = std::make_unique<Backend>(GetParam());
    }
    std::unique_ptr<Backend> backend;
};

// What the store is expected to hold for one device. An empty score or wave means that the device
// never sent one, which differs from having sent 0.
struct Player {
    std::string id;
    std::optional<int32_t> score;
    std::optional<int32_t> wave;
    bool hidden = false;
};

// Only visible complete documents are ranked.
bool ranked(const Player& p) { return !p.hidden && p.score && p.wave; }

// Places as the rankings order them: value descending, then registration.
int64_t expectedPlace(const std::vector<Player>& all, size_t who, bool byScore) {
    // The result is dereferenced below without a check, so `who` must be a ranked player; the
    // caller tests that first.
    const auto value = [&](const Player& p) { return byScore ? p.score : p.wave; };
    int64_t ahead = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!ranked(all[i])) continue;
        // With scores 22, 40, 22 in registration order, the last player has the 40 and the earlier
        // 22 ahead and gets place 3, while the first gets place 2.
        if (*value(all[i]) > *value(all[who]) || (*value(all[i]) == *value(all[who]) && i < who)) ++ahead;
    }
    return ahead + 1;
}

TEST_P(Rank, EveryPlaceIsThePositionTheRankingGives) {
    auto opened = server::openStore(backend->db, 2);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<server::Store>>(opened));
    auto& store = *std::get<std::unique_ptr<server::Store>>(opened);
    // Values on both sides of each bucket edge (2^8, 2^16) and many ties, so
    // that the ties of one value span more than one registration step.
    const int32_t scores[] = {0, 255, 256, 300, 65535, 65536, 70000, 22, 22, 22};
    std::vector<Player> players;
    // A fixed seed gives both backends the same players on each run.
    std::mt19937 gen(7);
    constexpr int kPlayers = 1300;
    constexpr int64_t kNow = 1'000'000'000'000;
    const server::PlayBounds kAnyPace{0, 0};  // results as fast as they come: the bounds are not what is tested
    for (int i = 0; i < kPlayers; ++i) {
        Player p{"player-" + std::to_string(i), std::nullopt, std::nullopt, false};
        ASSERT_TRUE(std::holds_alternative<server::Registration>(
            store.registerDevice(server::NewDevice{p.id, server::publicId(p.id), server::tokenHash(server::newToken()),
                                                   "test", kNow, kPlayers, 0})));
        if (i % 13 != 0) {  // some never send a result, some no wave: both stay out of both rankings
            p.score = scores[gen() % std::size(scores)];
            // Each fifth player sends a score without a wave, an incomplete document that must
            // stay unranked even by score.
            p.wave = (i % 5 == 0) ? std::optional<int32_t>() : std::optional<int32_t>(1 + static_cast<int>(gen() % 3));
            if (p.wave && *p.score < 22) p.wave = 1;
            // The same kNow goes into each registration and update, so times cannot settle a tie;
            // only the order of registration can.
            const auto r = store.update(p.id, server::Patch{"Name", "Germany", p.score, p.wave}, kNow, kAnyPace);
            ASSERT_TRUE(std::holds_alternative<server::Document>(r)) << p.id;
        }
        players.push_back(p);
    }
    // Moves across the edges, up and within a value's ties, and documents hidden.
    for (int i = 1; i < kPlayers; i += 17) {
        Player& p = players[static_cast<size_t>(i)];
        if (!p.score) continue;
        // Adds 0 to 69999, so scores only rise, to 139999 at most. The patch leaves the wave empty
        // and the mirror keeps its old one, so the store must too.
        p.score = *p.score + static_cast<int32_t>(gen() % 70000);
        ASSERT_TRUE(std::holds_alternative<server::Document>(
            store.update(p.id, server::Patch{{}, {}, p.score, {}}, kNow, kAnyPace)));
    }
    for (int i = 2; i < kPlayers; i += 29) {
        // Player 234 is hidden without ever having sent a result, and hide must answer true for
        // such a device as well.
        ASSERT_TRUE(std::get<bool>(store.hide(players[static_cast<size_t>(i)].id)));
        players[static_cast<size_t>(i)].hidden = true;
    }

    // Each expected place costs a pass over all players, so a sample is checked. The step of 7
    // shares no factor with 13, 5, 17 or 29, so it meets incomplete, raised and hidden players
    // alike.
    for (size_t i = 0; i < players.size(); i += 7) {
        const Player& p = players[i];
        const auto r = store.rank(p.id);
        ASSERT_TRUE(std::holds_alternative<server::PlayerRank>(r));
        const auto& place = std::get<server::PlayerRank>(r);
        // A registered device is found even when it is hidden or incomplete; only its places are
        // then empty.
        EXPECT_TRUE(place.found);
        const auto expect = [&](bool byScore) -> std::optional<int64_t> {
            if (!ranked(p)) return std::nullopt;
            return expectedPlace(players, i, byScore);
        };
        EXPECT_EQ(place.score, expect(true)) << p.id;
        EXPECT_EQ(place.maxWave, expect(false)) << p.id;
    }
    EXPECT_FALSE(std::get<server::PlayerRank>(store.rank("nobody")).found);
}

TEST_P(Rank, TheEndpointAnswersOnlyTheDevicesOwnToken) {
    ServerProcess server(backend->db, {"--kills-per-second", "0", "--seconds-per-wave", "0"});
    ASSERT_NE(server.port, 0) << server.log();
    const auto registerDevice = [&](const std::string& id) {
        return Json::parse(request(server.port, "POST", "/v1/devices", Json{{"id", id}}.dump()).body).value("token", "");
    };
    // The order of registration matters: Ann and Bob both reach wave 2, so Ann takes place 1 by
    // wave and Bob place 2, though his score of 40 beats her 30.
    const std::string ann = registerDevice("device-ann");
    const std::string bob = registerDevice("device-bob");
    const std::string cat = registerDevice("device-cat");
    const auto patch = [&](const std::string& id, const std::string& token, const Json& body) {
        return request(server.port, "PATCH", "/v1/users/" + id, body.dump(), bearer(token)).status;
    };
    ASSERT_EQ(patch("device-ann", ann, {{"nick", "Anna"}, {"country", "Germany"}, {"score", 30}, {"maxWave", 2}}), 200);
    ASSERT_EQ(patch("device-bob", bob, {{"nick", "Bobby"}, {"country", "France"}, {"score", 40}, {"maxWave", 2}}), 200);

    struct Case {
        const char* what;
        std::string method;
        std::string target;
        std::optional<std::string> auth;
        int status;
        std::string body;  // empty: any
    };
    // A token that belongs to no device gives 401, a valid one of another device 403. The
    // malformed ids and the write carry Ann's valid token, so their 400 and 405 cannot come from
    // the token.
    const Case cases[] = {
        {"the second by kills, tied first by wave", "GET", "/v1/users/device-ann/rank", bearer(ann), 200,
         R"({"maxWave":1,"score":2})"},
        {"the first by kills", "GET", "/v1/users/device-bob/rank", bearer(bob), 200, R"({"maxWave":2,"score":1})"},
        {"a document with no results", "GET", "/v1/users/device-cat/rank", bearer(cat), 200,
         R"({"maxWave":null,"score":null})"},
        {"no token", "GET", "/v1/users/device-ann/rank", std::nullopt, 401, ""},
        {"a malformed token", "GET", "/v1/users/device-ann/rank", "Bearer nope", 401, ""},
        {"an unknown token", "GET", "/v1/users/device-ann/rank", bearer(std::string(64, 'a')), 401, ""},
        {"another device's token", "GET", "/v1/users/device-ann/rank", bearer(bob), 403, ""},
        {"a malformed device id", "GET", "/v1/users/device%20ann/rank", bearer(ann), 400, ""},
        {"an empty device id", "GET", "/v1/users//rank", bearer(ann), 400, ""},
        {"a write", "PATCH", "/v1/users/device-ann/rank", bearer(ann), 405, ""},
    };
    for (const Case& c : cases) {
        const Reply r = request(server.port, c.method, c.target, "", c.auth);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (!c.body.empty()) {
            // Both sides are parsed, so key order and spacing in the answer do not matter.
            EXPECT_EQ(Json::parse(r.body), Json::parse(c.body)) << c.what;
        }
        if (c.status >= 400) {
            // Parsing without exceptions turns a body that is not JSON into a value that contains
            // nothing, which fails this check instead of ending the test with a throw.
            EXPECT_TRUE(Json::parse(r.body, nullptr, false).contains("error")) << c.what;
        }
    }
    const std::string log = server.log();
    // The log shows "~" and the public id where the request's path had the device id.
    EXPECT_NE(log.find("GET /v1/users/~" + server::publicId("device-ann") + "/rank 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("device-ann"), std::string::npos) << "the log never names a device id";
}

// The parameter is also the test name's suffix, so it may hold only letters, digits and
// underscores; SetUp compares it with "postgres".
INSTANTIATE_TEST_SUITE_P(Stores, Rank, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace server_test
