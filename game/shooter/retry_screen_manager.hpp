// The screen after a shooter death: the coins of the game, then the new
// balance, and buttons to play again, go to the menu or go to the shop.
#pragma once

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class RetryScreenManager : public SingletonWithGet<RetryScreenManager> {
public:
    engine::Handle<engine::CanvasGroup> newCoinsLayout;
    engine::Handle<engine::Text> newCoinsText;
    engine::Handle<engine::CanvasGroup> allCoinsLayout;
    engine::Handle<engine::Text> allCoinsText;
    engine::Handle<engine::CanvasGroup> screenGroup;  // the screen's own, found at start

    void start() override;
    void Show();
    void OnRetryBtnClicked();
    void OnMenuBtnClicked();
    void OnShopBtnClicked();

protected:
    RetryScreenManager* getObject() override { return this; }
};

}  // namespace game
