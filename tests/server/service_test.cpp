// The leaderboard service end to end: the real grisk-server on loopback,
// over SQLite and PostgreSQL, as the game's client sees it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <sstream>
#include <thread>

#include "server/tokens.hpp"
#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace server_test {
namespace {

using Json = nlohmann::json;

// Limits high enough that the tests which are not about them never meet them.
const std::vector<std::string> kNoLimits = {"--token-burst",      "100000", "--address-burst",   "100000",
                                            "--kills-per-second", "0",      "--seconds-per-wave", "0"};

// The parameter names the store, so every TEST_P below runs once against each. A test starts the
// server itself, because the limits and thread count it needs are given on the command line.
class Service : public ::testing::TestWithParam<std::string> {
protected:
    // Skipping here also skips the test body, so without a PostgreSQL cluster the SQLite runs
    // still count. The backend is new for each test, which therefore begins with no devices.
    void SetUp() override {
        if (GetParam() == "postgres" && !postgresUrl()) {
            GTEST_SKIP() << "GRISK_TEST_PG_URL is not set (scripts/test starts a PostgreSQL cluster and sets it)";
        }
        backend = std::make_unique<Backend>(GetParam());
    }

    // The new process is created before the old one held by the pointer is destroyed, so a test
    // that restarts the server must call stop() first.
    void startServer(const std::vector<std::string>& extra = kNoLimits) {
        server = std::make_unique<ServerProcess>(backend->db, extra);
        // The port stays 0 when the process never reported a listening address, and the log is
        // printed to tell why.
        ASSERT_NE(server->port, 0) << server->log();
    }

    std::string registerDevice(const std::string& id) {
        const Reply r = request(server->port, "POST", "/v1/devices", Json{{"id", id}}.dump());
        EXPECT_EQ(r.status, 201) << r.body;
        return Json::parse(r.body).value("token", "");
    }

    Reply patch(const std::string& id, const std::string& token, const Json& body) {
        return request(server->port, "PATCH", "/v1/users/" + id, body.dump(), bearer(token));
    }

    // The default limit of 100 is the highest the server takes; 101 is among the refused requests
    // below.
    Json ranking(const std::string& field, int limit = 100) {
        const Reply r = request(server->port, "GET", "/v1/users?orderBy=" + field + "&limit=" + std::to_string(limit));
        EXPECT_EQ(r.status, 200) << r.body;
        return Json::parse(r.body)["documents"];
    }

    std::unique_ptr<Backend> backend;
    // Declared after backend so that it is destroyed first: the server has stopped before its
    // database is dropped or its folder removed.
    std::unique_ptr<ServerProcess> server;
};

std::string publicIdOf(const std::string& deviceId) { return server::publicId(deviceId); }

// A document without a nick shows up as "?", so a comparison of names fails on it instead of
// throwing.
std::vector<std::string> nicks(const Json& documents) {
    std::vector<std::string> out;
    for (const auto& d : documents) out.push_back(d.value("nick", "?"));
    return out;
}

TEST_P(Service, RegistersUpdatesAndRanks) {
    startServer();
    EXPECT_EQ(request(server->port, "GET", "/v1/health").body, R"({"ok":true})");

    const std::string ann = registerDevice("device-ann");
    EXPECT_EQ(ann.size(), 64u);
    const Reply again = request(server->port, "POST", "/v1/devices", R"({"id":"device-ann"})");
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body.find(ann), std::string::npos) << "a second registration must not hand the token out";

    // A partial update keeps the fields it does not name.
    EXPECT_EQ(patch("device-ann", ann, {{"nick", "Anna"}, {"country", "Germany"}}).status, 200);
    const Reply full = patch("device-ann", ann, {{"score", 30}, {"maxWave", 3}});
    EXPECT_EQ(Json::parse(full.body),
              Json::parse(R"({"document":{"nick":"Anna","country":"Germany","score":30,"maxWave":3}})"));

