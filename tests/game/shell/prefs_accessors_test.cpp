/*
 * Checks the typed accessors for coins, weapons and the player's profile against the stored values
 * beneath them. Tests write through one side and read through the other, which pins down the key
 * names as well as the rules. Those rules cover defaults, saturation at the integer limits, and
 * stored values that are out of range or not recognised.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/shell/coins_manager.hpp"
#include "game/shell/user_prefs_manager.hpp"
#include "game/shell/weapons_prefs.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using namespace game;

struct PrefsAccessors : ::testing::Test {
    // gtest builds a new fixture for each test, so values stored by one do not reach the next.
    // Inside the tests, game means this member and not the namespace.
    testing_support::GameFixture game;
};

TEST_F(PrefsAccessors, FreshInstallReadsTheDefaults) {
    EXPECT_EQ(CoinsManager::GetCoins(), 0);
    EXPECT_EQ(WeaponsPrefs::GetCurrentWeaponIndex(), 0);
    EXPECT_EQ(UserPrefsManager::GetNickname(), "");
    EXPECT_EQ(UserPrefsManager::GetCountry(), -1);
    EXPECT_EQ(UserPrefsManager::GetScore(), 0);
    EXPECT_EQ(UserPrefsManager::GetMaxWave(), 0);
}

TEST_F(PrefsAccessors, CoinsAddAndRemoveAndSaturateAtTheLimits) {
    struct Case {
        int32_t stored;
        int32_t add;     // applied with AddCoins when >= 0, else RemoveCoins(-add)
        int32_t expect;
    };
    const Case cases[] = {
        {100, 30, 130},
        {130, -130, 0},
        {INT32_MAX - 5, 10, INT32_MAX},
        {INT32_MIN + 5, -10, INT32_MIN},
    };
    // The last two cases step over the limits: 2147483642 + 10 does not fit in 32 bits and must
    // stop at INT32_MAX, and the mirrored removal must stop at INT32_MIN.
    for (const Case& c : cases) {
        game.prefs.setInt("pref_coins", c.stored);
        if (c.add >= 0)
            CoinsManager::AddCoins(c.add);
        else
            CoinsManager::RemoveCoins(-c.add);
        EXPECT_EQ(CoinsManager::GetCoins(), c.expect) << c.stored << " " << c.add;
    }
    game.prefs.setInt("pref_coins", 0);
    // The amount cannot be negated in 32 bits, as 2147483648 is one more than INT32_MAX. The sum
    // from 0 therefore has to be formed in a wider type or checked, and ends at the limit.
    CoinsManager::RemoveCoins(INT32_MIN);  // removing the most negative amount must not overflow either
    EXPECT_EQ(CoinsManager::GetCoins(), INT32_MAX);
}

TEST_F(PrefsAccessors, GlockIsAlwaysOwnedOtherWeaponsOnlyWithAStoredOne) {
    WeaponInfo glock, uzi;
    glock.weaponName = "Glock";
    uzi.weaponName = "Uzi";
    // Even an explicit 0 does not take the Glock away.
    game.prefs.setInt("pref_has_weaponGlock", 0);
    EXPECT_TRUE(WeaponsPrefs::HasWeapon(glock));
    EXPECT_FALSE(WeaponsPrefs::HasWeapon(uzi));
    // Ownership means exactly 1, so 2 does not count although it is not zero.
    game.prefs.setInt("pref_has_weaponUzi", 2);
    EXPECT_FALSE(WeaponsPrefs::HasWeapon(uzi));
    WeaponsPrefs::SetHasWeapon(uzi);
    EXPECT_EQ(game.prefs.getInt("pref_has_weaponUzi", 0), 1);
    EXPECT_TRUE(WeaponsPrefs::HasWeapon(uzi));
}

TEST_F(PrefsAccessors, BestWaveNeverDecreases) {
    UserPrefsManager::SetMaxWave(5);
    // A lower wave is ignored without an error, and the stored 5 stays.
    UserPrefsManager::SetMaxWave(3);
    EXPECT_EQ(UserPrefsManager::GetMaxWave(), 5);
    UserPrefsManager::SetMaxWave(6);
    EXPECT_EQ(UserPrefsManager::GetMaxWave(), 6);
}

TEST_F(PrefsAccessors, StoredWeaponIndexIsReturnedAsStoredButIndexesOnlyInRange) {
    WeaponsPrefs::SetCurrentWeaponIndex(7);
    EXPECT_EQ(WeaponsPrefs::GetCurrentWeaponIndex(), 7);
    // With five weapons the valid slots are 0 to 4. Both 7 and -1 fall back to slot 0, and 4 is
    // the last one kept.
    EXPECT_EQ(WeaponsPrefs::weaponSlot(7, 5), 0);
    EXPECT_EQ(WeaponsPrefs::weaponSlot(-1, 5), 0);
    EXPECT_EQ(WeaponsPrefs::weaponSlot(4, 5), 4);
}

TEST_F(PrefsAccessors, ProfileValuesRoundTrip) {
    UserPrefsManager::SetNickname("Mira");
    UserPrefsManager::SetCountry(80);
    UserPrefsManager::SetScore(17);
    // Read straight from the store, so a renamed key would fail here even if the setter and getter
    // still agreed.
    EXPECT_EQ(game.prefs.getString("pref_nickname", ""), "Mira");
    EXPECT_EQ(game.prefs.getInt("pref_country", -1), 80);
    EXPECT_EQ(game.prefs.getInt("pref_score", 0), 17);
}

}  // namespace
