// A steady frame of the shooter allocates nothing: at wave 30 with the Grisks
// around the player and the machine gun firing, the heap is left alone, so a
// phone's allocator never stalls a frame and a long game does not fragment it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/shooter/damage_effect.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"
#include "game/shooter/weapon_reload_manager.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/support/sim_run.hpp"

namespace {

TEST(SteadyFrame, TheShooterAtWaveThirtyAllocatesNothingOnceWarm) {
    testing_support::TempDir dir;
    testing_support::SimRun sim(dir.path);
    ASSERT_EQ(sim.run("set-pref pref_current_weapon int 4\nload 3\n"), 0);
    game::GriskSpawner::get()->currentWave = 30;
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

    // The driver prints a line per shot into the run's text, whose growth is
    // the harness's and not the game's: give it room up front.
    sim.out.str(std::string(1 << 20, ' '));
    sim.out.seekp(0);

    uint64_t allocations = 0;
    {
        testing_support::AllocationCounter counter;
        sim.driver->runFrames(600);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u) << "allocations in 600 steady frames";
}

}  // namespace