    // 12.0 is the number 12; equal results are no decrease.
    const std::string bob = registerDevice("device-bob");
    EXPECT_EQ(patch("device-bob", bob, {{"nick", "Bobby"}, {"country", "France"}, {"score", 30.0}}).status, 200);
    EXPECT_EQ(patch("device-bob", bob, {{"score", 30}, {"maxWave", 2}}).status, 200);
    const std::string cat = registerDevice("device-cat");
    EXPECT_EQ(
        patch("device-cat", cat, {{"nick", "Catty"}, {"country", "Spain"}, {"score", 2147483647}, {"maxWave", 1}}).status,
        200);
    registerDevice("device-dan");  // a document with no fields takes no place

    EXPECT_EQ(nicks(ranking("score")), (std::vector<std::string>{"Catty", "Anna", "Bobby"}))
        << "ties go by registration order";
    EXPECT_EQ(nicks(ranking("score", 2)), (std::vector<std::string>{"Catty", "Anna"}));
    EXPECT_EQ(nicks(ranking("maxWave")), (std::vector<std::string>{"Anna", "Bobby", "Catty"}));

    const Json first = ranking("score")[0];
    EXPECT_EQ(first["id"].get<std::string>().size(), 16u);
    const std::string all = ranking("score").dump() + ranking("maxWave").dump();
    EXPECT_EQ(all.find("device-"), std::string::npos) << "rankings never name a device id";

    // The log has one line per request and never a token or a body.
    const std::string log = server->log();
    EXPECT_NE(log.find("PATCH /v1/users/"), std::string::npos) << log;
    EXPECT_EQ(log.find(ann), std::string::npos);
    EXPECT_EQ(log.find("Anna"), std::string::npos);
    EXPECT_EQ(log.find("device-ann"), std::string::npos);
}

TEST_P(Service, HiddenDocumentsLeaveTheRankingsAndDocumentsSurviveARestart) {
    startServer();
    const std::string ann = registerDevice("device-ann");
    const std::string bob = registerDevice("device-bob");
    EXPECT_EQ(patch("device-ann", ann, {{"nick", "Anna"}, {"country", "Chile"}, {"score", 50}, {"maxWave", 4}}).status,
              200);
    EXPECT_EQ(patch("device-bob", bob, {{"nick", "Bobby"}, {"country", "Chile"}, {"score", 40}, {"maxWave", 3}}).status,
              200);
    const std::string bobPublicId = ranking("score")[1]["id"];
    server->stop();

    const std::string hide = std::string(GRISK_SERVER_PATH) + " hide device-ann --db '" + backend->db + "' >/dev/null";
    EXPECT_EQ(std::system(hide.c_str()), 0);
    const std::string unknown = std::string(GRISK_SERVER_PATH) + " hide device-zed --db '" + backend->db + "' 2>/dev/null";
    EXPECT_NE(std::system(unknown.c_str()), 0);

    startServer();  // the schema is already there: opening again migrates nothing
    EXPECT_EQ(nicks(ranking("score")), (std::vector<std::string>{"Bobby"}));
    EXPECT_EQ(nicks(ranking("maxWave")), (std::vector<std::string>{"Bobby"}));
    // A hidden player still owns the document.
    EXPECT_EQ(patch("device-ann", ann, {{"score", 60}}).status, 200);
    EXPECT_EQ(patch("device-bob", bob, {{"score", 41}}).status, 200);
    server->stop();

    // A moderator sees only the public id, and it does as well.
    const std::string byPublicId = std::string(GRISK_SERVER_PATH) + " hide " + bobPublicId + " --db '" + backend->db +
                                   "' >/dev/null";
    EXPECT_EQ(std::system(byPublicId.c_str()), 0);
    startServer();
    EXPECT_TRUE(ranking("score").empty());
}

// One request that must be turned down and the status it must get. The rows rely on the state set
// up by the test that walks them: device-ann at score 30 and wave 3, device-bob at score 5.
struct Refused {
    const char* what;
    const char* method;
    const char* target;
    std::string body;
    // Which Authorization header is sent, seen from device-ann: OwnToken is her token and
    // OtherToken is device-bob's. NoToken leaves the header out altogether.
    enum { OwnToken, OtherToken, NoToken, Garbage, UnknownToken, BasicScheme } auth;
    int status;
};

