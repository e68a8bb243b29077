// The leaderboard client against a stand-in server on 127.0.0.1: what it
// sends, what it refuses to send, and what it keeps on the device when the
// server cannot take an update.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud_device_files.hpp"
#include "platform/http_cloud_documents.hpp"
#include "tests/platform/fake_leaderboard_server.hpp"
#include "tests/platform/test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using namespace std::chrono_literals;
using platform::CloudDeviceFiles;
using platform::CloudDocuments;
using platform::Fields;
using platform::HttpCloudDocuments;
using platform::testing_support::FakeLeaderboardServer;
using platform::testing_support::ScratchDir;
using testing_support::LogCapture;

// The id the store is opened with and the default document id of update(); updates for another id
// are refused.
constexpr const char* kDevice = "0f8b2c1e-5d4a-4c3b-9a7e-1b2c3d4e5f60";
// The exact error of an update that was saved for later. Comparing with it tells a postponed
// update from one refused for good.
constexpr const char* kKept = "kept until the server can be reached";

// Carries the thread the callback ran on beside its result, so a test can tell that it was not its
// own.
template <class R>
struct Answer {
    R result;
    std::thread::id thread;
};

// Turns a callback request into a blocking call. There is no time limit, so a request that is
// never answered hangs the test, and one answered twice throws from set_value. R has to be named
// by the caller, as it cannot be deduced from the request.
template <class R, class Request>
Answer<R> await(Request request) {
    // A promise can only be moved; sharing it keeps the callback copyable and the promise alive
    // until the callback has run.
    auto promise = std::make_shared<std::promise<Answer<R>>>();
    auto answer = promise->get_future();
    request([promise](R r) { promise->set_value({std::move(r), std::this_thread::get_id()}); });
    return answer.get();
}

// A port nothing listens on: taken from a server that is gone again.
uint16_t closedPort() {
    // The port is read before probe is destroyed on return, and the offline test later starts a
    // server on the same number.
    FakeLeaderboardServer probe;
    return probe.port();
}

class CloudHttpStore : public ::testing::Test {
protected:
    std::unique_ptr<HttpCloudDocuments> open(const std::string& url) {
        HttpCloudDocuments::Settings s;
        s.serverUrl = url;
        s.dataDir = dir.path();
        s.deviceId = kDevice;
        // Short waits let the tests that rely on the worker's own retry finish quickly. The
        // lost-token test sleeps 300 ms to outlast mostRetry, so raising that means raising the
        // sleep.
        s.firstRetry = 50ms;
        s.mostRetry = 200ms;
        // Copied when the store is opened, so a test that wants another timeout has to set the
        // member before calling open().
        s.requestTimeout = requestTimeout;
        return HttpCloudDocuments::open(std::move(s));
    }
    CloudDocuments::Result update(Fields fields, const std::string& id = kDevice,
                                  const std::string& collection = "users") {
        // The lambda may capture by reference because await does not return before the callback
        // has delivered its result.
        return await<CloudDocuments::Result>([&](auto done) { store->update(collection, id, fields, done); }).result;
    }
    // Takes the limit before the direction, the reverse of store->query, so that tests can leave
    // out the direction.
    CloudDocuments::QueryResult query(const std::string& field, int limit = 10, bool descending = true,
                                      const std::string& collection = "users") {
        return await<CloudDocuments::QueryResult>(
                   [&](auto done) { store->query(collection, field, descending, limit, done); })
            .result;
    }
    std::optional<Fields> pending() const {
        // Takes whatever loading logs, so that it does not land in log, whose error lines some
        // tests count.
        LogCapture quiet;
        return files.loadPending();
    }

    LogCapture log;
    ScratchDir dir;
    // Looks at the same directory as the store, so tests read what is really on disk and not what
    // the client holds in memory. It is initialised from dir and has to stay below it.
    CloudDeviceFiles files{dir.path()};
    std::chrono::milliseconds requestTimeout{10000};
    std::unique_ptr<FakeLeaderboardServer> server = std::make_unique<FakeLeaderboardServer>();
    // Declared last so that it is destroyed first, while the server and the directory it works
    // with still exist.
    std::unique_ptr<HttpCloudDocuments> store;
};

