// Captions for the sounds that carry meaning ("[Grisk screams behind]"): the
// audio system tells this component of every sound that starts, it keeps the
// ones it has a text for on screen for a few seconds, with where a sound in
// the world came from, while the player's captions setting shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/text.hpp"

namespace game {

class Captions : public engine::Component {
public:
    static constexpr size_t kMaxLines = 3;

    // Where the lines show, newest at the bottom.
    engine::Handle<engine::Text> label;
    // Whose ears the directions are told from; the main camera when unset.
    engine::Handle<engine::GameObject> listener;
    // Real seconds a line stays, so it also runs out under the pause.
    double seconds = 4;

    // The caption of a clip by its name ("grisk_scream": "Grisk screams"), or
    // none for a sound that says nothing (the player's own shots, ambience).
    static std::optional<std::string> textFor(const std::string& clipName);
    // "ahead", "behind", "on the left", "on the right" of a point as the
    // listener faces; none when it is where the listener stands.
    static std::optional<std::string> direction(const engine::Transform& listener, const engine::Vec3& point);

    // The lines on screen, oldest first.
    std::vector<std::string> lines() const;

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    struct Line {
        std::string text;
        double until;
    };
    void heard(const engine::AudioSource& source);
    engine::Transform* listenerTransform() const;
    void show();

    std::vector<Line> lines_;
    uint64_t observer_ = 0;
};

}  // namespace game
