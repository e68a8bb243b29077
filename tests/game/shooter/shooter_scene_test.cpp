// The shooter scene as authored, driven through the headless driver.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/anim/animator.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/hit_marker.hpp"
#include "game/shooter/power_up.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/shooter_power_ups.hpp"
#include "game/shooter/weapon.hpp"
#include <future>

#include "platform/cloud_documents.hpp"
#include "platform/scripted_ad_network.hpp"
#include "platform/sqlite_preferences.hpp"
#include "game/shell/services.hpp"
#include "scenes/game_content.hpp"
#include "tests/support/sim_run.hpp"
#include "tests/support/stored_on_disk.hpp"

namespace {

using game::GriskSpawner;
using game::ShooterGrisk;
using game::ShooterPlayer;
using testing_support::SimRun;
using testing_support::TempDir;

// Runs the shooter scene in a driver over a directory of the test's own. `sim` is empty until
// start() is called, and the other helpers go through it, so start() comes first in each test. The
// directory is declared first and so outlives the driver.
struct Shooter : ::testing::Test {
    TempDir data;
    std::unique_ptr<SimRun> sim;

    void start(const std::string& prefs = "") {
        // Dropping the old driver first keeps two of them from running on one directory. The
        // directory itself stays, so a second start() in a test finds what the first one stored.
        sim.reset();
        sim = std::make_unique<SimRun>(data.path);
        // The preferences are written ahead of the load in the same script, so the scene finds
        // them when it starts.
        ASSERT_EQ(sim->run(prefs + "load 3\n"), 0);
    }
    void run(const std::string& script) { ASSERT_EQ(sim->run(script), 0); }
    engine::Scene& scene() { return sim->driver->engine().scene(); }
    std::vector<ShooterGrisk*> alive() {
        std::vector<ShooterGrisk*> out;
        // A Grisk that has died can still be in the scene while it falls, so the flag decides who
        // counts as living.
        for (auto* g : scene().findObjectsOfType<ShooterGrisk>())
            if (!g->griskDied) out.push_back(g);
        return out;
    }
    void killWave() {
        // alive() hands over a finished list, so deaths that change the scene do not disturb the
        // loop. The frame afterwards lets the scene act on them.
        for (auto* g : alive()) g->Death();
        run("frames 1\n");
    }
    std::string text(const char* name) {
        auto* o = scene().find(name);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        // A missing label gives a marker text, so a comparison fails with something readable
        // instead of following a null pointer.
        return t ? t->text : "(none)";
    }
    int pref(const char* key, int def = 0) {
        // Empties the driver's output before printing, which also discards the facts gathered so
        // far: a test that counts facts must do so before calling this.
        sim->out.str("");
        run(std::string("print pref ") + key + "\n");
        const auto f = sim->facts();
        if (f.empty() || f.back().find("missing") != std::string::npos) return def;
        // The number is what follows the last space, so "pref pref_coins 75" gives 75. A key that
        // is not stored gives `def`.
        return std::stoi(f.back().substr(f.back().rfind(' ') + 1));
    }
};

TEST_F(Shooter, TheFirstWaveComesAfterSixSecondsFarFromThePlayerAtGroundLevel) {
    start();
    // Checked on both sides of the moment: nobody at 5.9 s, the whole wave at 6.1 s.
    run("wait 5.9\n");
    EXPECT_TRUE(alive().empty());
    run("wait 0.2\n");
    const auto wave = alive();
    ASSERT_EQ(wave.size(), 10u);
    const engine::Vec3 player = ShooterPlayer::get()->gameObject().transform().position();
    // Inside the level's spawn area: the rectangle between its two corner markers.
    const auto corners = scenes::GameContent::level("shooter").markersIn("GriskSpawnArea");
    ASSERT_EQ(corners.size(), 2u);
    // The minimum and maximum are taken per axis, so it does not matter which two opposite corners
    // the markers stand on.
    const engine::Vec3 low = glm::min(corners[0].position, corners[1].position);
    const engine::Vec3 high = glm::max(corners[0].position, corners[1].position);
    for (auto* g : wave) {
        EXPECT_EQ(g->healthCount, 100);
        const engine::Vec3 at = g->gameObject().transform().position();
        EXPECT_GE(at.x, low.x);
        EXPECT_LE(at.x, high.x);
        EXPECT_GE(at.z, low.z);
        EXPECT_LE(at.z, high.z);
        // Height is set to 0 on both sides, so this is the distance along the ground, with one
        // unit of slack below the spawner's minimum.
        EXPECT_GE(glm::distance(engine::Vec3(at.x, 0, at.z), engine::Vec3(player.x, 0, player.z)),
                  GriskSpawner::kMinSpawnDistance - 1);
    }
    EXPECT_EQ(text("RemainingText"), "10");
    EXPECT_EQ(text("WaveText"), "WAVE 1");
    EXPECT_EQ(sim->driver->scriptedAds()->requests.size(), 1u);  // asked for at the scene's start
}

TEST_F(Shooter, ClearingAWaveAnnouncesTheNextDropsBoxesAndAsksForAdsOnEvenWaves) {
    start();
    run("wait 6.1\n");
    // A reference to the live list: its size grows as the game asks for ads, so each check
    // compares with a count saved just before.
    auto& ads = sim->driver->scriptedAds()->requests;
    const size_t before = ads.size();
    killWave();
    // Clearing wave 1 reports that wave's number, while the labels below already announce wave 2.
    EXPECT_EQ(sim->factsStartingWith("event Shooter"), std::vector<std::string>{"event Shooter_wave_1"});
    EXPECT_EQ(text("WaveTitle"), "WAVE 2");
    EXPECT_EQ(text("WaveText"), "WAVE 2");
    EXPECT_EQ(text("PowerUpText"), "Box with health was spawned on map");
    auto boxes = scene().findObjectsOfType<game::PowerUp>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->type, game::PowerUpType::Health);
    // The ad is not asked for at the moment of the last death, so the request is looked for two
    // seconds later.
    run("wait 2.1\n");
    EXPECT_EQ(ads.size(), before + 1);