TEST_F(CloudHttpStore, FirstUpdateRegistersTheDeviceAndLaterRunsReuseItsPrivateToken) {
    ASSERT_TRUE(server->running());
    store = open(server->url());
    // Awaited directly, since update() drops the thread id that is checked below.
    const auto first = await<CloudDocuments::Result>(
        [&](auto done) { store->update("users", kDevice, {{"nick", std::string("Wolf")}, {"score", int64_t{3}}}, done); });
    EXPECT_TRUE(first.result.ok) << first.result.error;
    EXPECT_NE(first.thread, std::this_thread::get_id()) << "callbacks come on the client's worker";

    const auto requests = server->requests();
    // One call of the game makes two requests: the registration, which yields the token, and then
    // the update that carries it.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/devices");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body), (nlohmann::json{{"id", kDevice}}));
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(requests[1].target, std::string("/v1/users/") + kDevice);
    EXPECT_EQ(server->document(kDevice), (nlohmann::json{{"nick", "Wolf"}, {"score", 3}}));

    // What follows the prefix is the bare token. A header shorter than the prefix would make
    // substr throw.
    const std::string token = requests[1].authorization.substr(std::string("Bearer ").size());
    ASSERT_TRUE(platform::isDeviceToken(token)) << requests[1].authorization;
    EXPECT_EQ(platform::testing_support::readBytes(files.tokenFile()), token + "\n");
    struct stat st{};
    ASSERT_EQ(::stat(files.tokenFile().c_str(), &st), 0);
    // st_mode holds the file type as well; the mask leaves the permission bits, and 0600 lets the
    // owner alone read and write the token.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next run of the game: the same token, no second registration.
    store = open(server->url());
    // Sends maxWave alone; the document checked below still has nick and score, because an update
    // merges fields and does not replace the document.
    EXPECT_TRUE(update({{"maxWave", int64_t{4}}}).ok);
    EXPECT_EQ(server->count("POST"), 1u);
    EXPECT_EQ(server->requests().back().authorization, "Bearer " + token);
    EXPECT_EQ(server->document(kDevice), (nlohmann::json{{"nick", "Wolf"}, {"score", 3}, {"maxWave", 4}}));
    EXPECT_FALSE(pending().has_value());
    // The token is what authorises writes for this device, so it must not turn up in the log.
    EXPECT_FALSE(log.contains(token)) << log.text();
}

TEST_F(CloudHttpStore, RankingsComeFromTheServerInItsOrderWithTheirValuesTyped) {
    server->registerElsewhere("a", {{"nick", "Anna"}, {"score", 30}, {"maxWave", 2}});
    server->registerElsewhere("b", {{"nick", "Bert"}, {"score", 12.5}, {"flag", true}});
    // Has no score and so drops out of the ranking by score, which is why that one returns two
    // documents and not three.
    server->registerElsewhere("c", {{"nick", "Cleo"}, {"maxWave", 9}});
    // The extra slash must not double up in the request target, which is compared in full below.
    store = open(server->url() + "/");

    const auto byScore = query("score", 10);
    ASSERT_TRUE(byScore.ok) << byScore.error;
    EXPECT_EQ(server->requests().back().target, "/v1/users?orderBy=score&limit=10");
    ASSERT_EQ(byScore.documents.size(), 2u);
    EXPECT_EQ(byScore.documents[0].fields, (Fields{{"nick", std::string("Anna")}, {"score", int64_t{30}}, {"maxWave", int64_t{2}}}));
    // A value the game cannot read (true) is left out; 12.5 stays a double for the game to refuse.
    EXPECT_EQ(byScore.documents[1].fields, (Fields{{"nick", std::string("Bert")}, {"score", 12.5}}));
    EXPECT_NE(byScore.documents[0].id, "a") << "rankings carry the server's public ids";
    EXPECT_NE(byScore.documents[0].id, byScore.documents[1].id);

    const auto byWave = query("maxWave", 1);
    ASSERT_TRUE(byWave.ok) << byWave.error;
    // Cleo's 9 and Anna's 2 both qualify; the limit of 1 leaves the higher one.
    ASSERT_EQ(byWave.documents.size(), 1u);
    EXPECT_EQ(std::get<std::string>(byWave.documents[0].fields.at("nick")), "Cleo");
}

