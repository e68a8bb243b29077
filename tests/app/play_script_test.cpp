// scripts/play on a machine without a display: grisk steps aside and the
// headless game runs with only the options it knows (the data directory and
// the leaderboard server go on to it).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/sim_run.hpp"

namespace {

using testing_support::TempDir;

TEST(PlayScript, WithoutADisplayRunsTheHeadlessGameWithoutTheWindowsOptions) {
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    const std::filesystem::path bin = std::filesystem::path(GRISK_SIM_PATH).parent_path();
    ASSERT_TRUE(std::filesystem::exists(bin / "grisk")) << "the window program is built with the driver";
    TempDir data;
    // SDL and the X libraries keep what they allocate until exit; the leak check is not about them.
    const std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 "
        "GRISK_BIN_DIR='" +
        bin.string() + "' '" + (root / "scripts/play").string() + "' --fullscreen --data '" + data.path.string() +
        "' --cloud http://127.0.0.1:9 --scene 3 --after 2 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("scripts/play: the headless game has no window; left out: --fullscreen --scene --after\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("unknown option"), std::string::npos) << out;
    // The bot's game ran to its end, in the data directory given.
    EXPECT_NE(out.find(" text KillsText \"kills: "), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(data.path / "device_id"));
}

}  // namespace
