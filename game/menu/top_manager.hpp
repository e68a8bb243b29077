// The leaderboard screen of the main menu: the two rankings, kills and waves,
// each a list of rows with rank, flag, nickname and result, redrawn whenever
// the cloud store delivers one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"
#include "game/leaderboard/cloud_store_manager.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class TopManager : public SingletonWithGet<TopManager>,
                   public LeaderboardScreen,
                   public CloudStoreManager::IGetOwnPlacesListener {
public:
    engine::Handle<engine::GameObject> playersTopLayout;  // its transform is the parent of the rows
    // Builds one row: child 0 the rank label, child 1 the flag image, child 2
    // the nickname label whose child 0 is the result label.
    engine::Template playersTopItemTemplate;
    engine::Handle<engine::GameObject> wavesTopLayout;
    // Over each list: says why it is empty ("No players yet", or that the
    // leaderboard cannot be reached); blank while it has rows.
    engine::Handle<engine::Text> playersTopStatus;
    engine::Handle<engine::Text> wavesTopStatus;

    static constexpr const char* kNoPlayers = "No players yet";
    static constexpr const char* kUnreachable = "The leaderboard cannot be reached";
    // Under each list: "You: #N" once the player has a place in that ranking.
    engine::Handle<engine::Text> killsOwnPlace;
    engine::Handle<engine::Text> wavesOwnPlace;

    void start() override;
    void OnSuccessTop10(const std::vector<UserInfo>& topPlayers) override;
    void OnSuccessWaves(const std::vector<UserInfo>& topWavesPlayers) override;
    void OnFailureTop10() override;
    void OnFailureWaves() override;
    void OnSuccessOwnPlaces(std::optional<int64_t> killsPlace, std::optional<int64_t> wavesPlace) override;

protected:
    TopManager* getObject() override { return this; }

private:
    void Fill(engine::Transform* layout, const std::vector<UserInfo>& ranking, const char* resultPrefix, bool waves);
    void FillTopItem(int index, engine::Transform& parentLayout, std::shared_ptr<const engine::Sprite> icon,
                     const std::string& name, const std::string& scoreText);
};

}  // namespace game
