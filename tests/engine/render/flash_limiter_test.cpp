#include "engine/render/flash_limiter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/support/flash_count.hpp"

namespace {

using engine::FlashLimiter;
using Quarters = FlashLimiter::Quarters;
using testing_support::FlashCount;
using testing_support::LuminanceReading;

constexpr double kFrame = 1.0 / 60.0;

Quarters flat(float l) { return {l, l, l, l}; }

// Readings of the mean and of each quarter, frame by frame.
struct Readings {
    std::vector<LuminanceReading> mean;
    std::vector<std::vector<LuminanceReading>> quarters = std::vector<std::vector<LuminanceReading>>(4);
    float largestStep = 0;  // of a quarter, from one frame to the next

    void add(double t, const Quarters& q) {
        if (!mean.empty())
            for (size_t i = 0; i < 4; ++i) largestStep = std::max(largestStep, std::abs(q[i] - quarters[i].back().luminance));
        mean.push_back({t, FlashLimiter::mean(q)});
        for (size_t i = 0; i < 4; ++i) quarters[i].push_back({t, q[i]});
    }
    // The most flashes in a second, over the whole screen or any quarter of it.
    int mostFlashesInASecond() const {
        int most = FlashCount::mostInASecond(mean);
        for (const auto& q : quarters) most = std::max(most, FlashCount::mostInASecond(q));
        return most;
    }
};

// What a player sees of `picture(t)` at 60 frames a second for `seconds`.
Readings play(FlashLimiter& limiter, double seconds, const std::function<Quarters(double)>& picture) {
    Readings shown;
    for (int i = 0; i * kFrame < seconds; ++i) {
        limiter.weigh(picture(i * kFrame), kFrame);
        shown.add(i * kFrame, *limiter.shown());
    }
    return shown;
}

TEST(FlashLimiter, FlickersThatWouldBreakTheFlashLimitAreHeldUnderItOverTheScreenAndEachQuarter) {
    // Each picture flickers five times a second.
    struct Case {
        const char* what;
        std::function<Quarters(double)> picture;
    };
    auto phase = [](double t) { return static_cast<int>(t / 0.1) % 2 == 0; };
    const std::vector<Case> cases = {
        {"black and white", [&](double t) { return flat(phase(t) ? 0.0f : 1.0f); }},
        {"a dark room and a red flash", [&](double t) { return flat(phase(t) ? 0.02f : 0.15f); }},
        // The mean stays at a half: only the quarters see it.
        {"the halves swapping", [&](double t) { return phase(t) ? Quarters{1, 0, 1, 0} : Quarters{0, 1, 0, 1}; }},
        {"one quarter", [&](double t) { return Quarters{phase(t) ? 0.0f : 1.0f, 0.2f, 0.2f, 0.2f}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Readings raw;
        for (int i = 0; i * kFrame < 3; ++i) raw.add(i * kFrame, c.picture(i * kFrame));
        ASSERT_GT(raw.mostFlashesInASecond(), 3) << "shown as it is, the flicker breaks the limit";
        FlashLimiter limiter;
        const Readings shown = play(limiter, 3, c.picture);
        EXPECT_LE(shown.mostFlashesInASecond(), 1);
        EXPECT_LE(shown.largestStep, FlashLimiter::kMaxRate * kFrame + 1e-6f);
    }
}

TEST(FlashLimiter, ChangesBetweenBrightStatesAreNoFlashAndPassUntouched) {
    FlashLimiter limiter;
    const Readings shown =
        play(limiter, 1, [](double t) { return flat(static_cast<int>(t / 0.1) % 2 ? 0.85f : 1.0f); });
    EXPECT_NEAR(shown.largestStep, 0.15f, 1e-6f);
    // From bright down into the dark it is held again.
    EXPECT_LT(limiter.weigh(flat(0.5f), kFrame), 0.1f);
}

TEST(FlashLimiter, AHeldChangeArrivesInFullAtTheSafeRateAndThePictureThenShowsAsItIs) {
    FlashLimiter limiter;
    EXPECT_EQ(limiter.weigh(flat(0.6f), kFrame), 1.0f) << "the first frame shows as it is";
    // A black screen switched on and held: it fades in over two seconds and then is black.
    const Readings shown = play(limiter, 2.5, [](double) { return flat(0.0f); });
    EXPECT_NEAR(shown.mean[60].luminance, 0.6f - 0.3f * 61 * kFrame, 1e-4f);
    EXPECT_EQ(shown.mean.back().luminance, 0.0f);
    EXPECT_EQ(limiter.weigh(flat(0.0f), kFrame), 1.0f);
    // A small change, such as grain or a step in the view, is never held back.
    EXPECT_EQ(limiter.weigh(flat(0.004f), kFrame), 1.0f);
}

TEST(FlashLimiter, ALateFrameTakesNoLongerStepAndBadReadingsCountAsBlack) {
    FlashLimiter limiter;
    limiter.weigh(flat(1.0f), kFrame);
    // A hitch of two seconds lets through no more than a tenth of a second's change.
    EXPECT_NEAR(limiter.weigh(flat(0.0f), 2.0), FlashLimiter::kMaxRate * FlashLimiter::kLongestFrame, 1e-6);
    // No time passed: nothing may change.
    EXPECT_EQ(limiter.weigh(flat(0.0f), 0.0), 0.0f);
    EXPECT_EQ(limiter.weigh(flat(0.0f), -1.0), 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    limiter.weigh({nan, nan, nan, nan}, std::numeric_limits<double>::infinity());
    for (float q : *limiter.shown()) EXPECT_TRUE(std::isfinite(q));
    // After a reset the next frame shows as it is.
    limiter.reset();
    EXPECT_EQ(limiter.weigh(flat(0.0f), kFrame), 1.0f);
    EXPECT_EQ(FlashLimiter::mean(*limiter.shown()), 0.0f);
}

}  // namespace
