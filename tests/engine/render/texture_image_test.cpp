/*
 * Tests the path from a picture's name to its texture levels: resolving the name, reading the file
 * and building the mip chain. The mip tests work on small images made in memory, so their expected
 * bytes can be worked out by hand. The reading test uses bad files only, and expects a usable
 * placeholder and one log line for each.
 */
#include "engine/render/texture_image.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/content_root.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Appends four bytes per pixel, giving w * h * 4 in all. Alpha is opaque unless the caller passes
// another value.
engine::TextureImage solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    engine::TextureImage t;
    t.width = w;
    t.height = h;
    for (int i = 0; i < w * h; ++i) t.rgba.insert(t.rgba.end(), {r, g, b, a});
    return t;
}

TEST(TextureImage, TheMipChainHalvesEachSideDownToOnePixel) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> sizes;
    };
    // Sides halve rounding down and stop at 1: 5x3 goes to 2x1, and 8x2 keeps a height of 1 while
    // its width still shrinks. The full-size image counts as the first level.
    for (const Case& c : {Case{4, 4, {{4, 4}, {2, 2}, {1, 1}}}, Case{8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
                          Case{5, 3, {{5, 3}, {2, 1}, {1, 1}}}, Case{1, 1, {{1, 1}}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto chain = engine::mipChain(solid(c.w, c.h, 10, 20, 30), false);
        ASSERT_EQ(chain.size(), c.sizes.size());
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i].width, c.sizes[i].first);
            EXPECT_EQ(chain[i].height, c.sizes[i].second);
            EXPECT_TRUE(chain[i].valid());
            // A flat colour stays that colour at every level.
            EXPECT_EQ(chain[i].rgba[0], 10);
            EXPECT_EQ(chain[i].rgba[2], 30);
        }
    }
}

TEST(TextureImage, ColourLevelsAverageInLinearLightNormalMapsAsNumbers) {
    // A black and white checker.
    engine::TextureImage checker = solid(2, 2, 0, 0, 0);
    // Pixels 0 and 3 are one diagonal of the 2x2 image. They become white with alpha 0, while the
    // black ones keep alpha 255.
    for (int i : {0, 3}) {
        for (int c = 0; c < 3; ++c) checker.rgba[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)] = 255;
        checker.rgba[static_cast<size_t>(i) * 4 + 3] = 0;  // alpha is never sRGB
    }
    const auto srgb = engine::mipChain(checker, true);
    ASSERT_EQ(srgb.size(), 2u);
    // Half the light of white is sRGB 188, not 128: a far checker keeps its brightness.
    EXPECT_NEAR(srgb[1].rgba[0], 188, 1);
    // Alpha is averaged as a plain number even in an sRGB image: (0 + 255 + 255 + 0) / 4 = 127.5.
    EXPECT_NEAR(srgb[1].rgba[3], 128, 1);
    const auto plain = engine::mipChain(checker, false);
    EXPECT_NEAR(plain[1].rgba[0], 128, 1);
}

TEST(TextureImage, AFileThatIsNoPngGivesThePlaceholderAndSaysWhichFile) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    const auto garbage = dir.path / "wall.png";
    std::ofstream(garbage) << "\x89PNG\r\n but then nothing";
    const auto empty = dir.path / "empty.png";
    // Braces are needed here: with parentheses the line would declare a variable called empty
    // instead of creating the file.
    std::ofstream{empty};
    // The last entry is the folder itself, a path that exists but is not a file.
    for (const auto& file : {garbage, empty, dir.path / "missing.png", dir.path}) {
        SCOPED_TRACE(file.string());
        // A new capture for each file keeps the count of one line from including earlier files.
        testing_support::LogCapture log;
        const engine::TextureImage t = engine::readTexture(content.name(file));
        EXPECT_TRUE(t.placeholder);
        EXPECT_TRUE(t.valid());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(content.name(file)), std::string::npos) << log.lines[0];
    }
}

TEST(TextureImage, NamesResolveInTheFolderAndPathsStayPaths) {
    EXPECT_EQ(engine::texturePath("textures", "plaster"), "textures/plaster.png");
    EXPECT_EQ(engine::texturePath("textures", "posters/poster.png"), "posters/poster.png");
    // A slash alone makes it a path, so no extension is added; in the next case the extension
    // alone is enough.
    EXPECT_EQ(engine::texturePath("textures", "sub/plaster"), "sub/plaster");
    EXPECT_EQ(engine::texturePath("textures", "grass.png"), "grass.png");
}

}  // namespace
