// The story's opening cut-scene: its animation calls these handlers for the
// phone, the TV and the lamp, and at its end hands the scene over to play.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/material.hpp"

namespace game {

class intro : public engine::Component {
public:
    engine::Handle<engine::GameObject> lamp;
    engine::Handle<engine::GameObject> player;  // its first child stays off during the cut-scene
    engine::Handle<engine::GameObject> phone;   // material slot 1 is the phone's screen
    engine::Handle<engine::GameObject> tv;      // carries TV; material slot 0 is the TV's screen
    engine::Handle<engine::GameObject> ui;      // its canvas is off during the cut-scene
    engine::Handle<engine::GameObject> music;
    std::shared_ptr<engine::Material> screen2;
    std::shared_ptr<engine::Material> screen3;
    std::shared_ptr<engine::Material> tvGLitch;

    void start() override;
    void fixedUpdate() override;

    void changePhoneScreen(int32_t number);
    void soundNotification();
    void tvGlitch();
    void soundTvGlitch();
    void lampBreak();
    void onIntroFinished();
};

}  // namespace game