// Must stand before the table, which copies it: globals in one source are initialised from top to
// bottom.
const std::string kTenMiB(10 * 1024 * 1024, 'x');

// Each of these leaves both documents exactly as they were.
const Refused kRefused[] = {
    {"another device's token", "PATCH", "/v1/users/device-ann", R"({"score":99})", Refused::OtherToken, 403},
    {"no token", "PATCH", "/v1/users/device-ann", R"({"score":99})", Refused::NoToken, 401},
    {"a garbage token", "PATCH", "/v1/users/device-ann", R"({"score":99})", Refused::Garbage, 401},
    {"a well-formed token of nobody", "PATCH", "/v1/users/device-ann", R"({"score":99})", Refused::UnknownToken, 401},
    {"another scheme", "PATCH", "/v1/users/device-ann", R"({"score":99})", Refused::BasicScheme, 401},
    {"a missing document", "PATCH", "/v1/users/device-nobody", R"({"score":99})", Refused::OwnToken, 403},
    {"a malformed device id", "PATCH", "/v1/users/device%20ann", R"({"score":99})", Refused::OwnToken, 400},
    {"a body of 0 bytes", "PATCH", "/v1/users/device-ann", "", Refused::OwnToken, 400},
    {"a body of 10 MiB", "PATCH", "/v1/users/device-ann", kTenMiB, Refused::OwnToken, 413},
    {"a body just over the limit", "PATCH", "/v1/users/device-ann", "{\"nick\":\"" + std::string(4100, 'a') + "\"}",
     Refused::OwnToken, 413},
    {"bad JSON", "PATCH", "/v1/users/device-ann", R"({"score":)", Refused::OwnToken, 400},
    {"an array", "PATCH", "/v1/users/device-ann", R"([{"score":99}])", Refused::OwnToken, 400},
    {"no fields", "PATCH", "/v1/users/device-ann", R"({})", Refused::OwnToken, 400},
    {"a string score", "PATCH", "/v1/users/device-ann", R"({"score":"99"})", Refused::OwnToken, 400},
    {"a boolean score", "PATCH", "/v1/users/device-ann", R"({"score":true})", Refused::OwnToken, 400},
    {"a number nick", "PATCH", "/v1/users/device-ann", R"({"nick":1234})", Refused::OwnToken, 400},
    {"a null country", "PATCH", "/v1/users/device-ann", R"({"country":null})", Refused::OwnToken, 400},
    {"an unknown field", "PATCH", "/v1/users/device-ann", R"({"score":99,"coins":5})", Refused::OwnToken, 400},
    {"a fraction", "PATCH", "/v1/users/device-ann", R"({"score":12.5})", Refused::OwnToken, 400},
    {"2^31", "PATCH", "/v1/users/device-ann", R"({"score":2147483648})", Refused::OwnToken, 400},
    {"a negative number", "PATCH", "/v1/users/device-ann", R"({"maxWave":-1})", Refused::OwnToken, 400},
    {"a decreasing score", "PATCH", "/v1/users/device-ann", R"({"score":29})", Refused::OwnToken, 400},
    {"a decreasing maxWave", "PATCH", "/v1/users/device-ann", R"({"maxWave":2})", Refused::OwnToken, 400},
    // Wave 4 takes 10 + 12 + 14 = 36 kills.
    {"an implausible maxWave", "PATCH", "/v1/users/device-ann", R"({"maxWave":4})", Refused::OwnToken, 400},
    {"an implausible pair", "PATCH", "/v1/users/device-ann", R"({"score":35,"maxWave":4})", Refused::OwnToken, 400},
    {"a valid field beside a bad one", "PATCH", "/v1/users/device-ann", R"({"nick":"Zelda","score":12.5})",
     Refused::OwnToken, 400},
    {"a nick with a control", "PATCH", "/v1/users/device-ann", "{\"nick\":\"Ann\\u0007a\"}", Refused::OwnToken, 400},
    {"a nick with a bidi override", "PATCH", "/v1/users/device-ann", "{\"nick\":\"\\u202Eanna\"}", Refused::OwnToken,
     400},
    {"a nick with a zero-width joiner", "PATCH", "/v1/users/device-ann", "{\"nick\":\"An\\u200Dna\"}",
     Refused::OwnToken, 400},
    {"a nick of invalid UTF-8", "PATCH", "/v1/users/device-ann", "{\"nick\":\"Ann\xff\xfe\"}", Refused::OwnToken, 400},
    {"a nick with a lone surrogate", "PATCH", "/v1/users/device-ann", "{\"nick\":\"Ann\\ud800a\"}", Refused::OwnToken,
     400},
    {"a nick of 3 characters", "PATCH", "/v1/users/device-ann", R"({"nick":"Ann"})", Refused::OwnToken, 400},
    {"a nick of 17 characters", "PATCH", "/v1/users/device-ann", R"({"nick":"Abcdefghijklmnopq"})", Refused::OwnToken,
     400},
    {"a nick with a leading space", "PATCH", "/v1/users/device-ann", R"({"nick":" Anna"})", Refused::OwnToken, 400},
    {"a nick with a trailing space", "PATCH", "/v1/users/device-ann", R"({"nick":"Anna "})", Refused::OwnToken, 400},
    {"a nick of four Hangul fillers", "PATCH", "/v1/users/device-ann", "{\"nick\":\"\u3164\u3164\u3164\u3164\"}",
     Refused::OwnToken, 400},
    {"a nick of four braille blanks", "PATCH", "/v1/users/device-ann", "{\"nick\":\"\u2800\u2800\u2800\u2800\"}",
     Refused::OwnToken, 400},
    {"a nick of Hangul jamo fillers", "PATCH", "/v1/users/device-ann", "{\"nick\":\"\u115F\u1160\u115F\u1160\"}",
     Refused::OwnToken, 400},
    {"a nick of halfwidth fillers", "PATCH", "/v1/users/device-ann", "{\"nick\":\"\uFFA0\uFFA0\uFFA0\uFFA0\"}",
     Refused::OwnToken, 400},
    {"a nick with one filler among letters", "PATCH", "/v1/users/device-ann", "{\"nick\":\"Ann\u3164a\"}",
     Refused::OwnToken, 400},
    {"a nick of three letters and wide spaces", "PATCH", "/v1/users/device-ann",
     "{\"nick\":\"A\u3000\u2003B\u00a0C\"}", Refused::OwnToken, 400},
    {"a nick of one letter under fifteen strokes", "PATCH", "/v1/users/device-ann",
     "{\"nick\":\"a" + [] {
         std::string marks;
         for (int i = 0; i < 15; ++i) marks += "\\u0336";
         return marks;
     }() + "bcd\"}",
     Refused::OwnToken, 400},
    {"a country not in the table", "PATCH", "/v1/users/device-ann", R"({"country":"germany"})", Refused::OwnToken, 400},
    {"a registration with a bad id", "POST", "/v1/devices", R"({"id":"device ann"})", Refused::NoToken, 400},
    {"a registration with a long id", "POST", "/v1/devices", "{\"id\":\"" + std::string(129, 'a') + "\"}",
     Refused::NoToken, 400},
    {"a registration with a number id", "POST", "/v1/devices", R"({"id":5})", Refused::NoToken, 400},
    {"a registration of a known id", "POST", "/v1/devices", R"({"id":"device-ann"})", Refused::NoToken, 409},
    {"a ranking by another field", "GET", "/v1/users?orderBy=nick&limit=10", "", Refused::NoToken, 400},
    {"a ranking of 101", "GET", "/v1/users?orderBy=score&limit=101", "", Refused::NoToken, 400},
    {"a ranking of 0", "GET", "/v1/users?orderBy=score&limit=0", "", Refused::NoToken, 400},
    {"a wrong method", "DELETE", "/v1/users/device-ann", "", Refused::OwnToken, 405},
    {"an unknown path", "GET", "/v1/secrets", "", Refused::NoToken, 404},
};

