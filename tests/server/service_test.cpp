// The leaderboard service end to end: the real grisk-server on loopback,
// over SQLite and PostgreSQL, as the game's client sees it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace server_test {
namespace {

using Json = nlohmann::json;

// Limits high enough that the tests which are not about them never meet them.
const std::vector<std::string> kNoLimits = {"--token-burst", "100000", "--address-burst", "100000"};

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
    // The pair has to be plausible as well: reaching wave 3 takes 10 + 12 = 22 kills, and 30
    // covers it. The reply carries the whole document, including the two fields stored by the
    // request before.
    const Reply full = patch("device-ann", ann, {{"score", 30}, {"maxWave", 3}});
    EXPECT_EQ(Json::parse(full.body),
              Json::parse(R"({"document":{"nick":"Anna","country":"Germany","score":30,"maxWave":3}})"));

    // 12.0 is the number 12; equal results are no decrease.
    const std::string bob = registerDevice("device-bob");
    EXPECT_EQ(patch("device-bob", bob, {{"nick", "Bobby"}, {"country", "France"}, {"score", 30.0}}).status, 200);
    // Repeats the score of 30 to show that equality is accepted, and adds wave 2, which needs only
    // 10 kills.
    EXPECT_EQ(patch("device-bob", bob, {{"score", 30}, {"maxWave", 2}}).status, 200);
    const std::string cat = registerDevice("device-cat");
    // The largest score that is accepted, one below the 2^31 that is refused further down.
    EXPECT_EQ(patch("device-cat", cat, {{"nick", "Catty"}, {"country", "Spain"}, {"score", 2147483647}}).status, 200);
    registerDevice("device-dan");  // a document with no fields takes no place

    // Anna and Bobby both hold 30, so only the order in which they registered separates them.
    EXPECT_EQ(nicks(ranking("score")), (std::vector<std::string>{"Catty", "Anna", "Bobby"}))
        << "ties go by registration order";
    EXPECT_EQ(nicks(ranking("score", 2)), (std::vector<std::string>{"Catty", "Anna"}));
    // Catty leads by score but never sent a maxWave, so she is missing here. Anna's 3 stands
    // before Bobby's 2.
    EXPECT_EQ(nicks(ranking("maxWave")), (std::vector<std::string>{"Anna", "Bobby"}))
        << "documents without the field are left out";

    const Json first = ranking("score")[0];
    // The public id is 16 characters long and is not the device id, which the search through both
    // rankings confirms.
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
    EXPECT_EQ(patch("device-ann", ann, {{"nick", "Anna"}, {"score", 50}, {"maxWave", 4}}).status, 200);
    EXPECT_EQ(patch("device-bob", bob, {{"nick", "Bobby"}, {"score", 40}, {"maxWave", 3}}).status, 200);
    // The server is shut down before the command line tool opens the same database.
    server->stop();

    // The quotes keep the shell from reading the ? and & of a PostgreSQL URL as its own syntax.
    const std::string hide = std::string(GRISK_SERVER_PATH) + " hide device-ann --db '" + backend->db + "' >/dev/null";
    EXPECT_EQ(std::system(hide.c_str()), 0);
    const std::string unknown = std::string(GRISK_SERVER_PATH) + " hide device-zed --db '" + backend->db + "' 2>/dev/null";
    // Hiding a device that was never registered must end with a failing exit status, so a mistyped
    // id is noticed.
    EXPECT_NE(std::system(unknown.c_str()), 0);