    // Wave 2 spawns 15 s after the last death, standing still while paused.
    run("tap PauseButton\nwait 20\ntap ContinueButton\nwait 12.5\n");
    EXPECT_TRUE(alive().empty());
    run("wait 3\n");
    ASSERT_EQ(alive().size(), 12u);
    // Wave 2 brings two Grisks more than wave 1 and ten more health for each.
    EXPECT_EQ(alive()[0]->healthCount, 110);

    const size_t beforeWave2 = ads.size();
    killWave();
    run("wait 2.5\n");
    EXPECT_EQ(ads.size(), beforeWave2);  // wave 3 is odd: no ad
    // The one box is still the one dropped before wave 2; a second would mean that wave 3 had
    // brought its own.
    EXPECT_EQ(scene().findObjectsOfType<game::PowerUp>().size(), 1u);  // and no box
}

TEST_F(Shooter, BitesComeEveryHalfSecondOfRealTimeButNotBehindThePausePanel) {
    start();
    run("wait 6.1\n");
    auto wave = alive();
    ASSERT_FALSE(wave.empty());
    // All but one are killed, so every bite comes from a single Grisk and the damage can be turned
    // into a number of bites.
    ShooterGrisk* biter = wave[0];
    for (auto* g : wave)
        if (g != biter) g->Death();
    const engine::Vec3 p = ShooterPlayer::get()->gameObject().transform().position();
    // Puts it one unit beside the player; subtracting the player's own height places it at y = 0.
    if (auto* agent = biter->griskAgent.get()) agent->warp(p + engine::Vec3(1, -p.y, 0));
    // Six seconds with the biter in reach, but paused: a bite timer that ran on would take health
    // here.
    run("tap PauseButton\nwait 6\n");
    EXPECT_EQ(ShooterPlayer::get()->healthCount, 100);
    EXPECT_EQ(text("HealthText"), "100");
    run("tap ContinueButton\nwait 1.55\n");
    // At one bite of 20 every half second, 1.55 s gives about three. Two to four are accepted,
    // health 60 down to 20, because the moment of the first bite within the interval is not fixed.
    EXPECT_LE(ShooterPlayer::get()->healthCount, 100 - 2 * 20);
    EXPECT_GE(ShooterPlayer::get()->healthCount, 100 - 4 * 20);
}

