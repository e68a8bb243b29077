/*
 * Builds the story's cut-scenes as clips of timed keys, which move named child objects, and timed
 * events, which call handlers by name. Clips with fixed content are made on the first call and
 * shared by every later one, while the run is made anew for each distance and duration. Key paths
 * start at the object that carries the Animator, so renaming or moving a child there breaks the
 * motion.
 */
#include "scenes/story_cutscenes.hpp"

namespace scenes::story_clips {

using Clip = engine::AnimationClip;
using Property = engine::AnimationClip::Property;

std::shared_ptr<const engine::AnimationClip> intro() {
    static const auto clip = [] {
        auto c = Clip::create("intro", kIntroLength);
        // The phone rises from below the view, is held while it rings, and is
        // put away before play begins.
        const engine::Vec3 down{0.12f, -0.55f, 0.4f}, held{0.1f, -0.18f, 0.42f};
        c->addKey("Phone", Property::Position, 0.0f, down);
        // Equal keys at 0.8 and 9.8 keep the phone still between them; the rotation keys use the
        // same times so both move together.
        c->addKey("Phone", Property::Position, 0.8f, held);
        c->addKey("Phone", Property::Position, 9.8f, held);
        c->addKey("Phone", Property::Position, 10.6f, down);
        c->addKey("Phone", Property::Rotation, 0.0f, {-70, 0, 0});
        c->addKey("Phone", Property::Rotation, 0.8f, {-55, -8, 0});
        c->addKey("Phone", Property::Rotation, 9.8f, {-55, -8, 0});
        c->addKey("Phone", Property::Rotation, 10.6f, {-80, 0, 0});
        c->addEvent(1.2f, "soundNotification");
        c->addEvent(1.3f, kPhoneScreen2);
        c->addEvent(3.4f, "soundNotification");
        c->addEvent(3.5f, kPhoneScreen3);
        c->addEvent(5.5f, "tvGlitch");
        c->addEvent(5.6f, "soundTvGlitch");
        c->addEvent(8.2f, "lampBreak");
        // Fires at 11.0, after the phone has gone down at 10.6.
        c->addEvent(kIntroLength, "onIntroFinished");
        return c;
    }();
    return clip;
}

std::shared_ptr<const engine::AnimationClip> electricScreamer() {
    static const auto clip = [] {
        auto c = Clip::create("electric_screamer", 2.0f);
        // Eleven keys from 0 to 1.0 seconds swing between -7 and 7 degrees, so the last key falls
        // halfway through the clip.
        for (int i = 0; i <= 10; ++i)
            c->addKey("Grisk/Model", Property::Rotation, i * 0.1f, {0, 0, i % 2 ? 7.0f : -7.0f});
        c->addEvent(0.6f, "turnLever");
        return c;
    }();
    return clip;
}

std::shared_ptr<const engine::AnimationClip> safeScreamer() {
    static const auto clip = [] {
        auto c = Clip::create("safe_screamer", kSafeScreamerLength);
        c->addEvent(0.3f, "setOpenSafe");
        c->addEvent(1.6f, "setHasPistol");
        // A run of 1.6 seconds begun here ends at 4.2, just before the shot at 4.3; a longer run
        // needs the later events moved too.
        c->addEvent(2.6f, "startGriskAnim");
        c->addEvent(4.3f, "shotSound");
        c->addEvent(4.5f, "startDeath");
        return c;
    }();
    return clip;
}

std::shared_ptr<const engine::AnimationClip> endAnimation() {
    static const auto clip = [] {
        auto c = Clip::create("end_animation", kEndAnimationLength);
        // The hands come up, hold the phone a moment and go down again.
        c->addKey("Camera/Hands", Property::Position, 0.0f, {0, -0.6f, 0.4f});
        c->addKey("Camera/Hands", Property::Position, 0.8f, {0, -0.25f, 0.45f});
        c->addKey("Camera/Hands", Property::Position, 3.2f, {0, -0.25f, 0.45f});
        // Returns to the pose of the first key, which is also where the hands are placed when the
        // player is built.
        c->addKey("Camera/Hands", Property::Position, 3.9f, {0, -0.6f, 0.4f});
        c->addEvent(1.0f, "soundNotification");
        c->addEvent(kEndAnimationLength, "endAnim");
        return c;
    }();
    return clip;
}

std::shared_ptr<const engine::AnimationClip> finalScene() {
    static const auto clip = [] {
        auto c = Clip::create("final_scene", 4.0f);
        c->addEvent(1.0f, "griskRun");
        // Leaves 1.2 seconds after griskRun, the length of the run the last scene's Grisk is
        // given.
        c->addEvent(2.2f, "showBlackScreen");
        return c;
    }();
    return clip;
}

std::shared_ptr<const engine::AnimationClip> griskIdle() {
    static const auto clip = [] {
        auto c = Clip::create("grisk_idle", 2.4f, true);
        c->addKey("Model", Property::Rotation, 0.0f, {0, 0, -2});
        c->addKey("Model", Property::Rotation, 1.2f, {2, 0, 2});
        // Repeats the first key, so the sway starts over without a jump.
        c->addKey("Model", Property::Rotation, 2.4f, {0, 0, -2});
        return c;
    }();
    return clip;
}

std::shared_ptr<const engine::AnimationClip> griskRun(float distance, float seconds) {
    auto c = Clip::create("grisk_run", seconds);
    c->addKey("Model", Property::Position, 0.0f, {0, 0, 0});
    c->addKey("Model", Property::Position, seconds, {0, 0, distance});
    // Lurching from side to side on the way.
    const int strides = static_cast<int>(seconds / 0.2f);
    // For 1.6 seconds there are 8 strides and 9 keys, the last at 1.6; for 1.5 the division is cut
    // to 7 and the last lurch key is at 1.4.
    for (int i = 0; i <= strides; ++i)
        c->addKey("Model", Property::Rotation, i * 0.2f, {8, 0, i % 2 ? 9.0f : -9.0f});
    return c;
}

}  // namespace scenes::story_clips