    startServer();  // the schema is already there: opening again migrates nothing
    // Anna's 50 would lead Bobby's 40, so her absence comes from the hiding, while Bobby's
    // presence shows that documents outlived the restart.
    EXPECT_EQ(nicks(ranking("score")), (std::vector<std::string>{"Bobby"}));
    EXPECT_EQ(nicks(ranking("maxWave")), (std::vector<std::string>{"Bobby"}));
    // A hidden player still owns the document.
    EXPECT_EQ(patch("device-ann", ann, {{"score", 60}}).status, 200);
    // Both updates use tokens issued before the restart, so the tokens have to be stored with the
    // documents.
    EXPECT_EQ(patch("device-bob", bob, {{"score", 41}}).status, 200);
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
    // These values give the table its edges: 29 and wave 2 are decreases, and wave 4 needs 36
    // kills, which neither the stored 30 nor a sent 35 reaches.
    ASSERT_EQ(patch("device-ann", ann, {{"nick", "Anna"}, {"country", "Germany"}, {"score", 30}, {"maxWave", 3}}).status,
              200);
    ASSERT_EQ(patch("device-bob", bob, {{"nick", "Bobby"}, {"score", 5}}).status, 200);
    // A no-op update hands back the stored document.
    const auto stored = [&](const std::string& id, const std::string& token) {
        // Sends the score the document should already have, which is accepted as no decrease. Had
        // a refused request slipped through and raised 30 to 99, this would itself be refused, and
        // its error body would differ from the saved document.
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
            // As long as a real token, so it is turned down because nobody holds it and not
            // because of its shape.
            case Refused::UnknownToken: auth = bearer(std::string(64, 'a')); break;
            // A valid token under the wrong scheme, so only the scheme can be the reason for the
            // 401.
            case Refused::BasicScheme: auth = "Basic " + ann; break;
        }
        const Reply r = request(server->port, c.method, c.target, c.body, auth);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (r.status >= 400) {
            // Parsing with exceptions off gives a discarded value for a body that is not JSON.
            // That is no object, so the row fails with its name instead of ending the loop.
            const Json reason = Json::parse(r.body, nullptr, false);
            EXPECT_TRUE(reason.is_object() && reason.contains("error") && reason["error"].is_string())
                << c.what << ": " << r.body;
        }
        // Compared after every row and not once at the end, so a change is pinned to the request
        // that made it.
        EXPECT_EQ(stored("device-ann", ann), annBefore) << c.what;
        EXPECT_EQ(stored("device-bob", bob), bobBefore) << c.what;
    }
    // The refused registrations have added nobody: still just the two players with a score.
    EXPECT_EQ(ranking("score").size(), 2u);
}

TEST_P(Service, NicknamesAreStoredNormalised) {
    startServer();
    const std::string ann = registerDevice("device-ann");
    // "Zoé" typed with a combining accent: four code points become three, and
    // the name is stored composed, so two spellings cannot look alike and differ.
    const Reply decomposed = patch("device-ann", ann, {{"nick", "Zoe\xcc\x81y"}});
    ASSERT_EQ(decomposed.status, 200) << decomposed.body;
    // The bytes sent are Z, o, e, the accent and y: five code points that are stored as four. That
    // is still long enough, since only three characters are refused.
    EXPECT_EQ(Json::parse(decomposed.body)["document"]["nick"], "Zo\xc3\xa9y");
    // Exactly at the upper limit; the table refuses 17.
    const Reply inner = patch("device-ann", ann, {{"nick", "Sixteen chars ok"}});
    EXPECT_EQ(inner.status, 200) << "inner spaces and 16 characters are fine";
    // Twelve bytes but four characters, so the length must be counted in characters for this to be
    // judged by the same limits.
    const Reply wide = patch("device-ann", ann, {{"nick", "\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab\xe7\x8c\xab"}});
    EXPECT_EQ(wide.status, 200) << "four characters of three bytes each";
}

// Five requests pass at once and another is allowed every two seconds. Twenty sent in a row should
// therefore leave about 15 refused.
TEST_P(Service, ABurstFromOneTokenIsRateLimited) {
    startServer({"--token-burst", "5", "--token-rate", "0.5"});
    const std::string ann = registerDevice("device-ann");
    const std::string bob = registerDevice("device-bob");
    int limited = 0;
    std::string retryAfter;
    for (int i = 0; i < 20; ++i) {
        // The score grows with i, so a request that gets past the limit is never refused as a
        // decrease. The first sends 0, which a new document accepts.
        const Reply r = patch("device-ann", ann, {{"score", i}});
        if (r.status == 429) {
            ++limited;
            // at() throws when the header is missing, so a 429 without Retry-After fails the test.
            retryAfter = r.headers.at("retry-after");
        } else {
            EXPECT_EQ(r.status, 200) << r.body;
        }
    }
    // One less than 15, which leaves room for a single refill during the loop.
    EXPECT_GE(limited, 14);
    EXPECT_GE(std::atoi(retryAfter.c_str()), 1);
    // Sent from the same address right after the burst, so it passes only if the allowance is kept
    // per token.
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

// The last argument names each run after its store, so a failure reads as
// Stores/Service.RegistersUpdatesAndRanks/postgres and not as a number.
INSTANTIATE_TEST_SUITE_P(Stores, Service, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace server_test
