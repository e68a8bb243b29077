/*
 * Checks which animators the animation system lists and moves, in what order, and how the list
 * follows changes to the scene. Each test builds a scene of animators that share one sliding clip,
 * runs frames or seconds, then compares three things: the system's count, how far an object slid
 * along x, and the order in which the beats were recorded. Where system() is called relative to
 * the scene matters, since that call is what installs the system.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animation_system.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::GameObject;
using engine::Handle;
using testing_support::EngineFixture;

// Slides its object 1 unit along x per second, looping each second, with a
// "beat" event just after the start of each pass.
std::shared_ptr<AnimationClip> slide() {
    auto c = AnimationClip::create("slide", 1, true);
    c->addKey("", AnimationClip::Property::Position, 0, {0, 0, 0});
    c->addKey("", AnimationClip::Property::Position, 1, {1, 0, 0});
    c->addEvent(0.01f, "beat");
    return c;
}

// A scene of animators named by the test, each recording its beats.
class AnimationSystemTest : public ::testing::Test {
protected:
    // The animators share the clip but each keeps its own place in it. The handler holds a copy of
    // the name, because it runs long after this call has returned.
    Animator& animated(engine::Scene& s, const std::string& name) {
        GameObject& o = s.createObject(name);
        auto& a = o.addComponent<Animator>();
        a.addState("slide", clip);
        a.addEventHandler("beat", [this, name] { beats.push_back(name); });
        return a;
    }
    // Serves both to install the system and, called again, to reach it for its count, so a
    // repeated call must not lose the animators already listed.
    engine::AnimationSystem& system() { return engine::AnimationSystem::install(*f.engine); }
    // The result of the search is used unchecked, so the name has to be in the current scene.
    // Tests ask for inactive objects here as well.
    float x(const std::string& name) { return f.current().find(name, true)->transform().localPosition().x; }

    testing_support::LogCapture log;
    std::shared_ptr<AnimationClip> clip = slide();
    std::vector<std::string> beats;
    // Declared last so that it is destroyed first: the handlers in its scene point back at this
    // fixture, and the log, clip and beats they use must outlive the engine.
    EngineFixture f;
};

TEST_F(AnimationSystemTest, OnlyEnabledAnimatorsOfActiveObjectsAreListedAndMoved) {
    system();
    Handle<Animator> disabled;
    Handle<GameObject> inactive;
    f.scene(0, [&](engine::Scene& s) {
        animated(s, "on");
        disabled = animated(s, "disabled");
        disabled->setEnabled(false);
        inactive = animated(s, "inactive").gameObject();
        inactive->setActive(false);
        s.createObject("plain");
    });
    // Only "on" counts: one animator is disabled, one sits on an inactive object, and "plain" has
    // none.
    EXPECT_EQ(system().animatorCount(), 1u);
    f.seconds(0.5);
    // Half a second at 1 unit per second is about 0.5; the lower bound leaves room for the first
    // frames.
    EXPECT_GT(x("on"), 0.3f);
    EXPECT_EQ(x("disabled"), 0);
    EXPECT_EQ(x("inactive"), 0);

    disabled->setEnabled(true);
    inactive->setActive(true);
    // The count is right at once, with no frame run since the two were switched on.
    EXPECT_EQ(system().animatorCount(), 3u);
    f.seconds(0.5);
    EXPECT_GT(x("disabled"), 0.3f);
    EXPECT_GT(x("inactive"), 0.3f);

    f.engine->destroy(*inactive);
    // The frame is needed because a destroyed object stays until the end of the frame.
    f.frames(1);
    EXPECT_EQ(system().animatorCount(), 2u);
}

TEST_F(AnimationSystemTest, AnimatorsMoveInTheOrderTheyWereMadeNotEnabled) {
    system();
    Handle<Animator> first;
    f.scene(0, [&](engine::Scene& s) {
        first = animated(s, "first");
        // Disabled while "second" is made, so "first" is enabled later but made earlier; a list
        // that merely appended on enabling would give the opposite order.
        first->setEnabled(false);
        animated(s, "second");
    });
    first->setEnabled(true);
    f.frames(2);
    EXPECT_EQ(beats, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AnimationSystemTest, HandlersMayChangeTheAnimatorsWhileTheyAreMoved) {
    system();
    Handle<Animator> later, destroyed, toggled;
    Handle<GameObject> made;
    f.scene(0, [&](engine::Scene& s) {
        Animator& first = animated(s, "first");
        later = animated(s, "later");
        destroyed = animated(s, "destroyed");
        toggled = animated(s, "toggled");
        // A second handler for the same event joins the one from animated() and does not replace
        // it, which is why "first" still shows up in the beats.
        first.addEventHandler("beat", [&] {
            if (made) return;  // the first pass only
            later->setEnabled(false);
            f.engine->destroy(destroyed->gameObject());
            toggled->setEnabled(false);
            toggled->setEnabled(true);
            made = animated(f.current(), "made").gameObject();
        });
    });
    f.frames(1);
    // Switched off before its turn: it does not move this frame. Destroyed:
    // it runs to the end of the frame, as every component does. Off and on
    // again: still in its place. Made in the walk: from the next frame.
    EXPECT_EQ(beats, (std::vector<std::string>{"first", "destroyed", "toggled"}));
    EXPECT_EQ(x("later"), 0);
    EXPECT_EQ(made->getComponent<Animator>()->stateTime(), 0);

    beats.clear();
    f.frames(2);
    // The older animators have had their beat and the next comes only after a full second, so two
    // frames bring just the one from "made".
    EXPECT_EQ(beats, (std::vector<std::string>{"made"}));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(x("later"), 0);
    // Left are "first", "toggled" and "made".
    EXPECT_EQ(system().animatorCount(), 3u);
}

TEST_F(AnimationSystemTest, ASystemInstalledAfterTheSceneFindsItsAnimators) {
    f.scene(0, [&](engine::Scene& s) {
        animated(s, "early");
        animated(s, "off").setEnabled(false);
    });
    f.seconds(0.25);
    EXPECT_EQ(x("early"), 0) << "no system, no animation";
    // This first call installs the system, which must pick up the enabled animator already in the
    // scene and pass over the disabled one.
    EXPECT_EQ(system().animatorCount(), 1u);
    f.seconds(0.25);
    EXPECT_GT(x("early"), 0.2f);
    EXPECT_EQ(x("off"), 0);
}

TEST_F(AnimationSystemTest, ASceneChangeEmptiesTheList) {
    system();
    f.scene(0, [&](engine::Scene& s) {
        for (const char* name : {"a", "b", "c"}) animated(s, name);
    });
    f.frames(1);
    f.scene(1, [&](engine::Scene& s) { animated(s, "next"); });
    // The three animators of scene 0 must be gone from the list as soon as scene 1 is loaded,
    // before another frame runs.
    EXPECT_EQ(system().animatorCount(), 1u);
    beats.clear();
    f.frames(2);
    EXPECT_EQ(beats, (std::vector<std::string>{"next"}));
}

}  // namespace
