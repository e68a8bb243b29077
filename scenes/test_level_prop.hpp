// The test room's prop: in reach it offers its action button; a press shows a
// remark and takes the prop away.
#pragma once

#include "game/fpkit/object_visible_checker.hpp"

namespace scenes {

class TestLevelProp : public game::ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> btn;
    engine::Handle<engine::GameObject> player;
    int reachChanges = 0;

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;
    void onBtnClicked();
};

}  // namespace scenes
