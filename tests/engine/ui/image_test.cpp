/*
 * Checks that a fill amount starts at 1 and is clamped to 0..1, and that NaN leaves it reading 1
 * and logs one line.
 */
#include "engine/ui/image.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

class ImageTest : public UiTest {};

TEST_F(ImageTest, FillAmountStaysBetweenEmptyAndFull) {
    Handle<engine::Image> ring;
    load([&](Scene& s) {
        auto& img = *makeImageBox(s, makeCanvas(s), "Reload", {0, 0, 64, 64}).getComponent<engine::Image>();
        img.type = engine::Image::Type::Filled;
        ring = img;
    });
    EXPECT_FLOAT_EQ(ring->fillAmount(), 1);
    struct Case {
        float set, expected;
    };
    for (const Case c : {Case{0.3f, 0.3f}, Case{-1, 0}, Case{2, 1}, Case{std::numeric_limits<float>::infinity(), 1}}) {
        ring->setFillAmount(c.set);
        EXPECT_FLOAT_EQ(ring->fillAmount(), c.expected) << c.set;
    }
    // Clamping is silent, even for infinity. This check has to come before the NaN step, which
    // adds the one line counted below.
    EXPECT_TRUE(log().lines.empty());
    ring->setFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(ring->fillAmount(), 1);
    EXPECT_EQ(log().lines.size(), 1u);
}

}  // namespace
}  // namespace uitest
