// The only code that talks to the online leaderboard: writes this device's
// profile document (nickname, country, kills, best wave) and reads the two
// rankings the leaderboard screen shows. Every answer comes back on the main
// thread, inside a frame.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/leaderboard/user_info.hpp"
#include "platform/cloud_documents.hpp"

namespace game {

class CloudStoreManager {
public:
    class IGetTop10PlayersListener {
    public:
        virtual ~IGetTop10PlayersListener() = default;
        virtual void OnSuccessTop10(const std::vector<UserInfo>& topPlayers) = 0;
        // The query failed (no server, a timeout, a refusal): nothing to show.
        virtual void OnFailureTop10() {}
    };
    class IGetWavesTopPlayersListener {
    public:
        virtual ~IGetWavesTopPlayersListener() = default;
        virtual void OnSuccessWaves(const std::vector<UserInfo>& topWavesPlayers) = 0;
        virtual void OnFailureWaves() {}
    };

    // The player's own places, once the player has a ranked document: each
    // empty where the document is not (yet) in that ranking.
    class IGetOwnPlacesListener {
    public:
        virtual ~IGetOwnPlacesListener() = default;
        virtual void OnSuccessOwnPlaces(std::optional<int64_t> killsPlace, std::optional<int64_t> wavesPlace) = 0;
    };

    CloudStoreManager() = delete;

    // Writes the stored profile and results to this device's document, then
    // refreshes both rankings on the leaderboard screen if the loaded scene
    // has one. Sends nothing for a nickname under 4 UTF-16 units or a stored
    // country that is not a row of the table.
    static void UpdateUserInfo();

    // The players with the most kills: at most ten, whatever the name says.
    // Listeners are components that may be gone when the answer arrives; it
    // is dropped then. A failed query calls the listener's failure handler.
    template <class T>
    requires std::derived_from<T, engine::Component> && std::derived_from<T, IGetTop10PlayersListener>
    static void GetTop20Players(engine::Handle<T> listener) {
        RequestTop10(engine::Handle<engine::Component>(listener));
    }
    // The five players with the highest wave.
    template <class T>
    requires std::derived_from<T, engine::Component> && std::derived_from<T, IGetWavesTopPlayersListener>
    static void GetWavesTopsPlayers(engine::Handle<T> listener) {
        RequestWaves(engine::Handle<engine::Component>(listener));
    }

    // This device's places in both rankings. A failed request (no server,
    // no document yet) calls nobody.
    template <class T>
    requires std::derived_from<T, engine::Component> && std::derived_from<T, IGetOwnPlacesListener>
    static void GetOwnPlaces(engine::Handle<T> listener) {
        RequestOwnPlaces(engine::Handle<engine::Component>(listener));
    }

private:
    // The platform's default database, read at each use: the program (or a
    // test) that set it up may replace it between runs.
    static platform::CloudDocuments* db();
    static void RequestTop10(engine::Handle<engine::Component> listener);
    static void RequestWaves(engine::Handle<engine::Component> listener);
    static void RequestOwnPlaces(engine::Handle<engine::Component> listener);
    // The continuations, on the main thread.
    static void AfterUpdate(const platform::CloudDocuments::Result& result);
    static void DeliverTop10(engine::Handle<engine::Component> listener,
                             const platform::CloudDocuments::QueryResult& result);
    static void DeliverWaves(engine::Handle<engine::Component> listener,
                             const platform::CloudDocuments::QueryResult& result);
    static void DeliverOwnPlaces(engine::Handle<engine::Component> listener,
                                 const platform::CloudDocuments::PlacesResult& result);
    static bool ParseUserInfo(UserInfo& userInfo, const platform::Document& document);
};

// The leaderboard screen as the refresh after an update looks for it in the
// loaded scene: the menu's TopManager. Only a component that also derives
// from this is found; the store cannot name the menu's classes.
class LeaderboardScreen : public CloudStoreManager::IGetTop10PlayersListener,
                          public CloudStoreManager::IGetWavesTopPlayersListener {};

}  // namespace game