// Bites, deaths and a new wave all in one frame: the counter shows the living
// after each of them, however many bites came before.
TEST_F(Shooter, TheRemainingCounterFollowsDeathsAndSpawnsWithinOneFrameOfBites) {
    start();
    run("wait 6.1\n");
    auto wave = alive();
    ASSERT_EQ(wave.size(), 10u);
    ShooterPlayer& player = *ShooterPlayer::get();
    // From here to the frame below, nothing lets the game advance: the label has to be right as
    // soon as each call returns, not at the next update.
    player.DamagePlayer(1);
    EXPECT_EQ(text("RemainingText"), "10");
    wave[0]->Death();
    EXPECT_EQ(text("RemainingText"), "9");
    player.DamagePlayer(1);
    EXPECT_EQ(text("RemainingText"), "9");
    wave[1]->Death();
    wave[2]->Death();
    player.DamagePlayer(1);
    EXPECT_EQ(text("RemainingText"), "7");
    // Called directly, without clearing the wave, so the seven still alive are joined by ten: 17.
    GriskSpawner::get()->SpawnGrisks();  // wave 1 again: ten more
    player.DamagePlayer(1);
    EXPECT_EQ(text("RemainingText"), "17");
    run("frames 1\n");
    // Once more after a frame has passed, when the dead have been dealt with: they must not be
    // taken off the count a second time.
    player.DamagePlayer(1);
    EXPECT_EQ(text("RemainingText"), "17");
    // Five bites of 1 in all, each of them counted although four fell within one frame.
    EXPECT_EQ(text("HealthText"), "95");
}

TEST_F(Shooter, DeathStoresTheResultsOnceDropsTheWeaponAndShowsTheRetryScreen) {
    // Totals from earlier games, different from what this one earns, so that adding to them can be
    // told from overwriting them.
    start("set-pref pref_coins int 5\nset-pref pref_score int 3\nset-pref pref_max_wave int 1\n");
    run("wait 6.1\n");
    auto wave = alive();
    for (size_t i = 0; i < 7; ++i) wave[i]->Death();
    run("frames 1\n");
    // Seven kills at ten coins each.
    EXPECT_EQ(text("CoinsText"), "70");
    EXPECT_EQ(text("KillsText"), "kills: 7");
    ShooterPlayer* player = ShooterPlayer::get();
    // Five bites of 20 use up exactly the 100 health.
    for (int i = 0; i < 5; ++i) player->DamagePlayer(20);
    player->DamagePlayer(20);  // a bite after death stores nothing more
    EXPECT_EQ(text("HealthText"), "0");
    // 5 + 70 coins and 3 + 7 kills. Had the bite after death stored again, this would read 145.
    EXPECT_EQ(pref("pref_coins"), 75);
    EXPECT_EQ(pref("pref_score"), 10);
    EXPECT_EQ(pref("pref_max_wave"), 1);
    game::Weapon* weapon = game::Weapon::get();
    ASSERT_NE(weapon, nullptr);
    // The dropped gun hangs on nothing any more and has a body of its own, so physics can move it.
    EXPECT_EQ(weapon->transform().parent(), nullptr);
    EXPECT_NE(weapon->gameObject().getComponent<engine::Rigidbody>(), nullptr);

    // The Grisks fall at their next check and pay nothing.
    run("wait 0.6\n");
    EXPECT_TRUE(alive().empty());
    // The Grisks that fell after the player's death leave the coins alone; the three left over
    // would have made it 100.
    EXPECT_EQ(text("CoinsText"), "70");

    auto* screen = scene().find("RetryScreen")->getComponent<engine::CanvasGroup>();
    // The retry screen is still dark 0.6 s after death and must have begun to show two seconds
    // later.
    EXPECT_EQ(screen->alpha, 0.0f);
    run("wait 2\n");
    EXPECT_GT(screen->alpha, 0.0f);
    EXPECT_TRUE(screen->blocksRaycasts);
    // This game's earnings and the stored total are shown apart: 70 new, 75 in all.
    EXPECT_EQ(text("NewCoinsText"), "70");
    EXPECT_EQ(text("AllCoinsText"), "75");
    run("tap RetryButton\nprint scene\n");
    EXPECT_EQ(sim->facts().back(), "scene 3");
}