TEST_F(CloudHttpStore, RequestsTheServerCannotServeAreRefusedWithoutBeingSent) {
    store = open(server->url());
    struct QueryCase {
        const char* collection;
        const char* field;
        bool descending;
        int limit;
    };
    // Measured against an accepted query (users, score, descending, limit 10), the cases bring in
    // an ascending order, another collection, a field that is not ranked, limits of 101 and 0, and
    // a field name with a space.
    for (const QueryCase& c : {QueryCase{"users", "score", false, 10}, QueryCase{"players", "score", true, 10},
                               QueryCase{"users", "nick", true, 10}, QueryCase{"users", "score", true, 101},
                               QueryCase{"users", "score", true, 0}, QueryCase{"users", "sco re", true, 5}}) {
        SCOPED_TRACE(std::string(c.collection) + " " + c.field + " " + std::to_string(c.limit));
        const auto r = query(c.field, c.limit, c.descending, c.collection);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    struct UpdateCase {
        const char* collection;
        std::string id;
        Fields fields;
    };
    // In turn: another collection, another device's document, an id that would change the request
    // path, an unknown field, no fields at all, and a text that is not valid UTF-8, since the byte
    // 0xff cannot occur there.
    const UpdateCase updates[] = {
        {"players", kDevice, {{"score", int64_t{1}}}},
        {"users", "someone-else", {{"score", int64_t{1}}}},
        {"users", "../v1/devices", {{"score", int64_t{1}}}},
        {"users", kDevice, {{"coins", int64_t{1}}}},
        {"users", kDevice, {}},
        {"users", kDevice, {{"nick", std::string("Bad\xff")}}},
    };
    for (const UpdateCase& c : updates) {
        SCOPED_TRACE(std::string(c.collection) + " " + c.id);
        const auto r = update(c.fields, c.id, c.collection);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        // These can never succeed, so they must not be reported as waiting for the server.
        EXPECT_NE(r.error, kKept);
    }
    // Not even the registration went out, so the checks come before the first contact with the
    // server.
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(pending().has_value());
}

TEST_F(CloudHttpStore, ARefusalIsFinalAndNothingIsKept) {
    store = open(server->url());
    // Registers the device first, so the statuses below answer an update and not the registration.
    ASSERT_TRUE(update({{"score", int64_t{1}}}).ok);
    for (int status : {400, 401, 403, 404, 413}) {
        SCOPED_TRACE(status);
        // In the raw string \n stays a JSON escape, so the decoded message contains a real line
        // break. The last check of the test wants none of it in the log.
        server->answerAll(status, R"({"error":"no\nway"})");
        const size_t patches = server->count("PATCH");
        const auto r = update({{"score", int64_t{2}}});
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(std::to_string(status)), std::string::npos) << r.error;
        EXPECT_FALSE(pending().has_value());
        // Not sent again with the next request.
        server->answerAll(0);
        EXPECT_TRUE(query("score").ok);
        // The server answers normally again by now. A refused update that had been kept would have
        // gone out ahead of the ranking and made this patches + 2.
        EXPECT_EQ(server->count("PATCH"), patches + 1);
    }
    EXPECT_EQ(server->document(kDevice), (nlohmann::json{{"score", 1}}));
    EXPECT_FALSE(log.contains("\n"));
}

