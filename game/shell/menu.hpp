// The main menu: the coin balance and kill count, and the four buttons that
// start the modes and the shop.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"

namespace game {

class Menu : public engine::Component {
public:
    engine::Handle<engine::GameObject> loading;  // overlay shown once a load starts
    engine::Handle<engine::Text> coinsCountText;
    engine::Handle<engine::Text> killsCountText;

    void start() override;

    void startStory();
    void startSurvival();
    void startShooter();
    void GoToShop();

private:
    void startLoad(const char* event, int buildIndex);
};

}  // namespace game