TEST_F(Shooter, TheDeathsResultsReachTheDiskAtOnceAndTogether) {
    start("set-pref pref_coins int 5\nset-pref pref_score int 3\n");
    run("wait 6.1\n");
    auto wave = alive();
    // Two kills make 20 coins, so the stored line has to go from "5 3 -" to "25 5 1". The dash
    // stands for the best wave, which has not been stored yet.
    for (size_t i = 0; i < 2; ++i) wave[i]->Death();
    run("frames 1\n");
    // A copy of the game started now: coins, kills and best wave as it finds them.
    const auto onDisk = [&] {
        return testing_support::storedOnDisk(data.path, {"pref_coins", "pref_score", "pref_max_wave"});
    };
    // The starting values have to be on disk before the death, or a late write of them could be
    // taken for a half-saved result. The wait ends after ten seconds at the latest.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (onDisk() != "5 3 - " && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(onDisk(), "5 3 - ");
    ShooterPlayer::get()->DamagePlayer(1000);
    const auto died = std::chrono::steady_clock::now();
    std::string seen;
    // Watches for less than the store's own commit delay: results that waited for the ordinary
    // delayed commit would come too late and fail. `seen` is assigned in the condition, so the
    // check after the loop uses the last reading even when time runs out.
    while ((seen = onDisk()) != "25 5 1 " &&
           std::chrono::steady_clock::now() - died < platform::SqlitePreferences::kCommitDelay * 3 / 4) {
        // Until the new line appears, what is read must be the whole old one. Something like "25 3
        // -" would mean the three values were written apart.
        ASSERT_EQ(seen, "5 3 - ") << "seen half saved";
    }
    EXPECT_EQ(seen, "25 5 1 ");
}

TEST_F(Shooter, DeathWithTheTriggerHeldStopsTheFireAndTheGunComesToRestOnTheGround) {
    start("set-pref pref_current_weapon int 4\n");  // the machine gun
    run("down FireButton\nwait 0.5\n");
    // Each shot asks for a vibration, so the number of requests stands for the number of shots.
    const size_t shotsBefore = sim->factsStartingWith("vibrate").size();
    // More than three shots from one press show that the gun is firing on its own when the player
    // dies.
    ASSERT_GT(shotsBefore, 3u);
    // The button is still held down during these bites; nothing but the death can stop the fire.
    for (int i = 0; i < 5; ++i) ShooterPlayer::get()->DamagePlayer(20);
    ASSERT_TRUE(ShooterPlayer::get()->isDead());
    const std::string counter = text("BulletsCount");
    game::Weapon* weapon = game::Weapon::get();
    // Long enough for a refused shot's reload wait and for the gun to settle.
    run("wait 8\n");
    EXPECT_EQ(sim->factsStartingWith("vibrate").size(), shotsBefore);
    EXPECT_EQ(text("BulletsCount"), counter);
    EXPECT_FALSE(weapon->weaponReloadManager->isReloading());
    const engine::Vec3 at = weapon->transform().position();
    EXPECT_GT(at.y, 0.0f);  // the ground's top is at 0
    EXPECT_LT(at.y, 0.5f);
    // Bounds on both ground axes: the gun must not have slid or been thrown far away while
    // settling.
    EXPECT_LT(std::abs(at.x), 40.0f);
    EXPECT_LT(std::abs(at.z), 40.0f);
    auto* body = weapon->gameObject().getComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // Nearly zero speed shows that it lies still, not that it was merely caught passing through
    // the allowed heights.
    EXPECT_LT(glm::length(body->velocity()), 0.05f);

    // The fire and reload buttons do nothing with the gun on the ground.
    run("up FireButton\n");
    // After the real button is released, fire and reload are also called directly on the gun, so
    // the refusal has to come from the weapon and not from the buttons.
    weapon->StartFire();
    weapon->weaponReloadManager->StartReload();
    run("wait 1\n");
    EXPECT_EQ(sim->factsStartingWith("vibrate").size(), shotsBefore);
    EXPECT_FALSE(weapon->weaponReloadManager->isReloading());
}

TEST_F(Shooter, TheStoredTotalsSaturateInsteadOfWrapping) {
    // Score and best wave start at the largest 32-bit signed number. Coins start 47 below it, so
    // seven kills worth 70 would overshoot by 23 and wrap to a negative total.
    start("set-pref pref_nickname string Mira\nset-pref pref_country int 80\n"
          "set-pref pref_score int 2147483647\nset-pref pref_coins int 2147483600\n"
          "set-pref pref_max_wave int 2147483647\n");
    run("wait 6.1\n");
    auto wave = alive();
    for (size_t i = 0; i < 7; ++i) wave[i]->Death();
    for (int i = 0; i < 5; ++i) ShooterPlayer::get()->DamagePlayer(20);
    run("wait 3\n");
    EXPECT_EQ(pref("pref_score"), 2147483647);
    EXPECT_EQ(pref("pref_coins"), 2147483647);
    EXPECT_EQ(pref("pref_max_wave"), 2147483647);
    EXPECT_EQ(text("AllCoinsText"), "2147483647");

    // The query answers through a callback that captures this promise by reference. get() below
    // blocks until it has been called, so the promise is still alive when the value arrives.
    std::promise<platform::CloudDocuments::QueryResult> answer;
    game::services().cloudDocuments->query("users", "score", true, 10,
                                           [&](platform::CloudDocuments::QueryResult r) { answer.set_value(r); });
    const auto result = answer.get_future().get();
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.documents.size(), 1u);
    // The score sent to the leaderboard must be capped as well, not just the one stored on the
    // device.
    EXPECT_EQ(platform::textForm(result.documents[0].fields.at("score")), "2147483647");
}