TEST_F(CloudHttpStore, AnUpdateThatCannotReachTheServerWaitsOnTheDeviceAndArrivesWhenItIsBack) {
    const uint16_t port = closedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    // Nothing listens for this test until a server is started on the remembered port further down.
    server.reset();

    store = open(url);
    const auto r = update({{"nick", std::string("Wolf")}, {"score", int64_t{5}}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kKept);
    EXPECT_FALSE(query("score").ok) << "a ranking needs the server";

    // The game is closed and started again, still without the server: the
    // newer update is merged over the kept one.
    store = open(url);
    EXPECT_EQ(update({{"score", int64_t{7}}, {"maxWave", int64_t{2}}}).error, kKept);
    // The nick survives from the first run, score 7 replaces 5, and maxWave is added.
    EXPECT_EQ(pending(), (Fields{{"nick", std::string("Wolf")}, {"score", int64_t{7}}, {"maxWave", int64_t{2}}}));
    EXPECT_EQ(std::count_if(log.errors.begin(), log.errors.end(),
                            [](const std::string& l) { return l.find("cannot be reached") != std::string::npos; }),
              2) << "one line per run, not one per try\n" << log.text();

    server = std::make_unique<FakeLeaderboardServer>(port);
    ASSERT_TRUE(server->running());
    // No request of the game is needed: the worker's retry delivers it.
    EXPECT_TRUE(FakeLeaderboardServer::eventually([&] { return server->count("PATCH") == 1; }));
    // The server counts the request on receiving it, possibly before the client has handled the
    // answer and deleted its file, so the checks on the file wait for the worker.
    store->waitUntilIdle();
    EXPECT_EQ(server->document(kDevice), (nlohmann::json{{"nick", "Wolf"}, {"score", 7}, {"maxWave", 2}}));
    EXPECT_FALSE(std::filesystem::exists(files.pendingFile()));
    EXPECT_TRUE(query("score").ok);
    // The ranking just asked for would have carried a leftover update along; the count still being
    // 1 shows there was none.
    EXPECT_EQ(server->count("PATCH"), 1u);
}

TEST_F(CloudHttpStore, ABusyServerKeepsTheUpdateForTheNextRequest) {
    store = open(server->url());
    ASSERT_TRUE(update({{"score", int64_t{1}}}).ok);
    // These statuses pass with time, so the update is kept, unlike the final refusals tested
    // above.
    for (int status : {500, 503, 429}) {
        SCOPED_TRACE(status);
        // Retry-After holds the worker's own retry back, so the next request is what sends it.
        server->answerAll(status, R"({"error":"busy"})", "3600");
        // Using the status as the score makes each round's value different, so a leftover from the
        // round before cannot pass for this one.
        EXPECT_EQ(update({{"score", int64_t{status}}}).error, kKept);
        EXPECT_EQ(pending(), (Fields{{"score", int64_t{status}}}));
        server->answerAll(0);
        const auto ranking = query("score");
        EXPECT_TRUE(ranking.ok) << ranking.error;
        const auto requests = server->requests();
        // size() is unsigned, so with fewer than two requests the index below would wrap round to
        // a huge number.
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[requests.size() - 2].method, "PATCH") << "the kept update goes before the ranking";
        EXPECT_EQ(server->document(kDevice), (nlohmann::json{{"score", status}}));
        EXPECT_FALSE(pending().has_value());
    }
}

TEST_F(CloudHttpStore, ALostTokenIsReportedOnceAndUpdatesWaitWithoutAskingAgain) {
    // The server already knows this id while the device has no token file, so registering is
    // refused and no token can be had.
    server->registerElsewhere(kDevice);
    store = open(server->url());
    EXPECT_EQ(update({{"score", int64_t{1}}}).error, kKept);
    EXPECT_EQ(update({{"score", int64_t{2}}, {"nick", std::string("Wolf")}}).error, kKept);
    // Rankings need no token, so they go on working while updates wait.
    EXPECT_TRUE(query("score").ok);
    std::this_thread::sleep_for(300ms);  // longer than the retries' longest wait
    store->waitUntilIdle();
    // Two updates, a ranking and the worker's waits have passed, and the refused registration was
    // still tried just once.
    EXPECT_EQ(server->count("POST"), 1u);
    EXPECT_EQ(server->count("PATCH"), 0u);
    EXPECT_EQ(std::count_if(log.errors.begin(), log.errors.end(),
                            [](const std::string& l) { return l.find("token is lost") != std::string::npos; }),
              1) << log.text();
    // The second update was merged over the first: score 2 replaces 1 and the nick is added.
    EXPECT_EQ(pending(), (Fields{{"score", int64_t{2}}, {"nick", std::string("Wolf")}}));
}

TEST_F(CloudHttpStore, ClosingAbortsATransferUnderWayAndKeepsItsUpdate) {
    // Far beyond the 5 s allowed below, so a quick close cannot be the timeout's doing.
    requestTimeout = 60s;
    store = open(server->url());
    ASSERT_TRUE(update({{"score", int64_t{1}}}).ok);
    server->hold(true);
    auto answered = std::make_shared<std::promise<CloudDocuments::Result>>();
    // Sent without update(), which would block here because the held server gives no answer.
    store->update("users", kDevice, {{"score", int64_t{9}}}, [answered](CloudDocuments::Result r) { answered->set_value(r); });
    // A plain local will do: it is read after store.reset(), and by then the store must have
    // answered each request it still held.
    bool queryAnswered = false;
    store->query("users", "score", true, 10, [&queryAnswered](CloudDocuments::QueryResult r) { queryAnswered = !r.ok; });
    // The first PATCH was the update that registered the device. Waiting for the second makes sure
    // that a transfer is really under way when the store is closed.
    ASSERT_TRUE(FakeLeaderboardServer::eventually([&] { return server->count("PATCH") == 2; }));

    const auto start = std::chrono::steady_clock::now();
    store.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the transfer was waited out, not aborted";
    auto result = answered->get_future().get();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(queryAnswered) << "a request not yet sent still hears that it failed";
    // The server may or may not have applied the aborted update, so it is kept to be sent again.
    EXPECT_EQ(pending(), (Fields{{"score", int64_t{9}}}));
}

