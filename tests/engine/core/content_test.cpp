/*
 * Checks how content files are found, named, read and listed, against a fresh temporary directory
 * that stands as the content root for each test. Tests first write the files they need, then call
 * the static functions of Content, which take names relative to that root. Reading reports a
 * status and a problem text, and judging the bytes is left to whoever parses them.
 */
#include "engine/core/content.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/nav/baked_nav_mesh.hpp"
#include "tests/support/content_root.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Content;

class ContentTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir.path / name).parent_path());
        std::ofstream(dir.path / name, std::ios::binary) << bytes;
    }
    // Declared before content, which is built from its path and so is also destroyed first.
    testing_support::TempDir dir;
    testing_support::ContentRoot content{dir.path};
};

TEST_F(ContentTest, ReadsAFileByItsNameInTheRoot) {
    // The explicit length of 7 keeps the zero byte and the brace after it; without it the string
    // would end at the colon.
    write("levels/room.json", std::string("{\"a\":\0}", 7));
    const Content::File f = Content::read("levels/room.json");
    ASSERT_EQ(f.status, Content::Status::Read) << f.problem;
    EXPECT_EQ(f.bytes, std::string("{\"a\":\0}", 7));
}

TEST_F(ContentTest, AMissingFileIsMissingAndSaysWhich) {
    const Content::File f = Content::read("levels/gone.json");
    EXPECT_EQ(f.status, Content::Status::Missing);
    EXPECT_TRUE(f.bytes.empty());
    EXPECT_NE(f.problem.find("levels/gone.json"), std::string::npos) << f.problem;
}

TEST_F(ContentTest, ANameThatLeavesTheRootIsRefusedWithoutALook) {
    // A file beside the root that each of these would reach if it were followed.
    write("../outside.txt", "secret");
    // The later names need not leave the root: an empty part, a dot part, a backslash or a
    // trailing slash is enough for Refused, as distinct from Missing.
    for (const char* name : {"../outside.txt", "levels/../../outside.txt", "/etc/passwd", "", "a//b", "./a",
                             "a/.", "a\\..\\b", "levels/"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Content::validName(name));
        const Content::File f = Content::read(name);
        EXPECT_EQ(f.status, Content::Status::Refused);
        EXPECT_TRUE(f.bytes.empty());
    }
    EXPECT_TRUE(Content::validName("levels/story.json"));
    // This file lies beside the temporary directory, not inside it, so it is removed by hand.
    fs::remove(dir.path / "../outside.txt");
}

TEST_F(ContentTest, ADamagedFileIsReadAndItsReaderRefusesIt) {
    write("navmesh/room.bin", "GRNM but nothing after");
    testing_support::LogCapture log;
    EXPECT_EQ(Content::read("navmesh/room.bin").status, Content::Status::Read);
    EXPECT_FALSE(engine::BakedNavMesh::read("navmesh/room.bin").has_value());
    EXPECT_TRUE(log.contains("navmesh: navmesh/room.bin")) << log.text();
}

TEST_F(ContentTest, AFolderIsListedFromTheManifestNotTheDisk) {
    write("weapons/uzi.json", "{}");
    write("weapons/on_disk_only.json", "{}");
    // Only two lines qualify: pistol.json counts though it was never written, while notes.txt has
    // another extension, old/ak.json sits a folder deeper, and the last two are outside weapons.
    write(Content::kManifest, "weapons/pistol.json\nweapons/uzi.json\nweapons/notes.txt\nweapons/old/ak.json\n"
                              "../escape.json\nlevels/story.json\n");
    EXPECT_EQ(Content::list("weapons", ".json"), (std::vector<std::string>{"weapons/pistol.json", "weapons/uzi.json"}));
    EXPECT_TRUE(Content::list("sounds", ".wav").empty());
}

TEST_F(ContentTest, TheRootIsFoundBesideTheProgramInABuildTreeAndAnInstalledPrefix) {
    // An empty manifest is enough to mark a content root.
    write("build/content/MANIFEST", "");
    write("prefix/share/grisk/content/MANIFEST", "");
    fs::create_directories(dir.path / "build/app");
    fs::create_directories(dir.path / "prefix/bin");
    EXPECT_EQ(Content::find(dir.path / "build/app"), (dir.path / "build/content").lexically_normal());
    EXPECT_EQ(Content::find(dir.path / "prefix/bin"), (dir.path / "prefix/share/grisk/content").lexically_normal());
    EXPECT_TRUE(Content::find(dir.path / "elsewhere").empty());
}

}  // namespace