TEST_F(Shooter, TheStoredWeaponIsTheOnlyOneActiveAndAnIndexOutOfRangeGivesThePistol) {
    struct Case {
        int stored;
        const char* active;
    };
    // Two valid indexes, one past the end and one below zero; both bad ones must end with the
    // pistol and not with no weapon.
    for (const Case c : {Case{2, "Xm"}, Case{3, "Ak"}, Case{9, "Pistol"}, Case{-1, "Pistol"}}) {
        start("set-pref pref_current_weapon int " + std::to_string(c.stored) + "\n");
        int activeCount = 0;
        for (const char* name : {"Pistol", "Uzi", "Xm", "Ak", "MachineGun"})
            if (auto* o = scene().find(name); o) {
                ++activeCount;
                EXPECT_STREQ(name, c.active);
            }
        // Catches a start that leaves no weapon active, which the name check inside the loop would
        // not notice.
        EXPECT_EQ(activeCount, 1) << c.stored;
        sim.reset();
    }
}

TEST_F(Shooter, TheBotReachesWaveThreeAndItsDeathStoresWhatItsCountersShowed) {
    start();
    run("bot shooter\n");
    // Steps of 5 s up to 300 s of game time, so a bot that gets stuck fails the check below
    // instead of looping for ever.
    for (int i = 0; i < 60 && text("WaveText") != "WAVE 3"; ++i) run("wait 5\n");
    ASSERT_EQ(text("WaveText"), "WAVE 3");
    // Hand the controls back and stand still: the Grisks come and bite.
    run("bot off\n");
    for (int i = 0; i < 60 && !ShooterPlayer::get()->isDead(); ++i) run("wait 2\n");
    ASSERT_TRUE(ShooterPlayer::get()->isDead());
    // Taken from the label after death, then compared with the store: what the player saw is what
    // must have been kept.
    const int coins = std::stoi(text("CoinsText"));
    EXPECT_GE(coins, 220);  // at least the two cleared waves: 10 + 12 Grisks
    EXPECT_EQ(pref("pref_coins"), coins);
    // Every kill pays ten coins, so the stored kills are a tenth of the coins. Both totals started
    // from nothing in this fresh directory.
    EXPECT_EQ(pref("pref_score"), coins / 10);
    EXPECT_EQ(pref("pref_max_wave"), GriskSpawner::get()->GetCurrentWave());
    EXPECT_GE(GriskSpawner::get()->GetCurrentWave(), 3);
}

}  // namespace

namespace {

TEST(ShooterLeaderboard, DeathSendsTheStoredProfileAndResultsToTheDevicesDocument) {
    testing_support::TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("set-pref pref_nickname string Mira\nset-pref pref_country int 80\n"
                      "set-pref pref_score int 4\nload 3\nwait 6.1\n"),
              0);
    int killed = 0;
    // The counter goes up for every Grisk, but the first three alone are killed.
    for (auto* g : sim.driver->engine().scene().findObjectsOfType<ShooterGrisk>())
        if (killed++ < 3) g->Death();
    for (int i = 0; i < 5; ++i) ShooterPlayer::get()->DamagePlayer(20);
    // Ten frames give the results time to be sent before the query asks for them.
    ASSERT_EQ(sim.run("frames 10\n"), 0);

