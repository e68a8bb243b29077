/*
 * Drives the weapon shop by script and checks what the player sees, what is stored and when it
 * reaches the disk; a last test does the same for the menu's country list. Scripts set preferences
 * first and open the shop afterwards, so that it starts from the balance and weapons under test.
 * Results are read as facts, from live objects where colour and position matter, or from the data
 * folder through onDisk while the game is still open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "platform/sqlite_preferences.hpp"
#include "tests/support/sim_run.hpp"
#include "tests/support/stored_on_disk.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;
using Facts = std::vector<std::string>;

// Appended to a script once the shop is open. It begins without a line break, so the text before
// it must end with one. The order of the prints is the order of the expected facts in the tests
// that use it.
const char* kMarks =
    "print active PistolButton/Equipped\nprint active PistolButton/Price\n"
    "print active UziButton/Equipped\nprint active UziButton/Price\n"
    "print active AkButton/Equipped\nprint active AkButton/Price\n"
    "print text CoinsText\n";

TEST(Shop, FreshInstallHasThePistolEquippedAndPricesOnTheRest) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run(std::string("tap ShopButton\n") + kMarks), 0);
    EXPECT_EQ(sim.factsStartingWith("active"),
              (Facts{"active PistolButton/Equipped true", "active PistolButton/Price false",
                     "active UziButton/Equipped false", "active UziButton/Price true",
                     "active AkButton/Equipped false", "active AkButton/Price true"}));
    EXPECT_EQ(sim.factsStartingWith("text"), (Facts{"text CoinsText \"0\""}));
}

TEST(Shop, AnExactBalanceBuysAndEquipsOnce) {
    TempDir data;
    SimRun sim(data.path);
    // The balance equals the Uzi's price, so 300 coins become 0. The marks are printed before the
    // second tap, which finds the weapon owned and equipped; the single buy event below shows that
    // it sells nothing again.
    ASSERT_EQ(sim.run(std::string("set-pref pref_coins int 300\ntap ShopButton\ntap UziButton\n") + kMarks +
                      "print pref pref_coins\nprint pref pref_current_weapon\nprint pref pref_has_weaponUzi\n"
                      "tap UziButton\n"),
              0);
    EXPECT_EQ(sim.factsStartingWith("event Shop"), (Facts{"event Shop_buy_weapon_1"}));
    EXPECT_EQ(sim.factsStartingWith("active"),
              (Facts{"active PistolButton/Equipped false", "active PistolButton/Price false",
                     "active UziButton/Equipped true", "active UziButton/Price false",
                     "active AkButton/Equipped false", "active AkButton/Price true"}));
    EXPECT_EQ(sim.factsStartingWith("pref"),
              (Facts{"pref pref_coins 0", "pref pref_current_weapon 1", "pref pref_has_weaponUzi 1"}));
    EXPECT_EQ(sim.factsStartingWith("text"), (Facts{"text CoinsText \"0\""}));
}

// "coins weapon owned" as a copy of the game started now would find them.
std::string onDisk(const std::filesystem::path& data) {
    // Each value is followed by a space and a missing one reads as "-", so 300 coins with no
    // weapon stored give "300 - - ". Comparisons need that trailing space.
    return testing_support::storedOnDisk(data, {"pref_coins", "pref_current_weapon", "pref_has_weaponUzi"});
}

TEST(Shop, APurchaseReachesTheDiskAtOnceAndWhole) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("set-pref pref_coins int 300\ntap ShopButton\n"), 0);
    // The balance set is on disk first, in its own commit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The purchase must not be tapped before this state is on disk: the loop further down accepts
    // nothing but the old state or the finished one, and an empty store would fail it.
    while (onDisk(data.path) != "300 - - " && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(onDisk(data.path), "300 - - ");
    ASSERT_EQ(sim.run("tap UziButton\n"), 0);
    const auto tapped = std::chrono::steady_clock::now();
    // Without a flush it would wait for the store's commit delay; a crash
    // then would take the purchase with it. It is never seen half made.
    std::string seen;
    // Polls until the finished purchase shows up, for at most three quarters of the commit delay.
    // A write that merely waited out the delay would come too late, so success within this time
    // means the purchase was flushed.
    while ((seen = onDisk(data.path)) != "0 1 1 " &&
           std::chrono::steady_clock::now() - tapped < platform::SqlitePreferences::kCommitDelay * 3 / 4) {
        // A read before the finish must show the old state in full. Coins gone without the weapon,
        // such as "0 - - ", or a weapon with the coins still there fails at once.
        ASSERT_EQ(seen, "300 - - ");
    }
    EXPECT_EQ(seen, "0 1 1 ");
}

TEST(Shop, TooExpensiveOrAlreadyEquippedChangesNothing) {
    TempDir data;
    SimRun sim(data.path);
    // Both taps must leave the store alone: 1499 does not cover the Ak, and the pistol is already
    // in hand. The current weapon stays missing, not 0, since a fresh install has the pistol
    // equipped without storing it.
    ASSERT_EQ(sim.run("set-pref pref_coins int 1499\ntap ShopButton\ntap AkButton\ntap PistolButton\n"
                      "print pref pref_coins\nprint pref pref_current_weapon\nprint active AkButton/Price\n"),
              0);
    EXPECT_TRUE(sim.factsStartingWith("event Shop").empty());
    EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref pref_coins 1499", "pref pref_current_weapon missing"}));
    EXPECT_EQ(sim.factsStartingWith("active"), (Facts{"active AkButton/Price true"}));
}

// A refused tap is seen: the card shakes and its price and the balance turn
// red for a moment, then all is as it was; a tap that buys shows nothing of it.
TEST(Shop, ATapTheBalanceDoesNotCoverShakesTheCardAndReddensThePriceForAMoment) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("set-pref pref_coins int 300\ntap ShopButton\nframes 2\n"), 0);
    // Taken after the shop has loaded; nothing later in this test changes the scene. The helpers
    // below look their object up by name at each call, so they give the value of that moment.
    engine::Scene& scene = sim.driver->engine().scene();
    auto colour = [&](const char* name) { return scene.find(name)->getComponent<engine::Text>()->color; };
    auto offset = [&](const char* name) { return scene.find(name)->getComponent<engine::RectTransform>()->anchoredPosition; };
    // Read before the refused tap, as the reference for the exact comparisons once the effect is
    // over.
    const engine::Vec4 gold = colour("AkButton/Price"), balance = colour("CoinsText");
    const engine::Vec2 home = offset("AkButton");
    ASSERT_EQ(sim.run("tap AkButton\nframes 6\n"), 0);
    // A high red part alone would also fit white or yellow text; the low green part is what tells
    // red apart.
    EXPECT_GT(colour("AkButton/Price").r, 0.9f);
    EXPECT_LT(colour("AkButton/Price").g, 0.4f) << "the price is not red";
    EXPECT_LT(colour("CoinsText").g, 0.4f) << "the balance is not red";
    // A single moment is sampled, six frames after the tap, so the shake must not be passing
    // through its rest position on that frame.
    EXPECT_NE(offset("AkButton"), home) << "the card does not shake";
    // Exact equality after a second means that colours and position are put back, not just brought
    // close; otherwise repeated refusals could make the card drift.
    ASSERT_EQ(sim.run("wait 1\n"), 0);
    EXPECT_EQ(colour("AkButton/Price"), gold);
    EXPECT_EQ(colour("CoinsText"), balance);
    EXPECT_EQ(offset("AkButton"), home);
    // The Uzi costs what there is: bought, and nothing refused.
    const engine::Vec2 uziHome = offset("UziButton");
    // Checked at the same six frames at which a refusal showed above, so an effect wrongly started
    // here would still be visible.
    ASSERT_EQ(sim.run("tap UziButton\nframes 6\n"), 0);
    EXPECT_EQ(offset("UziButton"), uziHome);
    EXPECT_EQ(colour("CoinsText"), balance);
    EXPECT_EQ(sim.factsStartingWith("event Shop"), (Facts{"event Shop_buy_weapon_1"}));
}

TEST(Shop, TappingAnotherOwnedWeaponMovesTheMarkWithoutCharging) {
    TempDir data;
    SimRun sim(data.path);
    // 50 coins are fewer than the Uzi's 300, so a switch that charged or refused by balance would
    // show. The Uzi's price stays hidden after the switch because the weapon is still owned.
    ASSERT_EQ(sim.run("set-pref pref_coins int 50\nset-pref pref_has_weaponUzi int 1\nset-pref pref_current_weapon int 1\n"
                      "tap ShopButton\ntap PistolButton\n"
                      "print active PistolButton/Equipped\nprint active UziButton/Equipped\nprint active UziButton/Price\n"
                      "print pref pref_coins\nprint pref pref_current_weapon\n"),
              0);
    EXPECT_EQ(sim.factsStartingWith("active"), (Facts{"active PistolButton/Equipped true", "active UziButton/Equipped false",
                                                      "active UziButton/Price false"}));
    EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref pref_coins 50", "pref pref_current_weapon 0"}));
}

TEST(Shop, AStoredWeaponIndexOutOfRangeMarksThePistol) {
    TempDir data;
    SimRun sim(data.path);
    // Index 9 fits no weapon. The shop falls back to the pistol for display and leaves the stored
    // 9 as it was, and the way back to the menu still works.
    ASSERT_EQ(sim.run("set-pref pref_current_weapon int 9\ntap ShopButton\n"
                      "print active PistolButton/Equipped\nprint active PistolButton/Price\nprint pref pref_current_weapon\n"
                      "tap BackButton\n"),
              0);
    EXPECT_EQ(sim.factsStartingWith("active"), (Facts{"active PistolButton/Equipped true", "active PistolButton/Price false"}));
    EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref pref_current_weapon 9"}));
    EXPECT_EQ(sim.facts().back(), "scene 0");
}

TEST(MenuProfile, TheDropdownRestoresTheStoredCountry) {
    TempDir data;
    {
        SimRun sim(data.path);
        // The label is printed before the selection, so it shows the placeholder of a fresh
        // install. Selecting stores the row number at once, with no tap on the save button.
        ASSERT_EQ(sim.run("frames 1\nprint text CountryDropdown/Label\nselect CountryDropdown 80\nprint pref pref_country\n"), 0);
        EXPECT_EQ(sim.factsStartingWith("text"), (Facts{"text CountryDropdown/Label \"country\""}));
        EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref pref_country 80"}));
    }
    // Opened on the same folder after the first run has ended: the stored 80 must be turned back
    // into its row's name without a new selection.
    SimRun again(data.path);
    ASSERT_EQ(again.run("frames 1\nprint text CountryDropdown/Label\n"), 0);
    EXPECT_EQ(again.factsStartingWith("text"), (Facts{"text CountryDropdown/Label \"Germany\""}));
}

}  // namespace