TEST_P(Service, RefusedRequestsSayWhyAndChangeNothing) {
    startServer();
    const std::string ann = registerDevice("device-ann");
    const std::string bob = registerDevice("device-bob");
    ASSERT_EQ(patch("device-ann", ann, {{"nick", "Anna"}, {"country", "Germany"}, {"score", 30}, {"maxWave", 3}}).status,
              200);
    ASSERT_EQ(patch("device-bob", bob, {{"nick", "Bobby"}, {"country", "Peru"}, {"score", 5}, {"maxWave", 1}}).status,
              200);
    // A no-op update hands back the stored document.
    const auto stored = [&](const std::string& id, const std::string& token) {
        return Json::parse(patch(id, token, {{"score", id == "device-ann" ? 30 : 5}}).body);
    };
    const Json annBefore = stored("device-ann", ann);
    const Json bobBefore = stored("device-bob", bob);

    for (const Refused& c : kRefused) {
        std::optional<std::string> auth;
        switch (c.auth) {
            case Refused::OwnToken: auth = bearer(ann); break;
            case Refused::OtherToken: auth = bearer(bob); break;
            case Refused::NoToken: break;
            case Refused::Garbage: auth = "Bearer not-a-token"; break;
            case Refused::UnknownToken: auth = bearer(std::string(64, 'a')); break;
            case Refused::BasicScheme: auth = "Basic " + ann; break;
        }
        const Reply r = request(server->port, c.method, c.target, c.body, auth);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (r.status >= 400) {
            const Json reason = Json::parse(r.body, nullptr, false);
            EXPECT_TRUE(reason.is_object() && reason.contains("error") && reason["error"].is_string())
                << c.what << ": " << r.body;
        }
        EXPECT_EQ(stored("device-ann", ann), annBefore) << c.what;
        EXPECT_EQ(stored("device-bob", bob), bobBefore) << c.what;
    }
    EXPECT_EQ(ranking("score").size(), 2u);
}