    std::promise<platform::CloudDocuments::QueryResult> answer;
    game::services().cloudDocuments->query("users", "score", true, 10,
                                               [&](platform::CloudDocuments::QueryResult r) { answer.set_value(r); });
    const auto result = answer.get_future().get();
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.documents.size(), 1u);
    const auto& doc = result.documents[0];
    // The document is filed under the device's id, so a device has one entry however often its
    // player dies.
    EXPECT_EQ(doc.id, game::services().deviceId);
    EXPECT_EQ(platform::textForm(doc.fields.at("nick")), "Mira");
    EXPECT_EQ(platform::textForm(doc.fields.at("country")), "Germany");
    // Four kills stored before and three now. The country went in as the number 80 and comes out
    // as a name.
    EXPECT_EQ(platform::textForm(doc.fields.at("score")), "7");
    EXPECT_EQ(platform::textForm(doc.fields.at("maxWave")), "1");
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
struct ShooterScreens : Shooter {};

TEST_F(ShooterScreens, TheRetryScreensButtonsLeadToTheShooterTheMenuAndTheShop) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case c : {Case{"RetryButton", "scene 3"}, Case{"RetryMenuButton", "scene 0"},
                         Case{"RetryShopButton", "scene 4"}}) {
        // Every button leaves the scene, so each case plays its own death from a new driver.
        start();
        for (int i = 0; i < 5; ++i) ShooterPlayer::get()->DamagePlayer(20);
        // The buttons can be tapped once the retry screen has come up, which takes a moment after
        // death.
        run("wait 3\n");
        run(std::string("tap ") + c.button + "\nprint scene\n");
        EXPECT_EQ(sim->facts().back(), c.scene) << c.button;
        sim.reset();
    }
}

TEST_F(ShooterScreens, BoxesLandOnlyOnTheFirstPlacesOfTheList) {
    start();
    auto* boxes = game::ShooterPowerUps::get();
    const auto places = scenes::GameContent::level("shooter").markersIn("PowerUpPlace");
    ASSERT_GE(places.size(), 2u);
    ASSERT_EQ(boxes->powerupsPlaces.size(), places.size());
    const engine::Vec3 last = places.back().position;
    EXPECT_EQ(boxes->powerupsPlaces.back()->transform().position(), last);
    // Even waves from 2 to 40 are twenty calls with one box each. So many draws make it likely
    // that the last place would turn up if it could be chosen.
    for (int wave = 2; wave <= 40; wave += 2) boxes->HandleCurrentWave(wave);
    run("frames 1\n");
    ASSERT_EQ(boxes->spawnedPowerups.size(), 20u);
    for (auto& h : boxes->spawnedPowerups) {
        const engine::Vec3 at = h->transform().position();
        // Measured along the ground, because a box's height depends on its kind: an ammunition box
        // sits at 0.182 and a health box at 0.
        EXPECT_GT(glm::distance(engine::Vec3(at.x, 0, at.z), engine::Vec3(last.x, 0, last.z)), 1.0f);
        const bool ammo = h->getComponent<game::PowerUp>()->type == game::PowerUpType::Military;
        EXPECT_NEAR(at.y, ammo ? 0.182f : 0.0f, 1e-4f);
    }
}

TEST_F(ShooterScreens, BitesQueueTheirFlashesOneAfterAnother) {
    start();
    auto* overlay = scene().find("DamageOverlay")->getComponent<engine::CanvasGroup>();
    // Three bites at the same moment. Flashes that ran together would be over after 0.6 s; queued,
    // they last 3 × 0.6 = 1.8 s.
    for (int i = 0; i < 3; ++i) ShooterPlayer::get()->DamagePlayer(20);
    // Three pairs of 0.1 s in and 0.5 s out: still flashing after 1.5 s, dark after 1.9 s.
    float peak = 0;
    // Ninety frames are 1.5 s. The overlay rises and falls several times, so its highest value has
    // to be gathered frame by frame.
    for (int f = 0; f < 90; ++f) {
        run("frames 1\n");
        peak = std::max(peak, overlay->alpha);
    }
    // The peak of a single flash: three added together would reach three times as much.
    EXPECT_NEAR(peak, 0.04f, 0.005f);
    EXPECT_GT(overlay->alpha, 0.0f);
    run("wait 0.5\n");
    EXPECT_EQ(overlay->alpha, 0.0f);
}

