/*
 * Tests the choice of graphics quality: a starting level from the GPU's name, the settings behind
 * each level, and the automatic step down when frames take too long. The first two are plain
 * look-ups. AutoQuality keeps state between frames, so the steps of its test build on one another
 * and their order matters.
 */
#include "engine/render/quality.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Quality;

TEST(Quality, TheGpusNameGivesTheStartingLevel) {
    struct Case {
        const char* renderer;
        Quality expected;
    };
    // Model numbers do not form one scale: Mali-G310 is medium although the smaller Mali-G78 is
    // high, so two- and three-digit G numbers need separate limits. An empty name falls in the
    // middle, at medium.
    for (const Case& c : {
             Case{"llvmpipe (LLVM 15.0.6, 256 bits)", Quality::Low},
             Case{"softpipe", Quality::Low},
             Case{"Google SwiftShader", Quality::Low},
             Case{"Adreno (TM) 306", Quality::Low},
             Case{"Adreno (TM) 506", Quality::Medium},
             Case{"Adreno (TM) 640", Quality::High},
             Case{"Adreno (TM) 740", Quality::High},
             Case{"Mali-400 MP", Quality::Low},
             Case{"Mali-T830", Quality::Low},
             Case{"Mali-G52", Quality::Medium},
             Case{"Mali-G78 MC14", Quality::High},
             Case{"Mali-G310", Quality::Medium},
             Case{"Mali-G710 MC10", Quality::High},
             Case{"PowerVR SGX 544MP", Quality::Low},
             Case{"PowerVR Rogue GE8320", Quality::Medium},
             Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Quality::High},
             Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", Quality::High},
             Case{"", Quality::Medium},
             // A name with no number where one is expected is not read as zero.
             Case{"Adreno", Quality::High},
         }) {
        EXPECT_EQ(engine::qualityForRenderer(c.renderer), c.expected) << c.renderer;
    }
}

TEST(Quality, EachLevelAffordsNoMoreThanTheOneAboveIt) {
    const auto low = engine::qualityLevel(Quality::Low), medium = engine::qualityLevel(Quality::Medium),
               high = engine::qualityLevel(Quality::High);
    EXPECT_EQ(low.shadowMapSize, 0) << "low draws no shadows";
    EXPECT_FALSE(low.postEffects);
    // Resolution must rise from low to medium and shadow size from medium to high; medium's
    // resolution is not compared with high's.
    EXPECT_LT(low.resolutionScale, medium.resolutionScale);
    EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
    EXPECT_TRUE(medium.postEffects);
    EXPECT_EQ(high.resolutionScale, 1.0f);
}

TEST(Quality, AutoStepsDownWhileFramesRunOverTheirBudgetAndNeverBackUp) {
    engine::AutoQuality q(Quality::High);
    // Feeds equal frames at a target of 60 a second and counts the level changes reported. It
    // works on the same `q` throughout, so each call carries on from the last.
    auto run = [&](double ms, int frames) {
        int changes = 0;
        for (int i = 0; i < frames; ++i) changes += q.frame(ms, 60) ? 1 : 0;
        return changes;
    };
    // 16 ms frames meet 60 a second; an odd long frame among them changes nothing.
    EXPECT_EQ(run(16, engine::AutoQuality::kWindow * 3), 0);
    // The results of these ten frames are not counted here; the level check below would show a
    // step they caused.
    for (int i = 0; i < 10; ++i) q.frame(200, 60);
    EXPECT_EQ(run(16, engine::AutoQuality::kWindow * 2), 0);
    EXPECT_EQ(q.level(), Quality::High);
    // 30 ms frames do not.
    EXPECT_EQ(run(30, engine::AutoQuality::kWindow), 1);
    // The budget is 1000 / 60, about 16.7 ms, and one full window over it is enough for a step.
    EXPECT_EQ(q.level(), Quality::Medium);
    // Three more windows bring one change, not three, because low is the bottom level.
    EXPECT_EQ(run(30, engine::AutoQuality::kWindow * 3), 1);
    EXPECT_EQ(q.level(), Quality::Low);
    // Frames of 5 ms are far under budget, yet the level stays down; going back up could make it
    // swing to and fro.
    EXPECT_EQ(run(5, engine::AutoQuality::kWindow * 3), 0);
    EXPECT_EQ(q.level(), Quality::Low);
    // At a cap of 30 a second, 30 ms is in budget; times that are no numbers are left out.
    engine::AutoQuality thirty(Quality::High);
    // The budget is now 1000 / 30, about 33.3 ms.
    for (int i = 0; i < engine::AutoQuality::kWindow * 2; ++i) EXPECT_FALSE(thirty.frame(30, 30));
    // Comparisons with NaN are false and a sum containing it stays NaN, so one such time could
    // spoil an average.
    for (int i = 0; i < engine::AutoQuality::kWindow * 2; ++i) EXPECT_FALSE(thirty.frame(NAN, 30));
    EXPECT_EQ(thirty.level(), Quality::High);
}

}  // namespace
