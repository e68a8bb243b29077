/*
 * Tests how the player's profile goes to the cloud database and how two rankings come back to the
 * leaderboard screens. The fixture runs the store manager in a menu scene on either a canned
 * database, which holds its answers until told to give them, or an SQLite one, chosen before the
 * scene is loaded. A test then makes a request and steps: the database answers off the main
 * thread, and the next frame hands the answers to the screens. Each screen notes what it is given
 * in a record the fixture keeps, and the captured log lines show the order of events.
 */
#include "game/leaderboard/cloud_store_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "game/shell/country_table.hpp"
#include "game/shell/user_prefs_manager.hpp"
#include "platform/sqlite_cloud_documents.hpp"
#include "tests/platform/test_support.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/services_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace game {
// Internal linkage: other test files may print UserInfo their own way.
static void PrintTo(const UserInfo& u, std::ostream* os) {
    *os << "{" << u.nickname << ", " << u.country << ", " << u.score << ", " << u.maxWave << "}";
}
}  // namespace game

namespace {

using game::CloudStoreManager;
using game::UserInfo;
using game::UserPrefsManager;
using platform::CloudDocuments;
using platform::Document;
using platform::Fields;
using platform::FieldValue;
using Ranking = std::vector<UserInfo>;

// Holds every request until the test delivers, then answers them in order on
// a thread of its own, as a networked database would. Requests come from the
// main thread only here.
class CannedDocuments final : public CloudDocuments {
public:
    // The defaulted comparison lets a test check the whole list of queries at once, their order
    // and limits included.
    struct Query {
        std::string collection, field;
        bool descending;
        int limit;
        bool operator==(const Query&) const = default;
    };
    struct Update {
        std::string collection, id;
        Fields fields;
    };

    std::vector<Document> documents;  // what every query answers
    bool offline = false;             // every request fails
    std::vector<Query> queries;
    std::vector<Update> updates;

    void update(const std::string& collection, const std::string& id, Fields fields, UpdateCallback done) override {
        updates.push_back({collection, id, fields});
        // The outcome is settled when the request is made, not when it is delivered: changing
        // `offline` later does not touch requests already waiting. The request is recorded even
        // when it is going to fail.
        const Result r{!offline, offline ? "offline" : ""};
        pending_.push_back([done, r] { done(r); });
    }
    void query(const std::string& collection, const std::string& field, bool descending, int limit,
               QueryCallback done) override {
        queries.push_back({collection, field, descending, limit});
        // Copies the documents as they are now, without sorting them or applying the limit. What a
        // screen gets in order or cut short from this database is therefore the work of the store
        // manager or of the test's own list.
        const QueryResult r = offline ? QueryResult{false, "offline", {}} : QueryResult{true, "", documents};
        pending_.push_back([done, r] { done(r); });
    }

