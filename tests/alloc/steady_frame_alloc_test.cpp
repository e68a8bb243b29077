// A steady frame of the shooter allocates nothing: this program replaces the
// global operator new to count, which is why it is a binary of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>

#include "app/sim_driver.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"
#include "game/shooter/weapon_reload_manager.hpp"
#include "scenes/game.hpp"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
#else
constexpr bool kUnderAsan = false;
#endif

// Off until the frame's remaining allocations (about 40 a frame at wave 30) are gone.
TEST(SteadyFrame, DISABLED_TheShooterAtWave30AllocatesNothingOver600Frames) {
    if (kUnderAsan) GTEST_SKIP() << "AddressSanitizer replaces operator new, so allocations cannot be counted here";
    const auto dir = std::filesystem::temp_directory_path() / "grisk-alloc-test";
    std::filesystem::remove_all(dir);
    std::ostringstream out, err;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        std::istringstream setup("set-pref pref_current_weapon int 4\nload 3\n");
        sim.run(setup, err);
        game::GriskSpawner::get()->currentWave = 30;
        std::istringstream spawn("wait 6.1\ndown FireButton\n");
        sim.run(spawn, err);
        // Frames, not survival: the player lives and never runs out.
        game::ShooterPlayer::get()->healthCount = 1'000'000'000;
        game::Weapon::get()->weaponReloadManager->allBulletsCount = 1'000'000;
        // Warm-up: the Grisks reach the player and every buffer finds its size.
        sim.runFrames(600);
        g_allocations = 0;
        g_counting = true;
        sim.runFrames(600);
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0) << "allocations in 600 steady frames";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
