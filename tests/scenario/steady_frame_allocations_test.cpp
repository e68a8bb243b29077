// A steady frame allocates nothing: the whole malloc family and operator new
// (Bullet's pool, SQLite and every library included) are counted over ten
// seconds of play, in the
// shooter at low and high waves with the Grisks around the player and the
// machine gun firing, in the story walking the house, and in survival with
// the Grisk shown and coming. The heap is left alone, so a phone's allocator
// never stalls a frame and a long game does not fragment it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/shooter/damage_effect.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"
#include "game/shooter/weapon_reload_manager.hpp"
#include "game/stalker/grisk.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "game/survival/survival_player.hpp"
#include "game/shell/services.hpp"
#include "platform/sqlite_cloud_documents.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/support/sim_run.hpp"

namespace {

constexpr int kCountedFrames = 600;

struct Allocations {
    uint64_t all = 0, sqlite = 0;
};

std::ostream& operator<<(std::ostream& out, const Allocations& a) {
    return out << a.all << " allocations (" << a.sqlite << " of them in SQLite)";
}

// Runs the counted frames, `between` before each frame but outside the count.
Allocations allocationsOver(testing_support::SimRun& sim, const std::function<void()>& between = {}) {
    // The driver prints a line per shot into the run's text, whose growth is
    // the harness's and not the game's: give it room up front.
    sim.out.str(std::string(1 << 20, ' '));
    sim.out.seekp(0);
    // The leaderboard's answers to the menu come back on the frame that drains
    // them, whenever the store's worker gets to them (late on a slow machine):
    // a one-off, not the steady frame, so it is let in before the count.
    if (auto* store = dynamic_cast<platform::SqliteCloudDocuments*>(game::services().cloudDocuments))
        store->waitUntilIdle();
    sim.driver->runFrames(2);
    Allocations a;
    for (int i = 0; i < kCountedFrames; ++i) {
        if (between) between();
        testing_support::AllocationCounter counter;
        sim.driver->runFrames(1);
        a.all += counter.count();
        a.sqlite += counter.sqliteCount();
    }
    return a;
}

class ShooterWave : public testing::TestWithParam<int> {};

TEST_P(ShooterWave, AllocatesNothingOnceWarm) {
    testing_support::TempDir dir;
    testing_support::SimRun sim(dir.path);
    ASSERT_EQ(sim.run("set-pref pref_current_weapon int 4\nload 3\n"), 0);
    game::GriskSpawner::get()->currentWave = GetParam();
    ASSERT_EQ(sim.run("wait 6.1\ndown FireButton\n"), 0);
    game::ShooterPlayer::get()->healthCount = 1'000'000'000;
    // Bites queue their flashes behind each other for the whole scene, and a
    // player who cannot die is bitten for ever, so that queue would grow
    // without end; without its canvas group the overlay shows no flash at all.
    auto* flash = game::DamageEffect::get();
    ASSERT_NE(flash, nullptr);
    auto* overlay = flash->gameObject().getComponent<engine::CanvasGroup>();
    ASSERT_NE(overlay, nullptr);
    engine::destroy(*overlay);
    game::Weapon::get()->weaponReloadManager->allBulletsCount = 1'000'000;
    // Long enough for the wave to reach the player and every pool to fill.
    sim.driver->runFrames(20 * 60);
    const Allocations a = allocationsOver(sim);
    // The settings each shot reads (vibration) come from the store's memory, not its SQLite.
    EXPECT_EQ(a.all, 0u) << a << " in " << kCountedFrames << " steady frames at wave " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(SteadyFrame, ShooterWave, testing::Values(1, 30, 100, 250),
                         [](const testing::TestParamInfo<int>& wave) { return "Wave" + std::to_string(wave.param); });

TEST(SteadyFrame, TheStoryWalkingTheHouseAllocatesNothing) {
    testing_support::TempDir dir;
    testing_support::SimRun sim(dir.path);
    // Past the intro, walking forward with the view turning a little each second.
    ASSERT_EQ(sim.run("load 1\nwait 12\njoystick 0.4 1\n"), 0);
    int frame = 0;
    const auto turn = [&] {
        if (++frame % 60 == 0) sim.run("drag LookArea 120 0\n");
    };
    for (int i = 0; i < 20 * 60; ++i) {
        turn();
        sim.driver->runFrames(1);
    }
    const Allocations a = allocationsOver(sim, turn);
    EXPECT_EQ(a.all, 0u) << a << " in " << kCountedFrames << " frames of walking";
}

TEST(SteadyFrame, SurvivalWithTheGriskShownAllocatesNothing) {
    testing_support::TempDir dir;
    testing_support::SimRun sim(dir.path);
    ASSERT_EQ(sim.run("load 2\nwait 9\n"), 0);
    auto* spawner = game::SurvivalGriskSpawner::get();
    ASSERT_NE(spawner, nullptr);
    game::Grisk* grisk = spawner->grisk.get();
    auto* player = game::SurvivalPlayer::get();
    ASSERT_NE(grisk, nullptr);
    ASSERT_NE(player, nullptr);
    player->canBeDead = false;  // the Grisk reaches the player and stays on him
    // Shown where it comes from, in front of the player, and looked at all
    // along, so its cycle keeps it shown while the player sees it.
    const engine::Vec3 at = player->transform().position();
    grisk->setVisible(true);
    grisk->transform().setPosition(at + player->transform().forward() * 12.0f);
    const auto watch = [&] {
        if (auto* look = game::PlayerCamController::get())
            look->lookAt(grisk->transform().position() + engine::Vec3(0, 1, 0));
    };
    for (int i = 0; i < 3 * 60; ++i) {
        watch();
        sim.driver->runFrames(1);
    }
    ASSERT_TRUE(grisk->griskEnabled);
    const Allocations a = allocationsOver(sim, watch);
    EXPECT_EQ(a.all, 0u) << a << " in " << kCountedFrames << " frames with the Grisk shown";
    EXPECT_TRUE(grisk->griskEnabled) << "the Grisk was hidden while the player watched it";
}

}  // namespace