    // Answers everything asked so far; returns once every callback has returned.
    void deliver() {
        // Takes the waiting answers out before any of them runs, so none is given twice. The
        // clear() is needed because a moved-from vector may still hold something.
        auto batch = std::move(pending_);
        pending_.clear();
        // Joined at once, so the thread may use the local batch by reference, and the main thread
        // stands still while the callbacks run.
        std::thread([&batch] {
            for (auto& answer : batch) answer();
        }).join();
    }

private:
    std::vector<std::function<void()>> pending_;
};

// What one leaderboard screen was handed, and on which thread.
struct Calls {
    // One entry for each call, so the size tells how often the screen was called. An entry that is
    // itself empty means a call with no players, which is not the same as no call.
    std::vector<Ranking> top10, waves;
    int failedTop10 = 0, failedWaves = 0;
    // Filled by the two success callbacks only; failures are just counted.
    std::vector<std::thread::id> threads;
};

class Board final : public engine::Component, public game::LeaderboardScreen {
public:
    // Points into the fixture's map and is set by loadScene() right after the component is added.
    // The callbacks do not check it, so it must be set before an answer can arrive.
    Calls* calls = nullptr;
    void OnSuccessTop10(const Ranking& topPlayers) override {
        calls->top10.push_back(topPlayers);
        calls->threads.push_back(std::this_thread::get_id());
    }
    void OnSuccessWaves(const Ranking& topWavesPlayers) override {
        calls->waves.push_back(topWavesPlayers);
        calls->threads.push_back(std::this_thread::get_id());
    }
    void OnFailureTop10() override { ++calls->failedTop10; }
    void OnFailureWaves() override { ++calls->failedWaves; }
};

// Gives the country by name, as the database holds it; the local profile holds an index into the
// country table instead.
Document player(const std::string& id, const std::string& nick, int64_t score, int64_t maxWave) {
    return {id, {{"nick", nick}, {"country", "Germany"}, {"score", score}, {"maxWave", maxWave}}};
}

// An engine with a menu scene holding leaderboard screens, the services with
// either database, and the debug lines captured.
class CloudStoreTest : public ::testing::Test, protected testing_support::LogCapture {
protected:
    CloudStoreTest() {
        f.set.cloudDocuments = &canned;
    }
    ~CloudStoreTest() override {
        // Closes the database while `boards` and `calls` still exist. Declared after it, they
        // would otherwise be destroyed first.
        sqlite.reset();
    }

    // The device id decides whether an update finds a document: with the fixture's own id it
    // succeeds, with another one it fails. Without documents the collection holds only what
    // opening the database puts there.
    void useSqlite(const std::string& deviceId, std::vector<Document> documents = {}) {
        sqlite = platform::SqliteCloudDocuments::open(dir / "cloud.db", deviceId);
        if (!documents.empty()) sqlite->put("users", std::move(documents), nullptr);
        f.set.cloudDocuments = sqlite.get();
    }

    // A menu scene with a leaderboard screen for each name (none: a scene without one).
    void loadScene(std::vector<std::string> screens = {"Leaderboard"}) {
        f.scene(0, [this, screens](engine::Scene& s) {
            for (const auto& name : screens) {
                auto& board = s.createObject(name).addComponent<Board>();
                // A std::map keeps its entries in place when others are added, so this address
                // stays good until the entry is erased or the map cleared.
                board.calls = &calls[name];
                // A handle, unlike a pointer, can be tested after the screen has been destroyed
                // and then reads as false.
                boards[name] = engine::Handle<Board>(board);
            }
            s.createObject("Camera");
        });
        f.frames(1);
    }

    // One frame after the database has answered everything asked so far.
    void step() {
        // Either branch makes sure the answers are in before the frame runs, since it is the frame
        // that passes them on to the screens.
        if (sqlite)
            sqlite->waitUntilIdle();
        else
            canned.deliver();
        f.frames(1);
    }
    // Steps until `done` holds; false if it still does not after a bounded number of frames.
    bool stepUntil(const std::function<bool()>& done) {
        // Steps before it asks, so even a condition that already holds costs one step. The bound
        // makes a missing answer fail the test instead of hanging it.
        for (int frame = 0; frame < 30; ++frame) {
            step();
            if (done()) return true;
        }
        return false;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }

    // The country is an index into countryTable(), turned into its name only when the profile is
    // sent. The defaults are good values, so a test can spoil just the one it is about.
    void storeProfile(const std::string& nick, int32_t country, int32_t score = 120, int32_t maxWave = 7) {
        UserPrefsManager::SetNickname(nick);
        UserPrefsManager::SetCountry(country);
        UserPrefsManager::SetScore(score);
        UserPrefsManager::SetMaxWave(maxWave);
    }

