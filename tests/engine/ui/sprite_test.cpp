/*
 * Tests loading a folder of PNG files as sprites, with names, sizes and order. Each test writes
 * its files into a temporary content root and lists them in the manifest, then loads the folder
 * and checks the sprites and the log. The good files hold a header and no real image data, so the
 * sizes must come from the header alone.
 */
#include "engine/ui/sprite.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/content_root.hpp"

namespace uitest {
namespace {

namespace fs = std::filesystem;

// Most significant byte first, as PNG stores its numbers: 640 is 0x280 and gives the bytes 00 00
// 02 80.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The start of a PNG: signature and IHDR chunk, then some stand-in bytes.
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // 13 is the length of the IHDR data: four bytes each for width and height, and the five bytes
    // added next.
    s += be32(13) + "IHDR" + be32(w) + be32(h);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    s += std::string("\x08\x06\x00\x00\x00", 5) + be32(0) + std::string(40, '\0');
    return s;
}

class SpriteFolderTest : public ::testing::Test {
protected:
    SpriteFolderTest()
        : dir(fs::temp_directory_path() /
              ("grisk_sprites_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        // Clears what an interrupted run may have left under the same test name.
        fs::remove_all(dir);
        fs::create_directories(dir / "pics");
    }
    ~SpriteFolderTest() override { fs::remove_all(dir); }

    // A file of the folder "pics", listed in the content's manifest as the build lists it.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / "pics" / name, std::ios::binary) << bytes;
        list(name);
    }
    // Append mode lets each call add its line to those already there.
    void list(const std::string& name) { std::ofstream(dir / "MANIFEST", std::ios::app) << "pics/" << name << "\n"; }

    // Must stay declared before content, which is initialised from it.
    fs::path dir;
    testing_support::ContentRoot content{dir};
    LogCapture log;
};

TEST_F(SpriteFolderTest, LoadsEveryPngSortedByNameWithItsSize) {
    write("us.png", pngHeader(16, 11));
    write("de.png", pngHeader(640, 480));
    write("ZZ.PNG", pngHeader(1, 2));  // upper-case names sort first
    // Listed in the manifest as well, yet passed over without a log line, as the last check shows.
    write("notes.txt", "not a picture");
    const auto sprites = engine::loadSpritesFromFolder("pics");
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0]->name, "ZZ");
    EXPECT_EQ(sprites[1]->name, "de");
    EXPECT_EQ(sprites[1]->width, 640);
    EXPECT_EQ(sprites[1]->height, 480);
    EXPECT_EQ(sprites[1]->file, "pics/de.png");
    EXPECT_EQ(sprites[2]->name, "us");
    EXPECT_EQ(sprites[2]->width, 16);
    EXPECT_EQ(sprites[2]->height, 11);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SpriteFolderTest, UnreadableFilesAreSkippedWithALineEach) {
    write("good.png", pngHeader(4, 4));
    write("text.png", "just text pretending");
    // Twelve bytes hold the signature and the chunk length, and end just before the IHDR name.
    write("cut.png", pngHeader(4, 4).substr(0, 12));
    write("zero.png", pngHeader(0, 4));
    // A directory with a picture's name; write() makes only files, so this one is listed by hand.
    fs::create_directory(dir / "pics" / "folder.png");
    list("folder.png");
    const auto sprites = engine::loadSpritesFromFolder("pics");
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->name, "good");
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST_F(SpriteFolderTest, AMissingFolderGivesNoSprites) {
    EXPECT_TRUE(engine::loadSpritesFromFolder("absent").empty());
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace uitest
