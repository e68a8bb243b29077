// A small story scene for the props' tests: the player (Player, DialogHelper,
// SoundPlayer on an audio source), the message line, the objective line, one
// shared action button and the joystick panel, with the test services.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/sound_player.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/services_fixture.hpp"

namespace story_test {

// (text, seconds on screen, delay) of each queued message, -1 where not given.
using Queued = std::vector<std::tuple<std::string, int, int>>;

inline std::shared_ptr<const engine::AudioClip> clip(const char* name) {
    return engine::AudioClip::create(name, 2.0, 44100, 1);
}

struct StoryScene : ::testing::Test {
    testing_support::LogCapture log;  // the debug lines, and quiet output
    testing_support::GameFixture f;
    engine::NullAudioBackend* audio = nullptr;
    engine::GameObject* player = nullptr;
    game::Player* record = nullptr;
    game::DialogHelper* dialog = nullptr;
    engine::AudioSource* playerSource = nullptr;
    engine::Text* line = nullptr;
    engine::Text* objective = nullptr;
    engine::GameObject* button = nullptr;
    engine::GameObject* joysticks = nullptr;

    StoryScene() {
        auto backend = std::make_unique<engine::NullAudioBackend>();
        audio = backend.get();
        engine::AudioSystem::install(*f.engine, std::move(backend));
    }

    // Builds the scene with the props `props` adds, and runs its first frame.
    void build(const std::function<void(engine::Scene&)>& props) {
        f.scene(1, [&](engine::Scene& s) {
            player = &s.createObject("Player");
            player->tag = "Player";
            record = &player->addComponent<game::Player>();
            dialog = &player->addComponent<game::DialogHelper>();
            playerSource = &player->addComponent<engine::AudioSource>();
            playerSource->playWhenEnabled = false;
            auto& sounds = player->addComponent<game::SoundPlayer>();
            sounds.notification = clip("notification");
            sounds.lampBreak = clip("lampBreak");
            line = &s.createObject("Message").addComponent<engine::Text>();
            line->setEnabled(false);
            dialog->text = *line;
            auto& aims = s.createObject("Objective");
            objective = &aims.addComponent<engine::Text>();
            aims.addComponent<game::AimsText>();
            button = &s.createObject("ActionButton");
            button->addComponent<engine::Button>();
            joysticks = &s.createObject("Joysticks");
            props(s);
        });
        f.frames(1);
    }

    void press() { button->getComponent<engine::Button>()->onClick.invoke(); }

    Queued queued() const {
        Queued out;
        for (const auto& m : dialog->messages) out.emplace_back(m.message, m.onScreenTime, m.showDelay);
        return out;
    }
    // The objective line once an objective set now has had its 5 s.
    std::string objectiveLater() {
        f.seconds(5.1);
        return objective->text;
    }
    const std::vector<std::string>& events() const { return f.analytics.events; }
    bool exists(const char* name) const { return f.engine->scene().find(name, true) != nullptr; }
    bool hidden(const engine::GameObject& o) const { return o.transform().localScale() == engine::Vec3(0, 0, 0); }
};

}  // namespace story_test
