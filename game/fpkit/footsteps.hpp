// Footsteps that sound while their walker walks: the looping steps of the
// audio source on the same object play while the object moves faster than a
// stroll's start and stop when it stands (or falls dead on the spot), sped up
// or slowed with its pace. Of many walkers, only the kHeardWalkers nearest
// the listener are heard (ranked each frame, heard from the next).
#pragma once

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace game {

class Footsteps : public engine::Component {
public:
    static constexpr size_t kHeardWalkers = 8;
    // Metres a second below which the walker counts as standing.
    float minSpeed = 0.3f;
    // The pace the clip was made for; faster walking plays it faster.
    float walkSpeed = 2.5f;

    void start() override;
    void update() override;

private:
    engine::Handle<engine::AudioSource> source_;
    engine::Vec3 last_{0, 0, 0};
    float speed_ = 0;
};

}  // namespace game