TEST_F(CloudHttpStore, AnUpdateWaitsWhileSomethingElseAnswersInTheServersPlace) {
    // What a captive portal or a proxy sends over http, for the registration
    // and for the update itself: none of it is the service's word.
    struct Case {
        const char* what;
        int status;
        const char* body;
    };
    // A refusal by the service itself carries a JSON error, and a 403 of that kind is final in the
    // test above. Here the 403 brings a page, and the 201s bring JSON without a usable token, so
    // the update waits.
    const Case answers[] = {
        {"201 without a token", 201, R"({"ok":true})"},
        {"201 with a bad token", 201, R"({"token":"short"})"},
        {"200 with a page", 200, "<html>captive portal</html>"},
        {"307 redirect", 307, "<html>moved</html>"},
        {"403 with a page", 403, "<html>log in first</html>"},
    };
    store = open(server->url());
    // Rises with each case, so the pending file can be matched to the update just made: 1 to 5 in
    // the first round, 6 to 10 in the second.
    int64_t score = 0;
    // In the first round the device has no token, so the answers meet its registration; in the
    // second it has one, and they meet the update.
    for (bool registered : {false, true}) {
        for (const Case& c : answers) {
            SCOPED_TRACE(std::string(c.what) + (registered ? " to the update" : " to the registration"));
            server->answerAll(c.status, c.body);
            ++score;
            const auto r = update({{"score", score}});
            EXPECT_EQ(r.error, kKept);
            EXPECT_EQ(pending(), (Fields{{"score", score}}));
            // No token file may appear in the first round, and the existing one must survive the
            // second.
            EXPECT_EQ(std::filesystem::exists(files.tokenFile()), registered);
            EXPECT_FALSE(query("score").ok) << "a ranking needs the service";
        }
        // The service is back: the kept update arrives without a new request.
        server->answerAll(0);
        // Expects the last score of the round, 5 and then 10, as each newer update replaced the
        // kept one.
        EXPECT_TRUE(FakeLeaderboardServer::eventually([&] { return server->document(kDevice) == nlohmann::json{{"score", score}}; }));
        store->waitUntilIdle();
        EXPECT_FALSE(pending().has_value());
        // The retry of the first round also registered the device, which is what the second round
        // builds on.
        EXPECT_TRUE(std::filesystem::exists(files.tokenFile()));
    }
}

TEST_F(CloudHttpStore, AServerThatLostItsStoreGetsTheDeviceRegisteredAgain) {
    store = open(server->url());
    ASSERT_TRUE(update({{"nick", std::string("Wolf")}, {"score", int64_t{3}}}).ok);

    // Started again on the same port with an empty store: it knows no device.
    const uint16_t port = server->port();
    // The old server has to be gone before the new one can take over its port.
    server.reset();
    server = std::make_unique<FakeLeaderboardServer>(port);
    ASSERT_TRUE(server->running());
    // Sends the nick again because the new server starts with no document to merge into.
    const auto r = update({{"nick", std::string("Wolf")}, {"score", int64_t{5}}});
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(server->document(kDevice), (nlohmann::json{{"nick", "Wolf"}, {"score", 5}}));
    const auto requests = server->requests();
    // The new server's list starts empty: the update refused for its old token, the registration,
    // and the same update once more.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method + " " + requests[1].method + " " + requests[2].method, "PATCH POST PATCH");
    // The server's new token, saved in place of the old one (which this
    // stand-in happens to hand out again: it counts its tokens from one).
    const std::string newToken = platform::testing_support::readBytes(files.tokenFile());
    // The file ends with a line break after the token and the header does not, hence the one added
    // here.
    EXPECT_EQ(requests[2].authorization + "\n", "Bearer " + newToken);
    // Later games go out with the new token, without registering again.
    EXPECT_TRUE(update({{"score", int64_t{6}}}).ok);
    EXPECT_EQ(server->count("POST"), 1u);
    EXPECT_EQ(std::count_if(log.errors.begin(), log.errors.end(),
                            [](const std::string& l) { return l.find("registering it again") != std::string::npos; }),
              1) << log.text();
}

