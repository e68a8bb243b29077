// The server's bounds on what a device may claim against the game's own
// content: a weapon made faster must not get honest players refused.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "server/validation.hpp"

namespace {

// The shooter scene's pellet holder fires seven pellets for a weapon of the
// Heavy type (2); other weapons fire one bullet.
constexpr int kPelletsOfHeavy = 7;
constexpr int kWeakestGrisk = 100;  // health in wave 1
constexpr double kWaveBreakSeconds = 15;

TEST(PlayBounds, LeaveTwiceTheFastestWeaponsKillsAndTheWaveBreak) {
    double fastest = 0;
    int weapons = 0;
    for (const auto& file : std::filesystem::directory_iterator(GRISK_WEAPONS_DIR)) {
        std::ifstream in(file.path());
        const auto w = nlohmann::json::parse(in);
        // A bullet strikes one Grisk and deals at most 1.5 times the damage.
        const int most = static_cast<int>(std::floor(1.5 * w["damage"].get<double>()));
        const int bulletsPerKill = (kWeakestGrisk + most - 1) / most;
        const int pellets = w["type"].get<int>() == 2 ? kPelletsOfHeavy : 1;
        const double killsPerSecond = pellets / (w["fireRate"].get<double>() * bulletsPerKill);
        fastest = std::max(fastest, killsPerSecond);
        ++weapons;
    }
    ASSERT_GE(weapons, 5);
    const server::PlayBounds bounds;
    EXPECT_GE(bounds.killsPerSecond, 2 * fastest);
    EXPECT_LE(bounds.secondsPerWave, kWaveBreakSeconds);
}

}  // namespace
