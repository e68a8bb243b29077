/*
 * Writes the player's nickname, country, score and best wave to the users collection, then reads
 * the rankings back for the leaderboard screen. UpdateUserInfo sends the record, and AfterUpdate,
 * run when the answer arrives, starts the ranking requests. Each request travels the same way: the
 * store's callback posts through the engine's relay to the main thread, where a Deliver method
 * looks the listener up again and hands it the result. Ranking documents pass through
 * ParseUserInfo, which refuses incomplete ones.
 */
#include "game/leaderboard/cloud_store_manager.hpp"

#include <charconv>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "game/leaderboard/escaped_text.hpp"
#include "game/leaderboard/nickname_rule.hpp"
#include "game/shell/country_table.hpp"
#include "game/shell/user_prefs_manager.hpp"
#include "game/shell/services.hpp"

namespace game {

namespace {

using Result = platform::CloudDocuments::Result;
using QueryResult = platform::CloudDocuments::QueryResult;

constexpr const char* kUsers = "users";
// Exactly this many documents are requested, with no spares as for the waves, so one that fails to
// parse leaves this ranking shorter.
constexpr int kKillsRankingSize = 10;
// Up to eight documents are looked at to find five that parse.
constexpr int kWavesLookedAt = 8;
constexpr size_t kWavesRankingSize = 5;
// Counted in UTF-16 units, not visible characters: one outside the Basic Multilingual Plane, as
// many emoji are, takes two of the four.
constexpr size_t kMinNicknameUnits = 4;

// Continuations from the database's thread to the main thread of the engine
// that asked. An answer may come after that engine is gone (a late answer,
// or a store that outlives the engine); the relay then drops it rather than
// post into a queue that no longer exists.
class MainThreadRelay {
public:
    explicit MainThreadRelay(engine::MainThreadQueue& queue) : queue_(&queue) {}
    void post(std::function<void()> fn) {
        // The lock is held through the queue's post, so close() cannot return while another thread
        // is still using the queue.
        std::lock_guard lock(mutex_);
        if (queue_) queue_->post(std::move(fn));
    }
    void close() {
        std::lock_guard lock(mutex_);
        queue_ = nullptr;
    }

private:
    std::mutex mutex_;
    // Null once closed, and never set again; read and written only under the mutex.
    engine::MainThreadQueue* queue_;
};

// Owned by the engine, so the relay closes while the engine's queue still exists.
class RelayOwner final : public engine::System {
public:
    explicit RelayOwner(engine::Engine& e) : relay(std::make_shared<MainThreadRelay>(e.mainThread())), engine_(e) {}
    ~RelayOwner() override {
        relay->close();
        engine_.removeSystem(*this);
    }
    // Shared, because the store's callbacks keep their own copies: a late answer still finds a
    // relay to call after this owner has been destroyed.
    const std::shared_ptr<MainThreadRelay> relay;

private:
    engine::Engine& engine_;
};

// Needs a current engine, which callers check first. The first call for an engine creates its
// owner and later calls find the same one, so all requests of one engine share a relay.
std::shared_ptr<MainThreadRelay> mainThreadRelay() {
    engine::Engine& e = engine::Engine::current();
    if (auto* owner = e.findSystem<RelayOwner>()) return owner->relay;
    return e.adoptSystem(std::make_unique<RelayOwner>(e)).relay;
}

// A listener that can still take an answer: alive, not on its way out, and of the right kind.
template <class Listener>
Listener* liveListener(const engine::Handle<engine::Component>& handle) {
    engine::Component* c = handle.get();
    if (!c || c->isDestroying()) return nullptr;
    return dynamic_cast<Listener*>(c);
}

}  // namespace

platform::CloudDocuments* CloudStoreManager::db() { return game::services().cloudDocuments; }

void CloudStoreManager::UpdateUserInfo() {
    const std::string nickname = UserPrefsManager::GetNickname();
    // Returns without a log line, and since AfterUpdate then never runs, no rankings are requested
    // either.
    if (utf16Length(nickname) < kMinNicknameUnits) return;
    const int32_t country = UserPrefsManager::GetCountry();
    // The profile form stores a nickname only with a country; anything else
    // here was written by something else, and reading past the table is no answer.
    if (country < 0 || static_cast<size_t>(country) >= kCountryCount) {
        engine::Debug::logError("UpdateUserInfo: stored country " + std::to_string(country) +
                                " is not a row of the country table; nothing sent");
        return;
    }
    platform::CloudDocuments* store = db();
    if (!store || !engine::Engine::hasCurrent()) {
        engine::Debug::logError("UpdateUserInfo: no cloud document store; nothing sent");
        return;
    }
    // The country goes out as its name, not its row number, so reading a ranking back needs no
    // table lookup.
    platform::Fields fields{
        {"nick", nickname},
        {"country", countryTable()[static_cast<size_t>(country)].name},
        {"score", int64_t{UserPrefsManager::GetScore()}},
        {"maxWave", int64_t{UserPrefsManager::GetMaxWave()}},
    };
    // Taken now, on the asking side: the callback may run on another thread or after the engine
    // has gone, when asking for the current engine would not do.
    auto relay = mainThreadRelay();
    store->update(kUsers, game::services().deviceId, std::move(fields),
                  [relay](Result result) { relay->post([result = std::move(result)] { AfterUpdate(result); }); });
}

void CloudStoreManager::AfterUpdate(const Result& result) {
    // Nothing is shown to the player either way: the rankings show what the database holds.
    if (!result.ok) engine::Debug::logError("could not update the users document: " + result.error);
    // The screen is looked for only once the update has been answered, so the rankings are read
    // after the write instead of racing it. A failed write still refreshes them.
    LeaderboardScreen* screen = engine::Engine::current().scene().findObjectOfType<LeaderboardScreen>();
    // A null screen casts to null, so with no leaderboard in the scene nothing is requested.
    if (auto* component = dynamic_cast<engine::Component*>(screen)) {
        const engine::Handle<engine::Component> listener(component);
        RequestTop10(listener);
        RequestWaves(listener);
        if (dynamic_cast<IGetOwnPlacesListener*>(component)) RequestOwnPlaces(listener);
    }
    engine::Debug::log("Added data to the document in the users collection.");
}

void CloudStoreManager::RequestTop10(engine::Handle<engine::Component> listener) {
    engine::Debug::log("start GetTop20Players");
    platform::CloudDocuments* store = db();
    if (!store || !engine::Engine::hasCurrent()) {
        engine::Debug::logError("GetTop20Players: no cloud document store");
        return;
    }
    auto relay = mainThreadRelay();
    // The callback holds a handle, not a pointer, since the listener may be destroyed before the
    // answer comes; DeliverTop10 resolves it.
    store->query(kUsers, "score", true, kKillsRankingSize, [relay, listener](QueryResult result) {
        relay->post([listener, result = std::move(result)] { DeliverTop10(listener, result); });
    });
}

void CloudStoreManager::DeliverTop10(engine::Handle<engine::Component> listener, const QueryResult& result) {
    if (!result.ok) {
        engine::Debug::logError("GetTop20Players failed: " + result.error);
        if (auto* target = liveListener<IGetTop10PlayersListener>(listener)) target->OnFailureTop10();
        return;
    }
    auto* target = liveListener<IGetTop10PlayersListener>(listener);
    if (!target) {
        engine::Debug::log("GetTop20Players: the listener is gone; ranking dropped");
        return;
    }
    std::vector<UserInfo> topPlayers;
    for (const platform::Document& document : result.documents) {
        UserInfo info;
        if (!ParseUserInfo(info, document)) continue;
        // Other players' nicknames: escaped, so one cannot break or forge a log line.
        engine::Debug::log("top " + escapedForLog(info.nickname) + " score " + std::to_string(info.score) + "  maxWave " +
                           std::to_string(info.maxWave));
        topPlayers.push_back(std::move(info));
    }
    // Reached also when no document parsed: the listener then gets an empty list as a success,
    // while OnFailureTop10 is kept for a failed query.
    target->OnSuccessTop10(topPlayers);
    engine::Debug::log("Read all data from the users collection.");
}

void CloudStoreManager::RequestWaves(engine::Handle<engine::Component> listener) {
    engine::Debug::log("start GetWavesTopsPlayers");
    platform::CloudDocuments* store = db();
    if (!store || !engine::Engine::hasCurrent()) {
        engine::Debug::logError("GetWavesTopsPlayers: no cloud document store");
        return;
    }
    auto relay = mainThreadRelay();
    store->query(kUsers, "maxWave", true, kWavesLookedAt, [relay, listener](QueryResult result) {
        relay->post([listener, result = std::move(result)] { DeliverWaves(listener, result); });
    });
}

void CloudStoreManager::DeliverWaves(engine::Handle<engine::Component> listener, const QueryResult& result) {
    if (!result.ok) {
        engine::Debug::logError("GetWavesTopsPlayers failed: " + result.error);
        if (auto* target = liveListener<IGetWavesTopPlayersListener>(listener)) target->OnFailureWaves();
        return;
    }
    auto* target = liveListener<IGetWavesTopPlayersListener>(listener);
    if (!target) {
        engine::Debug::log("GetWavesTopsPlayers: the listener is gone; ranking dropped");
        return;
    }
    std::vector<UserInfo> topWavesPlayers;
    for (const platform::Document& document : result.documents) {
        UserInfo info;
        // Parsing comes before the size test, so documents beyond the fifth good one are still
        // checked and logged if malformed. With the second and fourth of eight bad, the first,
        // third, fifth, sixth and seventh are kept.
        if (ParseUserInfo(info, document) && topWavesPlayers.size() < kWavesRankingSize)
            topWavesPlayers.push_back(std::move(info));
    }
    target->OnSuccessWaves(topWavesPlayers);
    engine::Debug::log("Read all data from the users collection. " + std::to_string(topWavesPlayers.size()));
}

void CloudStoreManager::RequestOwnPlaces(engine::Handle<engine::Component> listener) {
    platform::CloudDocuments* store = db();
    if (!store || !engine::Engine::hasCurrent()) return;
    auto relay = mainThreadRelay();
    store->places(kUsers, game::services().deviceId, [relay, listener](platform::CloudDocuments::PlacesResult result) {
        relay->post([listener, result = std::move(result)] { DeliverOwnPlaces(listener, result); });
    });
}

void CloudStoreManager::DeliverOwnPlaces(engine::Handle<engine::Component> listener,
                                         const platform::CloudDocuments::PlacesResult& result) {
    // No document yet, or a store without rankings of its own: nothing to show.
    if (!result.ok) return;
    auto* target = liveListener<IGetOwnPlacesListener>(listener);
    if (!target) return;
    // A ranking absent from the answer gives nullopt, so one place can be reported without the
    // other.
    const auto place = [&](const char* field) -> std::optional<int64_t> {
        const auto it = result.places.find(field);
        if (it == result.places.end()) return std::nullopt;
        return it->second;
    };
    target->OnSuccessOwnPlaces(place("score"), place("maxWave"));
}

// Reads the fields in order and stops at the first that fails, so the message names that one. On
// false, userInfo may be partly filled and must be discarded, as both callers do.
bool CloudStoreManager::ParseUserInfo(UserInfo& userInfo, const platform::Document& document) {
    std::string failure;
    auto text = [&](const std::string& name, std::string& out) {
        const auto it = document.fields.find(name);
        if (it == document.fields.end()) {
            failure = "field \"" + name + "\" is missing";
            return false;
        }
        out = platform::textForm(it->second);
        if (out.empty()) {
            failure = "field \"" + name + "\" is empty";
            return false;
        }
        return true;
    };
    // Any value whose text is a 32-bit decimal integer will do: 12.0 reads as "12".
    auto number = [&](const std::string& name, int32_t& out) {
        std::string digits;
        if (!text(name, digits)) return false;
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Both tests are needed: "12abc" converts to 12 without an error but stops before the end,
        // while "2147483648" is consumed whole and reports out of range.
        if (ec != std::errc() || end != digits.data() + digits.size()) {
            failure = "field \"" + name + "\" is not a 32-bit integer: " + platform::quotedForMessage(digits);
            return false;
        }
        // Written only after every check, so a refused value leaves the caller's number untouched.
        out = value;
        return true;
    };
    if (text("nick", userInfo.nickname) && text("country", userInfo.country) && number("score", userInfo.score) &&
        number("maxWave", userInfo.maxWave))
        return true;
    engine::Debug::logError("error parsing player: document " + platform::quotedForMessage(document.id) + ": " +
                            failure);
    return false;
}

}  // namespace game