    bool logged(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    // Gives lines.size() for a line that was not logged, so a missing line ranks after all those
    // present. Callers have to check the line they measure against before comparing.
    size_t indexOf(const std::string& line) const {
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
    bool loggedStartingWith(const std::string& prefix) const {
        // rfind with position 0 can match only at the very start, which makes it a test for the
        // prefix.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    // Declared first and so destroyed last, after the database that keeps its file in this
    // directory.
    platform::testing_support::ScratchDir dir;
    testing_support::GameFixture f;
    CannedDocuments canned;
    std::unique_ptr<platform::SqliteCloudDocuments> sqlite;
    std::map<std::string, Calls> calls;
    std::map<std::string, engine::Handle<Board>> boards;
};

// ---- reading one document -----------------------------------------------------------

TEST_F(CloudStoreTest, DocumentsParseWhenEveryFieldReadsAsItsTypeAndAreLeftOutOtherwise) {
    const Fields good{{"nick", "Anna"}, {"country", "Germany"}, {"score", int64_t{120}}, {"maxWave", int64_t{7}}};
    auto with = [&](const std::string& name, FieldValue v) {
        Fields changed = good;
        changed[name] = std::move(v);
        return changed;
    };
    auto without = [&](const std::string& name) {
        Fields changed = good;
        changed.erase(name);
        return changed;
    };
    auto anna = [](int32_t score, int32_t maxWave = 7) { return UserInfo{"Anna", "Germany", score, maxWave}; };
    struct Case {
        const char* what;
        Fields fields;
        std::optional<UserInfo> parsed;
    };
    // Each case changes at most one field of a good document, so the outcome hangs on that field
    // alone. A number counts if it is whole and fits 32 bits, however it is stored: 12.0 and "34"
    // pass and 2147483647 just fits, while 12.5, 2147483648 and 1e10 cost the whole document.
    const Case cases[] = {
        {"complete", good, anna(120)},
        {"score stored as 12.0", with("score", 12.0), anna(12)},
        {"score stored as text", with("score", "34"), anna(34)},
        {"largest 32-bit score", with("score", int64_t{2147483647}), anna(2147483647)},
        {"smallest 32-bit wave", with("maxWave", int64_t{-2147483648}), anna(120, -2147483648)},
        {"nickname stored as a number", with("nick", int64_t{1234}), UserInfo{"1234", "Germany", 120, 7}},
        {"score 12.5", with("score", 12.5), std::nullopt},
        {"score \"abc\"", with("score", "abc"), std::nullopt},
        {"score \"12abc\"", with("score", "12abc"), std::nullopt},
        {"score past 32 bits", with("score", int64_t{2147483648}), std::nullopt},
        {"wave below 32 bits", with("maxWave", int64_t{-2147483649}), std::nullopt},
        {"wave 1e10", with("maxWave", 1e10), std::nullopt},
        {"no nick", without("nick"), std::nullopt},
        {"no country", without("country"), std::nullopt},
        {"no score", without("score"), std::nullopt},
        {"no maxWave", without("maxWave"), std::nullopt},
        {"empty nick", with("nick", ""), std::nullopt},
        {"empty country", with("country", ""), std::nullopt},
        {"empty score", with("score", ""), std::nullopt},
    };
    loadScene();
    Calls& board = calls["Leaderboard"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canned.documents = {Document{"p1", c.fields}};
        // Emptied for each case, or stepUntil() would be satisfied by the answer to the case
        // before.
        board.top10.clear();
        lines.clear();
        CloudStoreManager::GetTop20Players(boards["Leaderboard"]);
        ASSERT_TRUE(stepUntil([&] { return !board.top10.empty(); }));
        // A document left out still leads to a call, with an empty ranking. That is why waiting
        // for `top10` to fill works for the bad cases too.
        const Ranking expected = c.parsed ? Ranking{*c.parsed} : Ranking{};
        EXPECT_EQ(board.top10, std::vector<Ranking>{expected});
        EXPECT_EQ(loggedStartingWith("error parsing player"), !c.parsed);
        EXPECT_TRUE(logged("Read all data from the users collection."));
    }
}

// ---- the rankings ---------------------------------------------------------------------

TEST_F(CloudStoreTest, RankingsAskForTheirDocumentsAndKeepTheOrderTheyCameIn) {
    // In order of score, but with waves 2, 9 and 4: a waves ranking that sorted again by itself
    // would put Carl first and be noticed.
    canned.documents = {player("a", "Anna", 30, 2),
                        {"b", {{"nick", "Broken"}}},
                        player("c", "Carl", 20, 9),
                        player("d", "Dora", 10, 4)};
    loadScene();
    CloudStoreManager::GetTop20Players(boards["Leaderboard"]);
    CloudStoreManager::GetWavesTopsPlayers(boards["Leaderboard"]);
    const Calls& board = calls["Leaderboard"];
    ASSERT_TRUE(stepUntil([&] { return !board.top10.empty() && !board.waves.empty(); }));

    // The limits are part of the contract: 10 documents by score, whatever the method's name says,
    // and 8 by wave, more than the five that ranking holds, to make up for malformed ones.
    EXPECT_EQ(canned.queries,
              (std::vector<CannedDocuments::Query>{{"users", "score", true, 10}, {"users", "maxWave", true, 8}}));
    const Ranking expected{{"Anna", "Germany", 30, 2}, {"Carl", "Germany", 20, 9}, {"Dora", "Germany", 10, 4}};
    EXPECT_EQ(board.top10, std::vector<Ranking>{expected});
    EXPECT_EQ(board.waves, std::vector<Ranking>{expected});

    // Checked first because the lines are then read by index. Both start lines lead, as the
    // requests go out at once while the answers wait for a step.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "start GetTop20Players");
    EXPECT_EQ(lines[1], "start GetWavesTopsPlayers");
    EXPECT_EQ(lines[2], "top Anna score 30  maxWave 2");
    EXPECT_EQ(lines[3].rfind("error parsing player", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "top Carl score 20  maxWave 9");
    EXPECT_EQ(lines[5], "top Dora score 10  maxWave 4");
    EXPECT_EQ(lines[6], "Read all data from the users collection.");
    // Only the waves ranking ends its line with a number, that of the players kept: 3 of the 4
    // documents here. It comes last because the answers are given in the order asked.
    EXPECT_EQ(lines.back(), "Read all data from the users collection. 3");
}

TEST_F(CloudStoreTest, RankingLinesWriteOtherPlayersNicknamesEscaped) {
    // Unescaped, the line break in the first name would start a log line that looks like a parse
    // error. The second name holds U+202E, which reverses the direction of text; its literal is
    // split because \xae followed by the e of "exe" would be read as one longer hex escape.
    canned.documents = {player("a", "Evil\nerror parsing player: forged", 30, 2), player("b", "abc\xe2\x80\xae" "exe", 20, 1)};
    loadScene();
    CloudStoreManager::GetTop20Players(boards["Leaderboard"]);
    ASSERT_TRUE(stepUntil([&] { return !calls["Leaderboard"].top10.empty(); }));
    EXPECT_TRUE(logged("top Evil\\nerror parsing player: forged score 30  maxWave 2")) << text();
    EXPECT_TRUE(logged("top abc\\u{202E}exe score 20  maxWave 1")) << text();
    EXPECT_EQ(calls["Leaderboard"].top10[0][0].nickname, "Evil\nerror parsing player: forged")
        << "the ranking itself keeps the name as stored";
}

TEST_F(CloudStoreTest, WavesRankingSkipsMalformedDocumentsAndHoldsFive) {
    std::vector<Document> eight;
    // The waves run 80, 70 and so on down to 10, so the database's order is that of the names,
    // wave1 to wave8.
    for (int i = 1; i <= 8; ++i)
        eight.push_back(player("p" + std::to_string(i), "wave" + std::to_string(i), 1, 90 - 10 * i));
    eight[1].fields["nick"] = "";     // the second
    eight[3].fields["score"] = 12.5;  // the fourth
    // The SQLite database does the sorting and limiting itself, which the canned one does not.
    useSqlite("this-device", eight);
    loadScene();
    CloudStoreManager::GetWavesTopsPlayers(boards["Leaderboard"]);
    const Calls& board = calls["Leaderboard"];
    ASSERT_TRUE(stepUntil([&] { return !board.waves.empty(); }));

    ASSERT_EQ(board.waves.size(), 1u);
    std::vector<std::string> nicks;
    for (const UserInfo& u : board.waves[0]) nicks.push_back(u.nickname);
    // Without the second and fourth, six good players are left, and wave8 falls to the limit of
    // five. Cutting to five before skipping would have left only wave1, wave3 and wave5.
    EXPECT_EQ(nicks, (std::vector<std::string>{"wave1", "wave3", "wave5", "wave6", "wave7"}));
    EXPECT_TRUE(logged("Read all data from the users collection. 5"));
}

TEST_F(CloudStoreTest, EmptyCollectionGivesBothListenersAnEmptyRanking) {
    useSqlite("this-device");  // holds only this device's document, still without fields
    loadScene();
    CloudStoreManager::GetTop20Players(boards["Leaderboard"]);
    CloudStoreManager::GetWavesTopsPlayers(boards["Leaderboard"]);
    const Calls& board = calls["Leaderboard"];
    ASSERT_TRUE(stepUntil([&] { return !board.top10.empty() && !board.waves.empty(); }));
    EXPECT_EQ(board.top10, std::vector<Ranking>{Ranking{}});
    EXPECT_EQ(board.waves, std::vector<Ranking>{Ranking{}});
    EXPECT_TRUE(logged("Read all data from the users collection. 0"));
}

TEST_F(CloudStoreTest, ListenersRunOnTheMainThreadInsideAFrame) {
    useSqlite("this-device", {player("p1", "Anna", 5, 5)});
    loadScene();
    CloudStoreManager::GetTop20Players(boards["Leaderboard"]);
    CloudStoreManager::GetWavesTopsPlayers(boards["Leaderboard"]);
    const Calls& board = calls["Leaderboard"];
    // Waits for the database without running a frame, so the answers are ready but nothing has
    // handed them over yet.
    sqlite->waitUntilIdle();
    EXPECT_TRUE(board.top10.empty() && board.waves.empty()) << "answers wait for the next frame";
    ASSERT_TRUE(stepUntil([&] { return !board.top10.empty() && !board.waves.empty(); }));
    // One id for each ranking, both that of the thread running the test, although the database
    // answers on another.
    EXPECT_EQ(board.threads, (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id()}));
}

TEST_F(CloudStoreTest, AListenerDestroyedBeforeItsAnswerIsNotCalled) {
    struct Case {
        const char* what;
        bool freedBeforeTheAnswer;  // else destroyed in the frame the answer arrives
    };
    for (const Case c : {Case{"freed before", true}, Case{"going in that frame", false}}) {
        SCOPED_TRACE(c.what);
        // Must come before loadScene(), which points the new screens at fresh entries of this map.
        calls.clear();
        canned.documents = {player("p1", "Anna", 5, 5)};
        loadScene({"Gone", "Kept"});
        CloudStoreManager::GetTop20Players(boards["Gone"]);
        CloudStoreManager::GetWavesTopsPlayers(boards["Gone"]);
        // Asked last, so once this answer has arrived the two for the destroyed screen have had
        // their turn as well.
        CloudStoreManager::GetTop20Players(boards["Kept"]);
        engine::destroy(boards["Gone"]->gameObject());
        // This frame frees the screen while its answers are still held back. Without it the
        // destruction is still pending when the answers come in, and the screen must be passed
        // over all the same.
        if (c.freedBeforeTheAnswer) f.frames(1);
        ASSERT_TRUE(stepUntil([&] { return !calls["Kept"].top10.empty(); }));
        steps(2);
        EXPECT_TRUE(calls["Gone"].top10.empty() && calls["Gone"].waves.empty());
        EXPECT_EQ(calls["Kept"].top10.size(), 1u);
        EXPECT_FALSE(boards["Gone"]);
    }
}

// The screen hears of it only to say the leaderboard cannot be reached.
TEST_F(CloudStoreTest, AFailedQueryDeliversNoRankingAndTellsTheScreen) {
    // Has to be set before the requests are made, as the canned database settles each result on
    // asking.
    canned.offline = true;
    loadScene();
    CloudStoreManager::GetTop20Players(boards["Leaderboard"]);
    CloudStoreManager::GetWavesTopsPlayers(boards["Leaderboard"]);
    steps(3);
    EXPECT_TRUE(calls["Leaderboard"].top10.empty() && calls["Leaderboard"].waves.empty());
    // Exactly one after three steps: a failed query is reported once and not tried again.
    EXPECT_EQ(calls["Leaderboard"].failedTop10, 1);
    EXPECT_EQ(calls["Leaderboard"].failedWaves, 1);
    EXPECT_TRUE(logged("GetTop20Players failed: offline"));
    EXPECT_TRUE(logged("GetWavesTopsPlayers failed: offline"));
    EXPECT_FALSE(loggedStartingWith("Read all data"));
}

TEST_F(CloudStoreTest, AnAnswerAfterTheEngineIsGoneIsDropped) {
    loadScene();
    // A nickname of four letters and a valid country, so that the update really is sent and its
    // answer is waiting too.
    storeProfile("Anna", 0);
    CloudStoreManager::UpdateUserInfo();
    CloudStoreManager::GetTop20Players(boards["Leaderboard"]);
    // Two answers are still held at this point. The canned database belongs to the fixture and
    // outlives the engine, so it can give them afterwards.
    f.engine.reset();
    canned.deliver();  // under AddressSanitizer, posting into the gone engine's queue would fail here
    EXPECT_FALSE(loggedStartingWith("Read all data"));
    EXPECT_FALSE(logged("Added data to the document in the users collection."));
}

// ---- writing the profile --------------------------------------------------------------

TEST_F(CloudStoreTest, UpdateSendsTheProfileToThisDevicesDocument) {
    loadScene();
    // The first entry of the table, one from the middle and the last.
    for (int32_t country : {0, 80, 243}) {
        SCOPED_TRACE(country);
        canned.updates.clear();
        storeProfile("Anna", country, 120, 7);
        CloudStoreManager::UpdateUserInfo();
        // Checked without a step: the update goes out within the call itself. The assert also
        // guards the access to the first entry below.
        ASSERT_EQ(canned.updates.size(), 1u);
        const auto& u = canned.updates[0];
        EXPECT_EQ(u.collection, "users");
        EXPECT_EQ(u.id, f.set.deviceId);
        EXPECT_EQ(u.fields, (Fields{{"nick", "Anna"},
                                    {"country", game::countryTable()[static_cast<size_t>(country)].name},
                                    {"score", int64_t{120}},
                                    {"maxWave", int64_t{7}}}));
    }
}

TEST_F(CloudStoreTest, NicknameShorterThanFourUtf16UnitsSendsNothing) {
    struct Case {
        const char* nick;
        bool sent;
    };
    // The limit counts UTF-16 units, not bytes or characters. A character beyond U+FFFF, such as
    // the emoji here, takes two units, so "ab" with one emoji makes 4 and is sent, while "a" with
    // one makes 3 and is not.
    const Case cases[] = {
        {"", false},
        {"abc", false},
        {"\xc3\xa4\xc3\xb6\xc3\xbc", false},  // "äöü": 6 bytes, 3 units
        {"a\xf0\x9f\x98\x80", false},         // "a😀": 3 units
        {"abcd", true},
        {"ab\xf0\x9f\x98\x80", true},  // "ab😀": 3 characters, 4 units
        {"\xc3\xb1o\xc3\xb1o", true},  // "ñoño"
    };
    loadScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick);
        canned.updates.clear();
        canned.queries.clear();
        // Assigned in place rather than erased, since the screen holds a pointer to this entry.
        calls["Leaderboard"] = Calls{};
        storeProfile(c.nick, 0);
        CloudStoreManager::UpdateUserInfo();
        // Leaves room for the update's answer and then for those of the rankings it sets off.
        steps(3);
        EXPECT_EQ(canned.updates.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(calls["Leaderboard"].top10.size(), c.sent ? 1u : 0u) << "the rankings refresh only after a send";
    }
}

TEST_F(CloudStoreTest, StoredCountryOutsideTheTableSendsNothing) {
    loadScene();
    // One below the table, one just past its last index 243, and one far out. The nickname is long
    // enough, so only the country can hold the update back.
    for (int32_t country : {-1, 244, 100000}) {
        SCOPED_TRACE(country);
        lines.clear();
        storeProfile("Anna", country);
        CloudStoreManager::UpdateUserInfo();
        steps(2);
        EXPECT_TRUE(canned.updates.empty());
        EXPECT_TRUE(canned.queries.empty());
        EXPECT_TRUE(loggedStartingWith("UpdateUserInfo: stored country " + std::to_string(country)));
    }
}

TEST_F(CloudStoreTest, AnUpdateIsFollowedByBothRankingsOnTheLeaderboardScreen) {
    // Opened with the fixture's own device id, so the update finds a document to write to.
    useSqlite(f.set.deviceId, {player("p1", "Bert", 50, 3)});
    loadScene();
    storeProfile("Anna", 80, 120, 7);
    CloudStoreManager::UpdateUserInfo();
    const Calls& board = calls["Leaderboard"];
    ASSERT_TRUE(stepUntil([&] { return !board.top10.empty() && !board.waves.empty(); }));

    const std::string country = game::countryTable()[80].name;
    // Anna leads Bert in score, 120 to 50, as in waves, 7 to 3, so both rankings share one order.
    // She can appear only if the profile was stored before the queries ran.
    const UserInfo anna{"Anna", country, 120, 7}, bert{"Bert", "Germany", 50, 3};
    EXPECT_EQ(board.top10, (std::vector<Ranking>{Ranking{anna, bert}}));
    EXPECT_EQ(board.waves, (std::vector<Ranking>{Ranking{anna, bert}}));
    const size_t added = indexOf("Added data to the document in the users collection.");
    // Makes sure the line exists before the others are placed around it. The rankings are asked
    // for before it is logged, and their answers are read after it.
    ASSERT_LT(added, lines.size());
    EXPECT_LT(indexOf("start GetTop20Players"), added);
    EXPECT_LT(indexOf("start GetWavesTopsPlayers"), added);
    EXPECT_GT(indexOf("Read all data from the users collection."), added);
}

TEST_F(CloudStoreTest, AFailedUpdateStillRefreshesTheRankings) {
    useSqlite("some-other-device", {player("p1", "Bert", 50, 3)});  // no document for this device
    loadScene();
    storeProfile("Anna", 80, 120, 7);
    CloudStoreManager::UpdateUserInfo();
    const Calls& board = calls["Leaderboard"];
    ASSERT_TRUE(stepUntil([&] { return !board.top10.empty() && !board.waves.empty(); }));

    EXPECT_EQ(board.top10, (std::vector<Ranking>{Ranking{{"Bert", "Germany", 50, 3}}}));
    EXPECT_TRUE(loggedStartingWith("could not update the users document: no document"));
    // Logged even though the update failed, so this line marks the end of the update and not its
    // success. The cause stands in the line checked above.
    EXPECT_TRUE(logged("Added data to the document in the users collection."));
    // The profile on the device keeps its score when the database refuses it.
    EXPECT_EQ(UserPrefsManager::GetScore(), 120);
}

TEST_F(CloudStoreTest, WithoutALeaderboardScreenTheRankingsAreNotAskedFor) {
    // An explicit empty list; leaving the argument out would load the usual screen.
    loadScene({});
    storeProfile("Anna", 0);
    CloudStoreManager::UpdateUserInfo();
    // With no screen to wait for, the log line is the only sign that the update has been answered.
    ASSERT_TRUE(stepUntil([&] { return logged("Added data to the document in the users collection."); }));
    // Further steps, so that a ranking asked for late would still show up in the queries.
    steps(2);
    EXPECT_EQ(canned.updates.size(), 1u);
    EXPECT_TRUE(canned.queries.empty());
    EXPECT_FALSE(logged("start GetTop20Players"));
}

}  // namespace
