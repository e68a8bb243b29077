/*
 * Drives the SQLite document store through its requests and callbacks, checking both the answers
 * and what is left on disk. The fixture opens one store per test in a scratch folder, and its
 * helpers make the asynchronous calls blocking through await, which carries the answer from the
 * store's thread to the test's in a promise. Tests of ordering and closing call the store
 * directly, since a blocking helper cannot leave several requests queued. Tests of damaged or
 * unusable files open stores on other paths and close them before looking at the log, the bytes
 * and the neighbouring names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sqlite3.h>

#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sqlite_cloud_documents.hpp"
#include "tests/platform/test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::CloudDocuments;
using platform::Document;
using platform::Fields;
using platform::SqliteCloudDocuments;
using platform::testing_support::ScratchDir;
using testing_support::LogCapture;

constexpr const char* kDevice = "0f8b2c1e-5d4a-4c3b-9a7e-1b2c3d4e5f60";

// A callback's answer and the thread it came on.
template <class R>
struct Answer {
    R result;
    std::thread::id thread;
};

// Makes one request and blocks until its callback has run.
template <class R, class Request>
Answer<R> await(Request request) {
    // A promise can only be moved, while a callback held in a copyable wrapper must be copyable,
    // so the lambda holds a shared pointer to it. That also keeps the promise alive while
    // set_value is still finishing on the store's thread after get() has woken this one.
    auto promise = std::make_shared<std::promise<Answer<R>>>();
    auto answer = promise->get_future();
    // The thread id is taken inside the callback, so it names the thread that ran the callback and
    // not the one that made the request.
    request([promise](R r) { promise->set_value({std::move(r), std::this_thread::get_id()}); });
    // There is no time limit: a callback that is kept but not run hangs the test, and one
    // destroyed without running makes get() throw a broken promise error.
    return answer.get();
}

// Keeps the order of the result, so comparing the ids also checks the ranking.
std::vector<std::string> idsOf(const CloudDocuments::QueryResult& r) {
    std::vector<std::string> ids;
    for (const Document& d : r.documents) ids.push_back(d.id);
    return ids;
}

// A store in a fresh folder, opened for kDevice, with blocking helpers.
class CloudSqliteStore : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "cloud.db"; }

    // Capturing by reference is enough in these helpers: await calls the lambda at once and
    // returns only after the callback has run, so the arguments outlive the request.
    CloudDocuments::Result update(const std::string& collection, const std::string& id, Fields fields) {
        return await<CloudDocuments::Result>([&](auto done) { store->update(collection, id, fields, done); }).result;
    }
    CloudDocuments::Result put(std::vector<Document> documents) {
        return await<CloudDocuments::Result>([&](auto done) { store->put("users", documents, done); }).result;
    }
    // The defaults ask for the ten highest in "users". The collection comes last because few calls
    // need another one.
    CloudDocuments::QueryResult query(const std::string& field, bool descending = true, int limit = 10,
                                      const std::string& collection = "users") {
        return await<CloudDocuments::QueryResult>(
                   [&](auto done) { store->query(collection, field, descending, limit, done); })
            .result;
    }
    // The one document a query by `field` finds with this id, or no fields.
    Fields fieldsOf(const std::string& id, const std::string& field) {
        // The limit of 1000 is there so that ranking does not cut off the wanted document. One
        // that lacks `field` is not in the result, so it looks the same as a missing one.
        for (const Document& d : query(field, true, 1000).documents)
            if (d.id == id) return d.fields;
        return {};
    }

    // Declared before the store because file() needs it during the store's initialisation, and
    // because members are destroyed in reverse: the database is closed before its folder goes.
    ScratchDir dir;
    std::unique_ptr<SqliteCloudDocuments> store = SqliteCloudDocuments::open(file(), kDevice);
};

TEST_F(CloudSqliteStore, DeviceDocumentExistsFromTheFirstOpenSoTheGamesUpdateFindsIt) {
    // Calls await itself because the update helper drops the thread id, which is checked below.
    const auto answer = await<CloudDocuments::Result>([&](auto done) {
        store->update("users", kDevice, {{"score", int64_t{5}}}, done);
    });
    ASSERT_TRUE(answer.result.ok) << answer.result.error;
    EXPECT_NE(answer.thread, std::this_thread::get_id()) << "callbacks run on the store's thread";
    const auto r = query("score");
    ASSERT_TRUE(r.ok) << r.error;
    // An update does not create documents, so finding this one means that opening the store had
    // already made it.
    ASSERT_EQ(idsOf(r), std::vector<std::string>{kDevice});
    EXPECT_EQ(r.documents[0].fields, (Fields{{"score", int64_t{5}}}));
}

TEST_F(CloudSqliteStore, UpdateSetsItsFieldsAndKeepsTheOthers) {
    ASSERT_TRUE(put({{"p1", {{"nick", "Anna"}, {"country", "Germany"}, {"score", int64_t{3}}, {"badge", "gold"}}}}).ok);
    // One field is replaced (score 3 becomes 9) and one is added (maxWave). The other three are
    // not named in the update and must come through unchanged.
    const auto r = update("users", "p1", {{"score", int64_t{9}}, {"maxWave", int64_t{4}}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(fieldsOf("p1", "score"), (Fields{{"nick", "Anna"},
                                               {"country", "Germany"},
                                               {"score", int64_t{9}},
                                               {"maxWave", int64_t{4}},
                                               {"badge", "gold"}}));
}

TEST_F(CloudSqliteStore, UpdateOfAMissingDocumentFailsAndCreatesNothing) {
    const auto stranger = update("users", "stranger", {{"score", int64_t{1}}});
    EXPECT_FALSE(stranger.ok);
    EXPECT_NE(stranger.error.find("no document"), std::string::npos) << stranger.error;
    // The device's document exists in "users" only.
    EXPECT_FALSE(update("scores", kDevice, {{"score", int64_t{1}}}).ok);
    // A failed update must not leave an empty or half-made document behind, so both collections
    // are queried as well as the results.
    EXPECT_TRUE(query("score").documents.empty());
    EXPECT_TRUE(query("score", true, 10, "scores").documents.empty());
}

TEST_F(CloudSqliteStore, RefusedUpdatesChangeNothingAtAll) {
    ASSERT_TRUE(put({{"p1", {{"nick", "Anna"}, {"score", int64_t{3}}}}}).ok);
    struct Case {
        std::string collection, id;
        Fields fields;
        std::string reason;
    };
    // The last member is a piece of the expected error text, so a case refused for some other
    // reason fails too. The text of kMaxTextBytes + 1 bytes is the shortest one over the limit.
    const Case cases[] = {
        // A good field beside a bad one is not written either.
        {"users", "p1", {{"score", int64_t{4}}, {"bad name", int64_t{1}}}, "field name"},
        {"users", "p1", {{"score", int64_t{4}}, {"x'); DROP TABLE cloud_fields; --", int64_t{1}}}, "field name"},
        {"users", "p1", {{"score", std::nan("")}}, "finite"},
        {"users", "p1", {{"score", std::numeric_limits<double>::infinity()}}, "finite"},
        {"users", "p1", {{"nick", std::string(platform::kMaxTextBytes + 1, 'a')}}, "too long"},
        {"users", "", {{"score", int64_t{4}}}, "id"},
        {"users", "p1/../p2", {{"score", int64_t{4}}}, "'/'"},
        {"users; DROP TABLE cloud_fields", "p1", {{"score", int64_t{4}}}, "collection"},
        {"users", "p1", {}, "no field"},
    };
    for (const Case& c : cases) {
        const auto r = update(c.collection, c.id, c.fields);
        EXPECT_FALSE(r.ok) << c.reason;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
    // Score is still 3, not the 4 that several cases offered next to a bad name, id or collection.
    // Checking the fields before writing the first one, or rolling back, would both satisfy this.
    EXPECT_EQ(fieldsOf("p1", "score"), (Fields{{"nick", "Anna"}, {"score", int64_t{3}}}));
}

TEST_F(CloudSqliteStore, InvalidOrderByFieldOrLimitIsRefusedAndTheStoreStaysUsable) {
    ASSERT_TRUE(put({{"p1", {{"score", int64_t{3}}}}}).ok);
    // A column or field name in ORDER BY cannot simply be trusted as text, so names with spaces,
    // quotes, a leading digit, non-ASCII bytes or a line break must be turned down before they
    // reach the SQL.
    for (const std::string field : {"", "score DESC", "1score", "score;DROP TABLE cloud_fields", "nick'--",
                                    "sc\xc3\xb6re", "score\n", "json_extract(value,'$')"}) {
        const auto r = query(field);
        EXPECT_FALSE(r.ok) << field;
        EXPECT_TRUE(r.documents.empty());
        EXPECT_NE(r.error.find("order-by field"), std::string::npos) << r.error;
        // One of the refused names ends in a line break, so an error that quoted it raw would
        // spread over two log lines.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
    // These are the values just outside the accepted range and a negative one, which SQLite itself
    // would take as no limit at all.
    for (int limit : {0, -1, platform::kMaxQueryLimit + 1}) {
        const auto r = query("score", true, limit);
        EXPECT_FALSE(r.ok) << limit;
        EXPECT_NE(r.error.find("limit"), std::string::npos) << r.error;
    }
    // A plain query after the refusals shows that none of them left the store broken or dropped
    // its table.
    EXPECT_EQ(idsOf(query("score")), std::vector<std::string>{"p1"});
}

TEST_F(CloudSqliteStore, RankingOrdersByValueThenIdAndLeavesOutDocumentsWithoutTheField) {
    ASSERT_TRUE(put({
                        {"a", {{"score", int64_t{3}}}},
                        {"b", {{"score", 12.5}}},
                        {"c", {{"score", int64_t{7}}}},
                        {"d", {{"score", int64_t{12}}}},
                        {"e", {{"nick", "no score"}}},
                        {"f", {{"score", 12.0}}},   // equal to d's 12: the id decides
                        {"g", {{"score", "abc"}}},  // texts order above every number
                    })
                    .ok);
    // Highest first gives the text "abc", then 12.5, then the two twelves. The tie is broken by id
    // in the same direction as the values, so f comes before d, and the limit of 4 cuts off c (7)
    // and a (3).
    EXPECT_EQ(idsOf(query("score", true, 4)), (std::vector<std::string>{"g", "b", "f", "d"}));
    // Lowest first is the exact reverse, with d now before f. Document e has no score and is
    // missing even though the limit of 10 leaves room for it.
    EXPECT_EQ(idsOf(query("score", false, 10)), (std::vector<std::string>{"a", "c", "d", "f", "b", "g"}));
    EXPECT_EQ(idsOf(query("nick")), std::vector<std::string>{"e"});
    EXPECT_TRUE(query("maxWave").documents.empty());
}

TEST_F(CloudSqliteStore, ValuesReadBackWithTheTypeTheyWereWrittenWith) {
    // The integer 12, the double 12.0 and the text "12" are easily turned into one another by SQL,
    // so they sit side by side. The largest int64 would lose digits if it passed through a double,
    // and the explicit length of 3 keeps the zero byte inside the last string.
    const Fields written{{"i", int64_t{12}}, {"d", 12.0},
                         {"t", "12"},        {"big", std::numeric_limits<int64_t>::max()},
                         {"empty", ""},      {"bytes", std::string("a\0b", 3)}};
    ASSERT_TRUE(put({{"p1", written}}).ok);
    EXPECT_EQ(fieldsOf("p1", "i"), written);
}

TEST_F(CloudSqliteStore, RequestsRunAndAnswerInTheOrderTheyWereMade) {
    std::vector<int> answered;  // written by the store's thread only, read after it is idle
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 40; ++i) {
        // The loop does not wait, so requests can pile up behind one another. The number i is
        // captured by value because the loop has moved on by the time the callback runs.
        store->update("users", kDevice, {{"score", int64_t{i}}}, [&answered, &threads, i](CloudDocuments::Result r) {
            if (r.ok) answered.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // Needed before the vectors are read: they have no lock, and the store's thread may still be
    // appending to them until it is idle.
    store->waitUntilIdle();
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(i);
    // Only successful updates add their number, so a failed, lost, repeated or reordered one shows
    // up as a difference from 0 to 39.
    EXPECT_EQ(answered, expected);
    for (auto t : threads) EXPECT_NE(t, std::this_thread::get_id());
    // The last request made was the last one applied, so its value is what remains.
    EXPECT_EQ(fieldsOf(kDevice, "score"), (Fields{{"score", int64_t{39}}}));
}

TEST_F(CloudSqliteStore, ClosingFinishesQueuedWorkAndEverythingSurvivesReopening) {
    ASSERT_TRUE(put({{"p1", {{"nick", "Anna"}, {"score", int64_t{3}}}}}).ok);
    // A plain int is enough because it is read only after the store, and with it the thread that
    // counts, is gone.
    int callbacks = 0;
    store->update("users", "p1", {{"score", int64_t{8}}}, [&callbacks](CloudDocuments::Result r) {
        if (r.ok) ++callbacks;
    });
    store->update("users", kDevice, {{"score", int64_t{2}}}, [&callbacks](CloudDocuments::Result r) {
        if (r.ok) ++callbacks;
    });
    store.reset();  // without waiting: the destructor runs what was asked for
    EXPECT_EQ(callbacks, 2) << "every callback ran before the store was gone";

    store = SqliteCloudDocuments::open(file(), kDevice);
    // The new values 8 and 2 put p1 ahead of the device. Opening again with the same device id
    // must not reset the existing document either.
    EXPECT_EQ(idsOf(query("score")), (std::vector<std::string>{"p1", kDevice}));
    EXPECT_EQ(fieldsOf("p1", "score"), (Fields{{"nick", "Anna"}, {"score", int64_t{8}}}));
}

// The bytes of a real store with enough documents to span many pages.
std::string healthyStoreBytes(const std::filesystem::path& file) {
    {
        // The inner block ends before the file is read, because closing the store is what
        // completes the queued put.
        auto filled = SqliteCloudDocuments::open(file, kDevice);
        std::vector<Document> documents;
        // The nicknames alone take 300 * 200 = 60000 bytes, more than fourteen pages of 4096, so
        // the middle of the file is well away from the header and the schema.
        for (int i = 0; i < 300; ++i)
            documents.push_back({"p" + std::to_string(i), {{"nick", std::string(200, 'n')}, {"score", int64_t{i}}}});
        // No callback is passed, as nobody waits for this answer.
        filled->put("users", documents, nullptr);
    }
    return platform::testing_support::readBytes(file);
}

// The files next to store whose names start "<store>.corrupt-".
std::vector<std::filesystem::path> movedAside(const std::filesystem::path& store) {
    std::vector<std::filesystem::path> out;
    const std::string prefix = store.filename().string() + ".corrupt-";
    for (const auto& e : std::filesystem::directory_iterator(store.parent_path())) {
        const std::string name = e.path().filename().string();
        // After the prefix only digits may follow. A name such as "cloud.db.corrupt-17" counts,
        // while "cloud.db.corrupt-17-wal" is left out because of the dash, so side files do not
        // raise the count.
        if (name.rfind(prefix, 0) == 0 && name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            out.push_back(e.path());
    }
    return out;
}

TEST_F(CloudSqliteStore, ADamagedStoreIsMovedAsideAndAFreshOneServesTheLeaderboard) {
    store.reset();
    const std::string healthy = healthyStoreBytes(dir / "healthy.db");
    // Dividing before multiplying rounds down to the start of a page: with 81920 bytes there are
    // 20 pages, half is 10, and the offset is 40960. The damage then covers one whole page and
    // leaves its neighbours intact.
    const size_t page = 4096, middle = (healthy.size() / page / 2) * page;
    const std::pair<const char*, std::string> cases[] = {
        {"random bytes", platform::testing_support::randomBytes(8192, 11)},
        {"truncated", healthy.substr(0, healthy.size() / 2)},
        // Opens and reads its schema; only a full check finds the damage.
        {"one page garbled",
         std::string(healthy).replace(middle, page, platform::testing_support::randomBytes(page, 5))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The byte count in the name gives the cases separate files, so one case does not find
        // what another moved aside.
        const auto damaged = dir / (std::string("cloud-") + std::to_string(bytes.size()) + ".db");
        platform::testing_support::writeBytes(damaged, bytes);
        {
            LogCapture log;
            auto reopened = SqliteCloudDocuments::open(damaged, kDevice);
            const auto u = await<CloudDocuments::Result>([&](auto done) {
                reopened->update("users", kDevice, {{"score", int64_t{4}}}, done);
            });
            const auto q = await<CloudDocuments::QueryResult>(
                [&](auto done) { reopened->query("users", "score", true, 10, done); });
            // Closed before the checks, so the store's thread has finished with the log and the
            // folder.
            reopened.reset();
            EXPECT_TRUE(u.result.ok) << u.result.error;
            // Only the device's document is there. None of the 300 from the healthy file are
            // carried over into the fresh store.
            EXPECT_EQ(idsOf(q.result), std::vector<std::string>{kDevice});

            const auto aside = movedAside(damaged);
            ASSERT_EQ(aside.size(), 1u);
            // Compared inside EXPECT_TRUE so that a failure does not print the whole binary
            // content.
            EXPECT_TRUE(platform::testing_support::readBytes(aside[0]) == bytes) << "kept byte for byte";
            for (const char* suffix : {"-wal", "-shm"})
                EXPECT_FALSE(std::filesystem::exists(aside[0].string() + suffix)) << suffix;
            ASSERT_EQ(log.errors.size(), 1u) << log.text();
            // The lines equal the errors, so nothing was logged at any other level.
            EXPECT_EQ(log.lines, log.errors);
            EXPECT_TRUE(log.contains(aside[0].string())) << log.text();
        }
        // The second open must find an ordinary store: nothing to report, and the document written
        // after the first repair still there.
        LogCapture log;
        auto again = SqliteCloudDocuments::open(damaged, kDevice);
        const auto q =
            await<CloudDocuments::QueryResult>([&](auto done) { again->query("users", "score", true, 10, done); });
        again.reset();
        EXPECT_EQ(q.result.documents.size(), 1u);
        EXPECT_TRUE(log.lines.empty()) << log.text();
    }
}

TEST_F(CloudSqliteStore, AFolderOrFifoUnderItsNameIsMovedAsideAndAFreshStoreServes) {
    store.reset();
    for (const char* what : {"folder", "FIFO"}) {
        SCOPED_TRACE(what);
        const auto target = dir / (std::string("cloud-") + what + ".db");
        // The folder is given content, so it cannot be got rid of by removing an empty directory.
        // Opening a FIFO can block until someone opens its other end, so a store that opened it
        // without looking would hang here.
        if (std::string(what) == "folder") std::filesystem::create_directories(target / "inside");
        else ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        LogCapture log;
        auto reopened = SqliteCloudDocuments::open(target, kDevice);
        const auto u = await<CloudDocuments::Result>(
            [&](auto done) { reopened->update("users", kDevice, {{"score", int64_t{4}}}, done); });
        reopened.reset();
        EXPECT_TRUE(u.result.ok) << u.result.error;
        ASSERT_EQ(movedAside(target).size(), 1u);
        ASSERT_EQ(log.errors.size(), 1u) << log.text();
        EXPECT_TRUE(log.contains("moved it to")) << log.text();
    }
}

TEST_F(CloudSqliteStore, AStoreThatCannotBeUsedIsLeftAloneAndEveryRequestFails) {
    const auto newer = dir / "newer.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
        // Setting user_version also writes the first page, so the file is a valid database that
        // differs only in carrying a version the store does not accept.
        sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const std::string newerBytes = platform::testing_support::readBytes(newer);
    platform::testing_support::writeBytes(dir / "plain-file", "x");
    // The second path has a plain file where its folder should be, so neither the folder nor the
    // database can be created.
    for (const auto& target : {newer, dir / "plain-file" / "cloud.db"}) {
        SCOPED_TRACE(target.string());
        LogCapture log;
        auto broken = SqliteCloudDocuments::open(target, kDevice);
        const auto u = await<CloudDocuments::Result>([&](auto done) {
            broken->update("users", kDevice, {{"score", int64_t{1}}}, done);
        });
        const auto q =
            await<CloudDocuments::QueryResult>([&](auto done) { broken->query("users", "score", true, 10, done); });
        broken.reset();
        EXPECT_FALSE(u.result.ok);
        EXPECT_FALSE(q.result.ok);
        EXPECT_NE(u.result.error.find("cannot be used"), std::string::npos) << u.result.error;
        // Two requests failed but there is one error line: the trouble is reported once per store,
        // not once per request.
        ASSERT_EQ(log.errors.size(), 1u) << log.text();
        EXPECT_EQ(log.lines, log.errors);
        EXPECT_NE(log.errors[0].find(target.string()), std::string::npos);
    }
    // An unknown version is not damage. The file must keep its bytes and its name, unlike the
    // damaged ones that are moved aside.
    EXPECT_EQ(platform::testing_support::readBytes(newer), newerBytes);
    EXPECT_TRUE(movedAside(newer).empty());
}

TEST_F(CloudSqliteStore, ACallbackThatThrowsDoesNotStopTheStore) {
    LogCapture log;
    // The exception is thrown on the store's thread, where letting it escape would end the whole
    // process.
    store->update("users", kDevice, {{"score", int64_t{1}}},
                  [](CloudDocuments::Result) { throw std::runtime_error("listener broke"); });
    // This query is queued behind the throwing callback, so once it is answered the exception has
    // been dealt with and its log line can be looked for.
    const auto r = query("score");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(idsOf(r), std::vector<std::string>{kDevice});
    EXPECT_TRUE(log.contains("listener broke")) << log.text();
}

}  // namespace
