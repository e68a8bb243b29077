/*
 * Watches a lamp's intensity frame by frame while a LightFlicker on the same object changes it.
 * The fixture loads one lamp of intensity 2, the value the tests measure against, and watch()
 * records what each frame leaves in the light. The tests cover the range of the flicker, a paused
 * game, different seeds, removal of the component and an object with no light.
 */
#include "engine/render/light_flicker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/light.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

class LightFlickerTest : public render_test::RenderFixture {
protected:
    engine::Light* lamp = nullptr;
    engine::LightFlicker* flicker = nullptr;

    void SetUp() override {
        load([this](engine::Scene& s) {
            engine::GameObject& o = s.createObject("Lamp");
            lamp = &o.addComponent<engine::Light>();
            lamp->intensity = 2;
            flicker = &o.addComponent<engine::LightFlicker>();
        });
    }
    // The lamp's intensity over `n` frames.
    std::vector<float> watch(int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            frames(1);
            out.push_back(lamp->intensity);
        }
        return out;
    }
};

TEST_F(LightFlickerTest, TheLampWandersBelowItsIntensityAndNowAndThenDropsOut) {
    // Long enough, at ten seconds, for the rare drop-outs to show.
    const std::vector<float> seen = watch(600);
    const auto [lo, hi] = std::minmax_element(seen.begin(), seen.end());
    EXPECT_LE(*hi, 2.0f + 1e-5f) << "never brighter than made";
    // The peak must rise clear of 2 * (1 - amount), so a lamp stuck at a dimmed level fails.
    EXPECT_GT(*hi, 2.0f * (1 - flicker->amount) + 0.1f);
    // A drop-out counts as less than a tenth of the made intensity, here 0.2.
    EXPECT_LT(*lo, 2.0f * 0.1f) << "no drop-out in ten seconds";
    EXPECT_GE(*lo, 0.0f);
    // Restless: it changes from frame to frame most of the time.
    int changes = 0;
    for (size_t i = 1; i < seen.size(); ++i) changes += seen[i] != seen[i - 1] ? 1 : 0;
    EXPECT_GT(changes, 500);
}

TEST_F(LightFlickerTest, APausedGameHoldsTheLightAndSeedsFlickerOutOfStep) {
    watch(30);
    engine::Time::setTimeScale(0);
    const std::vector<float> paused = watch(30);
    // A set drops duplicates, so size 1 means that all 30 readings were equal.
    EXPECT_EQ(std::set<float>(paused.begin(), paused.end()).size(), 1u);
    // The time scale is static and not the scene's own, so it is put back after the pause.
    engine::Time::setTimeScale(1);

    engine::LightFlicker& other = current().createObject("Other").addComponent<engine::LightFlicker>();
    other.seed = 2;
    int differ = 0;
    // level() is asked directly for times from 0 to 4.95 seconds, so no frames need to run and
    // both flickers are compared at the same moments.
    for (int i = 0; i < 100; ++i) differ += std::abs(flicker->level(i * 0.05) - other.level(i * 0.05)) > 0.01f ? 1 : 0;
    EXPECT_GT(differ, 50);
}

TEST_F(LightFlickerTest, RemovingTheFlickerLeavesTheLampAsMadeAndALampWithoutALightIsReported) {
    watch(20);
    engine::destroy(*flicker);
    // The intensity is read after a further frame, once the removal has had time to take effect.
    frames(1);
    EXPECT_FLOAT_EQ(lamp->intensity, 2.0f);

    engine::GameObject& bare = current().createObject("Bare");
    bare.addComponent<engine::LightFlicker>();
    frames(2);
    // Comparing with 0 asks that the line begin with this text, not merely contain it.
    EXPECT_TRUE(std::any_of(debugLines.begin(), debugLines.end(),
                            [](const std::string& l) { return l.find("LightFlicker on Bare: no Light") == 0; }));
}

}  // namespace
