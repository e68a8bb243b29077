// A small story scene (loaded as the story's build index) for the story's
// tests: the player (tag "Player", a character controller, the story Player,
// its sounds and message line, a camera child with the look control), the
// objective label, and physics, audio and animation installed. Each test adds
// its own props in `extra`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/text.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/scenes.hpp"
#include "tests/support/services_fixture.hpp"

namespace story_test {
// The opening's tests have a fixture of the same name in the same namespace;
// an inline namespace keeps the two apart for the linker.
inline namespace rig {

inline std::shared_ptr<const engine::AudioClip> worldClip(const char* name, double seconds = 2.0) {
    return engine::AudioClip::create(name, seconds, 44100, 1);
}

struct StoryWorld {
    testing_support::GameFixture f;
    engine::GameObject* player = nullptr;
    engine::GameObject* camera = nullptr;
    game::Player* story = nullptr;
    game::DialogHelper* dialog = nullptr;
    game::SoundPlayer* sounds = nullptr;
    engine::AudioSource* playerSource = nullptr;
    engine::CharacterController* controller = nullptr;
    game::PlayerCamController* look = nullptr;
    engine::Text* objective = nullptr;

    explicit StoryWorld(const std::function<void(engine::Scene&)>& extra = {}) {
        engine::PhysicsWorld::install(*f.engine);
        engine::AudioSystem::install(*f.engine);
        engine::AnimationSystem::install(*f.engine);
        f.scene(game::scenes::Story, [&](engine::Scene& s) {
            player = &s.createObject("Player");
            player->tag = "Player";
            player->transform().setPosition({0, 1, -10});
            controller = &player->addComponent<engine::CharacterController>();
            story = &player->addComponent<game::Player>();
            playerSource = &player->addComponent<engine::AudioSource>();
            playerSource->playWhenEnabled = false;
            sounds = &player->addComponent<game::SoundPlayer>();
            sounds->notification = worldClip("notification");
            sounds->safeSCreamerSound = worldClip("safe screamer");
            sounds->safeSCreamerSoundSpeed = 0.8f;
            sounds->griskScreamSound = worldClip("grisk scream");
            dialog = &player->addComponent<game::DialogHelper>();
            auto* line = &s.createObject("Message").addComponent<engine::Text>();
            line->setEnabled(false);
            dialog->text = *line;
            camera = &s.createObject("Camera", &player->transform());
            camera->transform().setLocalPosition({0, 0.6f, 0});
            look = &camera->addComponent<game::PlayerCamController>();
            look->playerBody = *player;
            auto& aims = s.createObject("Objective");
            objective = &aims.addComponent<engine::Text>();
            aims.addComponent<game::AimsText>();
            if (extra) extra(s);
        });
        f.frames(2);
    }

    // The messages waiting on the player's line, with their times.
    std::vector<std::string> queued() const {
        std::vector<std::string> out;
        for (const auto& m : dialog->messages)
            out.push_back(m.message + " " + std::to_string(m.onScreenTime) + " " + std::to_string(m.showDelay));
        return out;
    }
    const std::vector<std::string>& events() const { return f.analytics.events; }
    // Puts the player somewhere and lets physics report what it entered or left.
    void moveTo(const engine::Vec3& p) {
        player->transform().setPosition(p);
        f.frames(3);
    }
};

}  // namespace rig
}  // namespace story_test