TEST_F(Shooter, ABulletStrikingAGriskFlashesTheHitMarkerRedForAKill) {
    start();
    run("wait 7\n");
    ASSERT_FALSE(alive().empty());
    ShooterGrisk& grisk = *alive().front();
    engine::GameObject* marker = scene().find("HitMarker");
    ASSERT_NE(marker, nullptr);
    auto* shown = marker->getComponent<engine::CanvasGroup>();
    auto* look = marker->getComponent<engine::Image>();
    EXPECT_EQ(shown->alpha, 0.0f) << "the marker shows before any hit";

    // A bullet of the given damage meets the Grisk.
    auto strike = [&](int32_t damage) {
        engine::GameObject& b = scene().createObject("Bullet");
        b.tag = game::Bullet::kTag;
        auto& collider = b.addComponent<engine::SphereCollider>();
        b.addComponent<game::Bullet>().StartMove(damage);
        engine::Collision c;
        c.collider = &collider;
        grisk.onCollisionEnter(c);
    };
    // A damage of 1 leaves a wave 1 Grisk with its 100 health standing, so this is a plain hit;
    // the 100000 further down is a kill whatever its health.
    strike(1);
    EXPECT_EQ(shown->alpha, 1.0f);
    EXPECT_EQ(look->color, engine::Vec4(1, 1, 1, 1)) << "a plain hit is not white";
    run("wait 0.5\n");
    // The marker has to go dark before the second strike, or the kill could pass on what was left
    // of the first hit.
    EXPECT_EQ(shown->alpha, 0.0f) << "the marker stays after its fade";

    strike(100000);
    EXPECT_TRUE(grisk.griskDied);
    EXPECT_EQ(shown->alpha, 1.0f);
    // Red is compared with green instead of an exact colour, so the shade may change as long as
    // red clearly leads.
    EXPECT_GT(look->color.r, 2 * look->color.g) << "a kill does not show red";
}

}  // namespace

namespace {

// The state the Grisk's model is in: its animator sits on the "Body" child.
std::string lookOf(ShooterGrisk& g) {
    // Either the child or its animator may be missing; the marker text then fails the comparison
    // by name.
    engine::Transform* body = g.transform().find("Body");
    auto* a = body ? body->gameObject().getComponent<engine::Animator>() : nullptr;
    return a ? a->currentState() : "(no look)";
}

TEST_F(Shooter, TheGrisksModelWalksBitesFlinchesWhenShotAndDiesOrFalls) {
    start();
    run("wait 6.1\n");
    auto wave = alive();
    ASSERT_GE(wave.size(), 3u);
    for (auto* g : wave) EXPECT_EQ(lookOf(*g), "walk");

    // Next to the player it bites; out of reach again it walks.
    ShooterGrisk* biter = wave[0];
    const engine::Vec3 p = ShooterPlayer::get()->gameObject().transform().position();
    biter->griskAgent->warp(p + engine::Vec3(1, -p.y, 0));
    bool bit = false;
    // The bite comes at the Grisk's own next check, so the state is looked at after every frame,
    // for at most 40 of them.
    for (int i = 0; i < 40 && !bit; ++i) {
        run("frames 1\n");
        bit = lookOf(*biter) == "bite";
    }
    EXPECT_TRUE(bit);

    // A bullet that leaves it standing makes it flinch, then it walks on.
    ShooterGrisk* shot = wave[1];
    // Sets the damage on the bullet directly and delivers the collision by hand, so the hit comes
    // at a known moment with a known strength.
    auto hitBy = [&](ShooterGrisk& g, int damage) {
        engine::GameObject& b = scene().createObject("Bullet");
        b.tag = game::Bullet::kTag;
        b.addComponent<game::Bullet>().damage = damage;
        engine::Collision c;
        c.collider = &b.addComponent<engine::SphereCollider>();
        g.onCollisionEnter(c);
    };
    // 10 of 100 health: the Grisk survives, flinches in the next frame and is walking again 0.6 s
    // later.
    hitBy(*shot, 10);
    run("frames 1\n");
    EXPECT_EQ(lookOf(*shot), "hit");
    run("wait 0.6\n");
    EXPECT_EQ(lookOf(*shot), "walk");
    // The same Grisk takes a deadly hit, so its model must leave the walk for "die", which is kept
    // for kills by the player.
    hitBy(*shot, 1000);
    run("frames 1\n");
    EXPECT_EQ(lookOf(*shot), "die") << "killed by the player";

    // Once the player is dead the rest fall.
    ShooterPlayer::get()->DamagePlayer(1000);
    // wave[2] was neither shot nor moved. It notices the player's death at its next check, within
    // 0.6 s, and then shows "fall" and not "die".
    run("wait 0.6\n");
    EXPECT_EQ(lookOf(*wave[2]), "fall");
}

}  // namespace
