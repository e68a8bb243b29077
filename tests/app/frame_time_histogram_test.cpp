#include "app/frame_time_histogram.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FrameTimeHistogram, QuantilesWithinABinAndTheExactMaximumInFixedSpace) {
    app::FrameTimeHistogram h;
    EXPECT_EQ(h.quantileSeconds(0.5), 0);
    // 1 ms to 100 ms in 1 ms steps: the median is 50 ms, the p99 99 ms.
    for (int ms = 100; ms >= 1; --ms) h.add(ms / 1000.0);
    EXPECT_EQ(h.frames(), 100u);
    EXPECT_NEAR(h.quantileSeconds(0.5), 0.050, 0.050 * 0.01);
    EXPECT_NEAR(h.quantileSeconds(0.99), 0.099, 0.099 * 0.01);
    EXPECT_EQ(h.maxSeconds(), 0.100);
    EXPECT_LE(h.quantileSeconds(1.0), h.maxSeconds());

    // Times past either end and nonsense land in the end bins, never outside.
    h.add(0);
    h.add(-1);
    h.add(1e9);
    EXPECT_EQ(h.frames(), 103u);
    EXPECT_EQ(h.maxSeconds(), 1e9);

    h.clear();
    EXPECT_EQ(h.frames(), 0u);
    EXPECT_EQ(h.maxSeconds(), 0);
}

}  // namespace
