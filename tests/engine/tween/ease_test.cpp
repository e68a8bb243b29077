/*
 * Checks the easing functions and their name lookup by comparing results with values worked out by
 * hand. One shared list of curves feeds both the endpoint test and the name round trip, while
 * tables of cases cover mid-curve values and spelling. No engine or scene is needed, because the
 * functions are called directly. The last test also captures the log, since falling back from an
 * unknown name has to leave a message.
 */
#include "engine/tween/ease.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/log_capture.hpp"

namespace {

using engine::Ease;

// Kept by hand: a curve left out of this list is skipped by the endpoint test and by the name
// round trip, with no failure to show it.
const std::vector<Ease> kAllEases = {
    Ease::Linear,    Ease::InQuad,    Ease::OutQuad,  Ease::InOutQuad,  Ease::InSine, Ease::OutSine,
    Ease::InOutSine, Ease::InCubic,   Ease::OutCubic, Ease::InOutCubic, Ease::InBack, Ease::OutBack,
    Ease::InOutBack, Ease::OutBounce, Ease::InExpo,   Ease::OutExpo,
};

// The ends are compared exactly, not within a tolerance, so a tween lands on its target value. A
// bare 2^(10t - 10) gives about 0.001 at t = 0, which would fail here.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(std::string(engine::easeName(e)));
        EXPECT_EQ(engine::evaluateEase(e, 0.0f), 0.0f);
        EXPECT_EQ(engine::evaluateEase(e, 1.0f), 1.0f);
        // Outside [0, 1] (and NaN) the curve holds at its ends.
        EXPECT_EQ(engine::evaluateEase(e, -0.5f), 0.0f);
        EXPECT_EQ(engine::evaluateEase(e, 1.5f), 1.0f);
        // NaN fails every ordered comparison, so a clamp written with < and > alone can let it
        // through. It has to come out as the start value.
        EXPECT_EQ(engine::evaluateEase(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

TEST(Easing, MidValuesFollowEachCurve) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // sin(45°), which is also cos(45°): the value the sine curves are built from at their half-way
    // angle.
    const float s = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InSine, 0.5f, 1.0f - s},
        {Ease::OutSine, 0.5f, s},
        {Ease::InOutSine, 0.25f, (1.0f - s) / 2.0f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        // The Back curves overshoot: below 0 early, above 1 late.
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
    };
    // InOutCubic at 0.25 is 4 * 0.25³ = 0.0625, and at 0.75 it mirrors that: 1 - 0.0625 = 0.9375.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::easeName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(engine::evaluateEase(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(EaseNames, ParseWithoutRegardToCase) {
    struct Case {
        const char* name;
        Ease ease;
    };
    const std::vector<Case> cases = {
        {"linear", Ease::Linear},         {"inOutSine", Ease::InOutSine}, {"outQuad", Ease::OutQuad},
        {"OUTQUAD", Ease::OutQuad},       {"InBack", Ease::InBack},       {"outbounce", Ease::OutBounce},
        {"InOutCubic", Ease::InOutCubic}, {"outExpo", Ease::OutExpo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT stops the test before the next line dereferences an empty optional.
        ASSERT_TRUE(engine::parseEase(c.name).has_value());
        EXPECT_EQ(*engine::parseEase(c.name), c.ease);
    }
    EXPECT_FALSE(engine::parseEase("wobble").has_value());
    EXPECT_FALSE(engine::parseEase("").has_value());
    EXPECT_FALSE(engine::parseEase("outQuadx").has_value());
}

TEST(EaseNames, EveryEaseReadsBackFromItsName) {
    for (Ease e : kAllEases) {
        const auto parsed = engine::parseEase(engine::easeName(e));
        ASSERT_TRUE(parsed.has_value()) << engine::easeName(e);
        EXPECT_EQ(*parsed, e) << engine::easeName(e);
    }
}

// The known name is looked up under the same capture, so the count of one also proves that a
// successful lookup logs nothing.
TEST(EaseNames, AnUnknownAuthoredNameFallsBackWithOneDebugLine) {
    testing_support::LogCapture log;
    const Ease e = engine::easeFromName("sproing", Ease::InSine);
    const Ease known = engine::easeFromName("outCubic");
    EXPECT_EQ(e, Ease::InSine);
    EXPECT_EQ(known, Ease::OutCubic);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("sproing"), std::string::npos);
}

}  // namespace
