// Which leaderboard store the game host gives the game: the server when it
// is given one, else the embedded store in the data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_host.hpp"
#include "platform/cloud_documents.hpp"
#include "platform/services.hpp"
#include "tests/platform/fake_leaderboard_server.hpp"
#include "tests/platform/test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::testing_support::FakeLeaderboardServer;
using platform::testing_support::ScratchDir;

// Sends one update through the host's services and closes the host at once,
// the way a program exits right after a shooter game ends.
std::string updateThenExit(const std::filesystem::path& dataDir, const std::string& cloudUrl) {
    app::GameHostOptions o;
    o.dataDir = dataDir;
    o.houseAds = false;
    o.cloudUrl = cloudUrl;
    app::GameHost host(std::move(o));
    const platform::Services* services = host.engine().service<platform::Services>();
    EXPECT_NE(services, nullptr);
    if (!services || !services->cloudDocuments) return "";
    services->cloudDocuments->update("users", services->deviceId, {{"score", int64_t{42}}}, {});
    return services->deviceId;
}

TEST(GameHostCloud, WithAServerTheUpdateGoesThereAndArrivesBeforeTheProgramEnds) {
    testing_support::LogCapture log;
    ScratchDir dir;
    FakeLeaderboardServer server;
    ASSERT_TRUE(server.running());
    const std::string device = updateThenExit(dir.path(), server.url());
    EXPECT_EQ(server.document(device), (nlohmann::json{{"score", 42}})) << log.text();
    EXPECT_FALSE(std::filesystem::exists(dir / "cloud.db"));
}

TEST(GameHostCloud, WithoutAServerTheDocumentsStayInTheDataDirectory) {
    testing_support::LogCapture log;
    ScratchDir dir;
    FakeLeaderboardServer server;
    (void)updateThenExit(dir.path(), "");
    EXPECT_TRUE(std::filesystem::exists(dir / "cloud.db"));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "cloud_token"));
}

}  // namespace