TEST_F(CloudHttpStore, AServerThatForgetsEveryTokenIsNotAskedForEver) {
    store = open(server->url());
    ASSERT_TRUE(update({{"score", int64_t{1}}}).ok);
    // Answers the new registration with 401 as well, so registering again cannot help.
    server->answerAll(401, R"({"error":"unknown token"})");
    const auto r = update({{"score", int64_t{2}}});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error, kKept);
    // One new registration, refused like the update: no loop, nothing kept.
    EXPECT_EQ(server->count("POST"), 2u);
    EXPECT_FALSE(pending().has_value());
}

TEST(CloudHttpStoreUrl, OnlyAPlainServerAddressIsAccepted) {
    // checkServerUrl returns nullopt for an address it accepts and otherwise a value. A path and a
    // closing slash are allowed.
    for (const char* good : {"http://127.0.0.1:8080", "https://leaderboard.example.org", "https://h.example/grisk/"})
        EXPECT_EQ(HttpCloudDocuments::checkServerUrl(good), std::nullopt) << good;
    // The request path is appended to the address, so a query or fragment in it would swallow that
    // path. The others lack a scheme or a host, use another scheme, carry a login, or contain a
    // space or line break.
    for (const char* bad : {"", "127.0.0.1:8080", "ftp://h.example", "file:///etc/passwd", "http://", "http://u:p@h.example",
                            "http://h.example/?x=1", "http://h.example/#top", "http://h.example/a b", "http://h\n.example"})
        EXPECT_NE(HttpCloudDocuments::checkServerUrl(bad), std::nullopt) << bad;

    // A store given a bad address refuses every request and says why once.
    ScratchDir dir;
    LogCapture log;
    // Filled by position, so this relies on the order of the first members of Settings; the
    // remaining ones keep their defaults.
    auto store = HttpCloudDocuments::open({"gopher://h.example", dir.path(), kDevice});
    // open() still returns a store, and the callback has to come even though nothing can be sent,
    // or await would hang.
    const auto r = await<CloudDocuments::Result>(
        [&](auto done) { store->update("users", kDevice, {{"score", int64_t{1}}}, done); });
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(log.errors.size(), 1u) << log.text();
}

TEST(CloudDeviceFiles, DamagedFilesAreReportedAndNotUsed) {
    ScratchDir dir;
    CloudDeviceFiles files(dir.path());
    LogCapture log;
    // Loading gives nullopt both for a missing file and for a damaged one; the log is what tells
    // them apart.
    EXPECT_EQ(files.loadToken(), std::nullopt);
    EXPECT_EQ(files.loadPending(), std::nullopt);
    EXPECT_TRUE(log.errors.empty()) << "no file is no damage";

    platform::testing_support::writeBytes(files.tokenFile(), "not a token\n");
    // JSON cut off in the middle, as a write that was broken off would leave it.
    platform::testing_support::writeBytes(files.pendingFile(), "{\"score\":");
    EXPECT_EQ(files.loadToken(), std::nullopt);
    EXPECT_EQ(files.loadPending(), std::nullopt);
    // One line for each damaged file.
    EXPECT_EQ(log.errors.size(), 2u) << log.text();

    // Here nullopt means success, the opposite of its sense when loading. The save also replaces
    // the damaged file.
    ASSERT_EQ(files.savePending({{"score", int64_t{3}}, {"ratio", 0.5}, {"nick", std::string("Wolf")}}), std::nullopt);
    // The types have to survive the round trip: 3 comes back as an integer and 0.5 as a double.
    EXPECT_EQ(files.loadPending(), (Fields{{"score", int64_t{3}}, {"ratio", 0.5}, {"nick", std::string("Wolf")}}));
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        leftovers += entry.path().filename().string().find(".json.") != std::string::npos;
    EXPECT_EQ(leftovers, 0u) << "no temporary file is left behind";
}

}  // namespace