TEST_P(Service, NicknamesAreStoredNormalised) {
    startServer();
    const std::string ann = registerDevice("device-ann");
    // "Zoé" typed with a combining accent: four code points become three, and
    // the name is stored composed, so two spellings cannot look alike and differ.
    const Reply decomposed = patch("device-ann", ann, {{"nick", "Zoe\xcc\x81y"}});
    ASSERT_EQ(decomposed.status, 200) << decomposed.body;
    EXPECT_EQ(Json::parse(decomposed.body)["document"]["nick"], "Zo\xc3\xa9y");
    const Reply inner = patch("device-ann", ann, {{"nick", "Sixteen chars ok"}});
    EXPECT_EQ(inner.status, 200) << "inner spaces and 16 characters are fine";
    const Reply wide = patch("device-ann", ann, {{"nick", "\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab"}});
    EXPECT_EQ(wide.status, 200) << "four characters of three bytes each";
    // Vietnamese puts two marks on one letter; composed they are one character.
    const Reply marks = patch("device-ann", ann, {{"nick", "Nguye\xcc\x82\xcc\x83n"}});
    EXPECT_EQ(marks.status, 200) << marks.body;
}

TEST_P(Service, ABurstFromOneTokenIsRateLimited) {
    startServer({"--token-burst", "5", "--token-rate", "0.5", "--kills-per-second", "0"});
    const std::string ann = registerDevice("device-ann");
    const std::string bob = registerDevice("device-bob");
    int limited = 0;
    std::string retryAfter;
    for (int i = 0; i < 20; ++i) {
        const Reply r = patch("device-ann", ann, {{"score", i}});
        if (r.status == 429) {
            ++limited;
            retryAfter = r.headers.at("retry-after");
        } else {
            EXPECT_EQ(r.status, 200) << r.body;
        }
    }
    EXPECT_GE(limited, 14);
    EXPECT_GE(std::atoi(retryAfter.c_str()), 1);
    EXPECT_EQ(patch("device-bob", bob, {{"score", 1}}).status, 200) << "another device keeps its own allowance";
}

