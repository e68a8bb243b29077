// The reload controls on screen: the bullet counter, the reload icon and the reload button.
#pragma once

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class ReloadUiManager : public SingletonWithGet<ReloadUiManager> {
public:
    engine::Handle<engine::Text> bulletsCountText;
    engine::Handle<engine::Image> reloadImage;  // filled while a reload runs

    void OnReloadBtnClicked();

protected:
    ReloadUiManager* getObject() override { return this; }
};

}  // namespace game