// Needs no device, as the ranking is open to requests without a token. Of 30 requests 10 fit the
// burst, and asking for 15 refusals instead of 20 leaves room for five refills at one a second.
TEST_P(Service, ABurstFromOneAddressIsRateLimited) {
    startServer({"--address-burst", "10", "--address-rate", "1"});
    int limited = 0;
    for (int i = 0; i < 30; ++i) {
        const Reply r = request(server->port, "GET", "/v1/users?orderBy=score&limit=10");
        if (r.status == 429) {
            ++limited;
            EXPECT_TRUE(r.headers.contains("retry-after"));
        }
    }
    EXPECT_GE(limited, 15);
}

TEST_P(Service, SlowClientsDoNotHoldUpAnHonestRequest) {
    startServer({"--threads", "2"});
    // More trickling clients than the server has threads: each sends its
    // request one byte a second, as a slow-loris attack does.
    constexpr int kSlowClients = 6;
    // Held by pointer because a Socket can be neither copied nor moved into a vector.
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < kSlowClients; ++i) slow.push_back(std::make_unique<Socket>(server->port));
    const std::string trickle = requestText("PATCH", "/v1/users/device-ann", R"({"score":1})");
    // Atomic because the test's thread sets it while the trickling thread reads it.
    std::atomic<bool> done = false;
    std::thread trickler([&] {
        for (size_t at = 0; at < trickle.size() && !done; ++at) {
            // The result is ignored: a slow client that the server has answered or dropped does
            // not matter to what is measured.
            for (auto& s : slow) s->send(trickle.substr(at, 1));
            // The second is slept in tenths, so the thread ends soon after done is set.
            for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Long enough for each slow client to have sent its first byte or two, so all six requests are
    // under way when the honest ones arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    for (const char* target : {"/v1/health", "/v1/users?orderBy=score&limit=10"}) {
        Socket honest(server->port);
        ASSERT_TRUE(honest.send(requestText("GET", target, "")));
        // The slow requests are over a hundred bytes long and need more than a hundred seconds, so
        // an answer within two cannot come from waiting for them to finish.
        EXPECT_EQ(honest.read(std::chrono::seconds(2)).status, 200) << target << " was not answered within 2 s";
    }
    // Set before the join, which would otherwise wait for the rest of the trickle.
    done = true;
    trickler.join();
}

TEST_P(Service, EveryAcknowledgedUpdateSurvivesAKill) {
    ASSERT_TRUE(server::initTokens());
    startServer();
    constexpr int kWriters = 8;
    std::vector<std::string> tokens;
    for (int w = 0; w < kWriters; ++w) {
        const std::string id = "device-" + std::to_string(w);
        tokens.push_back(registerDevice(id));
        ASSERT_EQ(patch(id, tokens.back(), {{"nick", "Writer"}, {"country", "Chile"}, {"score", 0}, {"maxWave", 1}}).status,
                  200);
    }
    std::vector<int> acknowledged(kWriters, 0);
    std::atomic<bool> killed = false;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int score = 1; !killed; ++score) {
                if (patch("device-" + std::to_string(w), tokens[w], {{"score", score}}).status == 200) {
                    acknowledged[w] = score;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    server->stop(SIGKILL);
    killed = true;
    for (auto& t : writers) t.join();

    startServer();
    const Json documents = ranking("score");
    ASSERT_EQ(documents.size(), static_cast<size_t>(kWriters));
    int total = 0;
    for (const Json& d : documents) {
        int w = 0;
        while (d["id"] != publicIdOf("device-" + std::to_string(w)) && w < kWriters) ++w;
        ASSERT_LT(w, kWriters);
        EXPECT_GE(d["score"].get<int>(), acknowledged[w]) << "writer " << w;
        total += acknowledged[w];
    }
    EXPECT_GT(total, 0) << "no update was acknowledged before the kill";
}

TEST_P(Service, OnlyCompleteDocumentsWithinWhatPlayReachesAreRanked) {
    startServer({"--token-burst", "100000", "--address-burst", "100000"});  // the rules as shipped
    const auto complete = [](int score, int wave) {
        return Json{{"nick", "Honest"}, {"country", "Chile"}, {"score", score}, {"maxWave", wave}};
    };
    struct Case {
        const char* what;
        Json first;  // sent 1.5 s after the registration
        Json second;  // sent at once after the first
        int firstStatus;
        int secondStatus;
        const char* reason;  // of the last refusal
    };
    // 10 kills a second and 10 s a wave, after a head start of 600 kills and
    // 10 waves: 1.5 s after registering, a device can have 615 kills and be
    // in wave 11.
    const Case cases[] = {
        {"a forged kill total", complete(2147483647, 1000), Json(), 400, 0, "score grows faster than play allows"},
        {"more kills than the time since registering", Json{{"score", 700}}, Json(), 400, 0,
         "score grows faster than play allows"},
        {"a wave further than the time since registering", complete(600, 13), Json(), 400, 0,
         "maxWave grows faster than play allows"},
        {"more kills than the time since the last update", complete(100, 1), complete(112, 1), 200, 400,
         "score grows faster than play allows"},
        {"a wave further than the time since the last update", complete(300, 2), complete(300, 3), 200, 400,
         "maxWave grows faster than play allows"},
        {"honest play", complete(614, 11), complete(614, 11), 200, 200, ""},
    };
    std::vector<std::string> tokens;
    for (size_t i = 0; i < std::size(cases); ++i) tokens.push_back(registerDevice("device-" + std::to_string(i)));
    // Documents that lack a field cannot push a complete one out of a ranking.
    for (int i = 0; i < 12; ++i) {
        const std::string id = "device-partial-" + std::to_string(i);
        EXPECT_EQ(patch(id, registerDevice(id), i % 2 ? Json{{"score", 0}} : Json{{"nick", "Ghost"}}).status, 200);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string id = "device-" + std::to_string(i);
        Reply r = patch(id, tokens[i], c.first);
        EXPECT_EQ(r.status, c.firstStatus) << c.what << ": " << r.body;
        if (!c.second.is_null()) {
            r = patch(id, tokens[i], c.second);
            EXPECT_EQ(r.status, c.secondStatus) << c.what << ": " << r.body;
        }
        if (r.status == 400) {
            EXPECT_EQ(Json::parse(r.body)["error"], c.reason) << c.what;
        }
    }
    // The cases refused at their second update keep their first.
    EXPECT_EQ(nicks(ranking("score")), (std::vector<std::string>{"Honest", "Honest", "Honest"}));
    EXPECT_EQ(ranking("score", 10)[0]["score"], 614);
    EXPECT_EQ(ranking("maxWave", 10)[0]["maxWave"], 11);
}

TEST_P(Service, RegistrationsAreBoundedPerAddressAndUnusedOnesForgotten) {
    startServer({"--registrations-per-day", "3", "--forget-unused-after", "1", "--kills-per-second", "0"});
    const std::string used = registerDevice("device-used");
    const std::string unused = registerDevice("device-unused");
    registerDevice("device-third");
    const Reply fourth = request(server->port, "POST", "/v1/devices", R"({"id":"device-fourth"})");
    EXPECT_EQ(fourth.status, 429) << fourth.body;
    EXPECT_GE(std::atoi(fourth.headers.count("retry-after") ? fourth.headers.at("retry-after").c_str() : "0"), 1);
    EXPECT_TRUE(Json::parse(fourth.body, nullptr, false).contains("error")) << fourth.body;
    EXPECT_EQ(request(server->port, "POST", "/v1/devices", R"({"id":"device-other"})", std::nullopt, "127.0.0.2").status,
              201)
        << "another address has its own allowance";

    EXPECT_EQ(patch("device-used", used, {{"score", 5}}).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(request(server->port, "POST", "/v1/devices", R"({"id":"device-late"})", std::nullopt, "127.0.0.2").status,
              201);
    EXPECT_EQ(patch("device-used", used, {{"score", 6}}).status, 200) << "a registration that sent an update stays";
    const Reply forgotten = patch("device-unused", unused, {{"score", 1}});
    EXPECT_EQ(forgotten.status, 401) << forgotten.body;
    EXPECT_EQ(request(server->port, "POST", "/v1/devices", R"({"id":"device-unused"})", std::nullopt, "127.0.0.2").status,
              201)
        << "a forgotten id may register again";
}

TEST_P(Service, OneSlowAddressCannotStarveAnother) {
    // Fewer slots than the slow address opens: without a limit per address it takes them all.
    startServer({"--max-connections", "150"});
    constexpr int kSlow = 200;
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<Socket>(server->port, "127.0.0.2"));
        slow.back()->send("GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::atomic<bool> done = false;
    std::thread trickler([&] {
        for (int line = 0; !done; ++line) {
            for (auto& s : slow) s->send("X-Line-" + std::to_string(line) + ": 1\r\n");
            for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 3; ++i) {
        Socket honest(server->port, "127.0.0.1");
        ASSERT_TRUE(honest.send(requestText("GET", "/v1/health", "")));
        EXPECT_EQ(honest.read(std::chrono::seconds(2)).status, 200) << "request " << i << " was not answered within 2 s";
    }
    done = true;
    trickler.join();
}

TEST_P(Service, ARequestHasADeadlineThatTrickledBytesDoNotRestart) {
    startServer({"--request-deadline", "2", "--timeout", "10"});
    Socket trickling(server->port);
    const std::string head = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const auto started = std::chrono::steady_clock::now();
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i) {
        trickling.send(i == 0 ? head : "X-Slow: " + std::to_string(i) + "\r\n");
        closed = trickling.closedByPeer(std::chrono::milliseconds(250));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(closed) << "still open after " << seconds << " s of trickling";
    EXPECT_LT(seconds, 4.0);
    EXPECT_EQ(request(server->port, "GET", "/v1/health").status, 200);
}

TEST_P(Service, TheServersOwnRefusalsAreJson) {
    startServer();
    std::string chunked = "PATCH /v1/users/device-ann HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Authorization: Bearer " + std::string(64, 'a') +
                          "\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 16; ++i) chunked += "1000\r\n" + std::string(4096, 'x') + "\r\n";
    chunked += "0\r\n\r\n";
    const struct {
        const char* what;
        std::string text;
        int status;
    } cases[] = {
        {"an oversize chunked body", chunked, 413},
        {"HTTP/1.1 without Host", "GET /v1/health HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
        {"HTTP/1.0 without Host", "GET /v1/health HTTP/1.0\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        Socket s(server->port);
        ASSERT_TRUE(s.send(c.text)) << c.what;
        const Reply r = s.read();
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(r.headers.contains("content-type") && r.headers.at("content-type").starts_with("application/json"))
            << c.what;
        EXPECT_TRUE(Json::parse(r.body, nullptr, false).is_object()) << c.what << ": " << r.body;
    }
}

TEST_P(Service, AnOutageIsLoggedWhenItStartsAndEnds) {
    if (GetParam() != "postgres") GTEST_SKIP() << "an outage of the database server";
    startServer();
    const std::string ann = registerDevice("device-ann");
    backend->postgres()->refuseConnections(true);
    constexpr int kFailed = 30;
    for (int i = 0; i < kFailed; ++i) EXPECT_EQ(patch("device-ann", ann, {{"score", 1}}).status, 503);
    backend->postgres()->refuseConnections(false);
    EXPECT_EQ(patch("device-ann", ann, {{"score", 1}}).status, 200);

    std::vector<std::string> storeLines;
    std::istringstream log(server->log());
    for (std::string line; std::getline(log, line);) {
        EXPECT_FALSE(line.empty() || line[0] == ' ' || line[0] == '\t') << "a broken line in:\n" << server->log();
        if (line.find("store:") != std::string::npos) storeLines.push_back(line);
    }
    ASSERT_EQ(storeLines.size(), 2u) << server->log();
    EXPECT_NE(storeLines[1].find("after " + std::to_string(kFailed) + " failed requests"), std::string::npos)
        << storeLines[1];
}

TEST_P(Service, TheStoreIsReadableByItsOwnerOnly) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "PostgreSQL keeps its own files";
    startServer();
    registerDevice("device-ann");
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((backend->db + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0077, 0u) << backend->db << suffix << " is open to others";
    }
}

// The last argument names each run after its store, so a failure reads as
// Stores/Service.RegistersUpdatesAndRanks/postgres and not as a number.
INSTANTIATE_TEST_SUITE_P(Stores, Service, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace server_test
