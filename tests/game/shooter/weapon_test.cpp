// Firing, spread and reloading on the shooter scene's own weapons.
#include <gtest/gtest.h>

#include "game/shooter/bullet.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_power_ups.hpp"
#include "game/shooter/weapon.hpp"
#include "engine/tween/tween_manager.hpp"
#include "platform/recording_vibration.hpp"
#include "scenes/game_content.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using game::Weapon;
using game::WeaponReloadManager;
using testing_support::SimRun;
using testing_support::TempDir;

// Fixture that plays the shooter scene in a simulated run with its own temporary data directory.
// Tests feed script lines such as button presses and waits, then read the results from recorded
// facts, scene objects or the weapon's own fields. The run does not exist until start() is called,
// so every other helper needs start() first.
struct Firing : ::testing::Test {
    TempDir data;
    std::unique_ptr<SimRun> sim;

    // Writes the weapon preference before scene 3 loads, so the scene comes up with that weapon. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void start(int weaponIndex) {
        sim = std::make_unique<SimRun>(data.path);
        ASSERT_EQ(sim->run("set-pref pref_current_weapon int " + std::to_string(weaponIndex) + "\nload 3\n"), 0);
    }
    void run(const std::string& s) { ASSERT_EQ(sim->run(s), 0); }
    Weapon& weapon() { return *Weapon::get(); }
    // Looked up afresh on each call because the manager can be replaced during a test. A reference
    // kept across a replacement would dangle.
    WeaponReloadManager& mag() { return *weapon().weaponReloadManager; }
    // Text on screen in the form "magazine/reserve", for example "30/90".
    std::string counter() {
        return sim->driver->engine().scene().find("BulletsCount")->getComponent<engine::Text>()->text;
    }
    // Counts shots by the vibration each trigger shot records. Facts are never cleared here, so
    // the number is a running total since start().
    size_t shots() {
        size_t n = 0;
        for (const auto& f : sim->facts())
            if (f.rfind("vibrate", 0) == 0) ++n;
        return n;
    }
};

TEST_F(Firing, HoldingASingleFireWeaponFiresOnceAndTheFirstShotIsImmediate) {
    start(0);  // the pistol fires once per press
    run("down FireButton\n");
    EXPECT_EQ(shots(), 1u);
    // The button is still down, so two more seconds must add nothing for a single-fire weapon.
    run("wait 2\n");
    EXPECT_EQ(shots(), 1u);
    run("up FireButton\ntap FireButton\n");
    EXPECT_EQ(shots(), 2u);
    EXPECT_EQ(sim->factsStartingWith("vibrate").front(), "vibrate 0," + std::to_string(weapon().info().vibroForce));
}

TEST_F(Firing, PressingFasterThanTheFireRateDoesNotFireFaster) {
    start(0);
    for (int i = 0; i < 10; ++i) run("tap FireButton\n");  // ten presses in 20 frames, 0.33 s
    const float rate = weapon().info().fireRate;
    // Upper bound: the intervals that fit into the time, plus one for the immediate first shot.
    // With a rate of 0.1 s that is 3 + 1 = 4.
    EXPECT_LE(shots(), static_cast<size_t>(0.34f / rate) + 1);
}

TEST_F(Firing, AutomaticWeaponFiresAtItsRateWhileHeld) {
    start(4);  // the machine gun
    run("down FireButton\nwait 1\nup FireButton\n");
    const float rate = weapon().info().fireRate;
    // Each shot waits the fire rate and then polls in 0.03 s steps of real time.
    EXPECT_GE(shots(), static_cast<size_t>(1.0f / (rate + 0.04f)));
    // The extra one is the shot fired at the moment of pressing. A rate of 0.1 s would allow
    // between 7 and 11 shots.
    EXPECT_LE(shots(), static_cast<size_t>(1.0f / rate) + 1);
}

TEST_F(Firing, APelletShotTakesOneBulletAndEveryPelletDrawsItsOwnDamage) {
    start(2);  // xm
    const int before = mag().currentBullets;
    weapon().LaunchBullet(0);
    // Checked before any frame runs: the bullet is taken inside LaunchBullet, once per shot and
    // not once per pellet.
    EXPECT_EQ(mag().currentBullets, before - 1);
    run("frames 1\n");
    std::vector<int> damages;
    for (auto* b : sim->driver->engine().scene().findObjectsOfType<game::Bullet>()) damages.push_back(b->damage);
    ASSERT_GT(damages.size(), 1u);
    const int d = weapon().info().damage;
    for (int v : damages) {
        EXPECT_GE(v, d);
        // Integer arithmetic, multiplied before it is divided: a base damage of 15 allows up to 45
        // / 2 = 22. Pellets may draw equal values, so only the range is tested.
        EXPECT_LE(v, d * 3 / 2);
    }
}

TEST_F(Firing, SpreadGrowsWhileBelowItsMaximumAndDecaysEachStep) {
    start(4);
    // The record is held as a pointer to const, so the test alters a copy and swaps it in.
    game::WeaponInfo info = weapon().info();
    info.spreadIncreaseBy = 0.02f;
    info.maxSpread = 0.05f;
    weapon().WeaponInfo = std::make_shared<const game::WeaponInfo>(info);
    // 0.04 is below the 0.05 maximum, so the shot adds the full 0.02 and lands on 0.06. The
    // maximum decides whether spread grows; it does not clamp the result. The tolerance leaves
    // room for one decay step.
    weapon().bulletSpread = 0.04f;
    run("down FireButton\n");
    EXPECT_NEAR(weapon().GetBulletSpread(), 0.06f, 0.002f);
    weapon().bulletSpread = 0.06f;
    // Makes the next shot due at once while the trigger is still held. Another 0.02 of growth
    // would fall far outside the tolerance below.
    weapon().lastShotTime = 0;
    run("frames 1\n");
    EXPECT_NEAR(weapon().GetBulletSpread(), 0.06f, 0.004f);  // no growth, only the decay of a step
    run("up FireButton\nwait 1\n");
    // 0.0015 a step while above 0: it ends a little below 0 and stays there.
    EXPECT_LE(weapon().GetBulletSpread(), 0.0f);
    // The last decay step starts above 0 and takes 0.0015, so it cannot end below -0.0015. The
    // rest is room for rounding.
    EXPECT_GT(weapon().GetBulletSpread(), -0.0016f);
}

TEST_F(Firing, ReloadArithmetic) {
    start(3);
    auto& w = weapon();
    // A magazine of 30 with three more in reserve, hence 30/90.
    w.weaponReloadManager = std::make_unique<WeaponReloadManager>(w, 30, 3, 2.0f);
    game::WeaponInfo info = w.info();
    info.reloadSpeed = 2.0f;
    w.WeaponInfo = std::make_shared<const game::WeaponInfo>(info);
    EXPECT_EQ(counter(), "30/90");
    for (int i = 0; i < 30; ++i) w.LaunchBullet(0);
    EXPECT_EQ(counter(), "0/90");
    // The shot that empties the magazine starts the reload itself; nothing here calls StartReload.
    EXPECT_TRUE(mag().isReloading());
    run("wait 2.05\n");
    EXPECT_EQ(counter(), "30/60");

    mag().currentBullets = 12;
    mag().StartReload();
    run("wait 2.05\n");
    // Only the missing rounds leave the reserve: 30 - 12 = 18, and 60 - 18 = 42.
    EXPECT_EQ(counter(), "30/42");
    mag().StartReload();  // full: nothing
    EXPECT_FALSE(mag().isReloading());

    mag().currentBullets = 0;
    mag().allBulletsCount = 5;
    mag().StartReload();
    run("wait 2.05\n");
    // The reserve holds fewer than the 30 needed, so all five move over and the magazine stays
    // partly filled.
    EXPECT_EQ(counter(), "5/0");
    mag().currentBullets = 0;
    EXPECT_FALSE(mag().Shot());
    EXPECT_FALSE(mag().isReloading());  // an empty reserve starts nothing
}

TEST_F(Firing, AnOverdueReloadCompletesWhenAShotIsAskedFor) {
    start(3);
    auto& m = mag();
    m.currentBullets = 0;
    m.StartReload();
    ASSERT_TRUE(m.isReloading());
    // The wall clock says the reload is over although its routine has not run yet.
    m.lastReloadTime -= static_cast<int64_t>(weapon().info().reloadSpeed * 1000) + 10;
    // Shot() finishes the overdue reload before it answers. It takes no bullet itself, which is
    // why the magazine is still full below.
    EXPECT_TRUE(m.Shot());
    EXPECT_FALSE(m.isReloading());
    EXPECT_EQ(m.currentBullets, m.maxBulletsInHolder);
}

TEST_F(Firing, NeitherAReloadNorTheFireAdvanceWhilePaused) {
    start(4);  // the machine gun
    // Slightly longer than the reload, so each wait would be enough to finish it if time counted.
    const std::string speed = std::to_string(weapon().info().reloadSpeed + 0.1f);
    mag().currentBullets = 0;
    mag().StartReload();
    run("tap PauseButton\nwait " + speed + "\n");
    EXPECT_EQ(mag().currentBullets, 0);
    EXPECT_FALSE(mag().Shot());  // the time behind the panel does not make it overdue either
    EXPECT_TRUE(mag().isReloading());
    run("tap ContinueButton\nwait " + speed + "\n");
    // The reserve of 500 gave up 100 to fill the empty magazine.
    EXPECT_EQ(counter(), "100/400");

    // A trigger held behind the panel fires nothing; the game goes on firing once it resumes.
    run("tap PauseButton\n");
    // Called directly instead of through the button. The held state must survive the pause, since
    // nothing presses again after ContinueButton.
    weapon().StartFire();
    run("wait 1\n");
    EXPECT_EQ(shots(), 0u);
    EXPECT_EQ(mag().currentBullets, 100);
    run("tap ContinueButton\nwait 0.5\n");
    EXPECT_GE(shots(), 5u);
}

TEST_F(Firing, AReloadDuringTheRecoilSwingsFromTheRestPoseAndEndsThere) {
    start(3);  // the ak, a rifle
    // The rest pose is read before the first shot, while no recoil has moved the weapon.
    const engine::Vec3 restPos = weapon().transform().localPosition();
    const engine::Quat restRot = weapon().transform().localRotation();
    run("down FireButton\nframes 1\nup FireButton\nframes 2\n");
    ASSERT_LT(weapon().transform().localPosition().z, restPos.z - 0.1f);  // kicked back
    run("tap ReloadButton\nwait 1\n");
    EXPECT_GT(glm::distance(weapon().transform().localPosition(), restPos), 0.1f);  // swung out
    run("wait " + std::to_string(weapon().info().reloadSpeed) + "\n");
    const engine::Vec3 at = weapon().transform().localPosition();
    EXPECT_NEAR(at.x, restPos.x, 1e-3f);
    EXPECT_NEAR(at.y, restPos.y, 1e-3f);
    EXPECT_NEAR(at.z, restPos.z, 1e-3f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The limit allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(weapon().transform().localRotation(), restRot)), 0.99999f);
}

TEST_F(Firing, RecoilAndCrosshairTweensDoNotPileUpWhileFiring) {
    start(4);
    run("frames 2\n");
    // Baseline of tweens already running without fire, so that only those added by shooting are
    // judged.
    const size_t idle = engine::TweenManager::find()->activeCount();
    run("down FireButton\nwait 3\n");
    // Enough shots to make the bound below meaningful: one tween left behind per shot would exceed
    // idle + 8 many times over.
    ASSERT_GE(shots(), 30u);
    // One recoil and a tween per crosshair bar at most, besides what was there.
    EXPECT_LE(engine::TweenManager::find()->activeCount(), idle + 8);
    // The weapon is in recoil at this point, so its stored rest position is used rather than its
    // current one.
    const engine::Vec3 restPos = weapon().startPos;
    run("up FireButton\nwait 1\n");
    EXPECT_NEAR(glm::distance(weapon().transform().localPosition(), restPos), 0.0f, 1e-3f);
}

TEST_F(Firing, APelletHolderGoesWithItsLastPellet) {
    struct Case {
        const char* how;
        bool strikeEveryPellet;
    };
    for (const Case c : {Case{"lifetime", false}, Case{"struck", true}}) {
        start(2);  // xm
        for (int i = 0; i < 3; ++i) weapon().LaunchBullet(0);
        run("frames 1\n");
        auto& scene = sim->driver->engine().scene();
        ASSERT_NE(scene.find("PelletHolder"), nullptr) << c.how;
        if (c.strikeEveryPellet) {
            auto pellets = scene.findObjectsOfType<game::Bullet>();
            // All but one go: the holder stays for the pellet left.
            for (size_t i = 0; i + 1 < pellets.size(); ++i) pellets[i]->DestroyBullet();
            run("frames 1\n");
            ASSERT_EQ(scene.findObjectsOfType<game::Bullet>().size(), 1u) << c.how;
            EXPECT_NE(scene.find("PelletHolder"), nullptr) << c.how;
            scene.findObjectsOfType<game::Bullet>()[0]->DestroyBullet();
            run("frames 1\n");
        } else {
            run("wait 2.1\n");
        }
        EXPECT_EQ(scene.find("PelletHolder"), nullptr) << c.how;
        EXPECT_TRUE(scene.findObjectsOfType<game::Bullet>().empty()) << c.how;
        // Ends this run before the next case starts. Without it, start() would build the new run
        // while the old one is still alive, because the assignment destroys the old one last.
        sim.reset();
    }
}

TEST_F(Firing, AKeptPelletShotIsLaidOutAsANewOneWithEveryPellet) {
    start(2);  // xm
    auto& scene = sim->driver->engine().scene();
    struct Pellet {
        engine::Vec3 position, euler;
        bool active;
    };
    // Local values in child order, so two shots compare pellet by pellet wherever the holder
    // itself stands.
    const auto layout = [](engine::GameObject& holder) {
        std::vector<Pellet> out;
        for (engine::Transform* t : holder.transform().children())
            out.push_back({t->localPosition(), t->localEulerAngles(), t->gameObject().activeSelf()});
        return out;
    };
    weapon().LaunchBullet(0);
    engine::GameObject* holder = scene.find("PelletHolder");
    ASSERT_NE(holder, nullptr);
    // Taken before any frame runs, while the pellets are still where the launch placed them.
    const std::vector<Pellet> fresh = layout(*holder);
    ASSERT_GT(fresh.size(), 1u);
    // The pellets fly apart; two of them strike something and go first.
    run("wait 0.3\n");
    auto pellets = scene.findObjectsOfType<game::Bullet>();
    ASSERT_EQ(pellets.size(), fresh.size());
    pellets[0]->DestroyBullet();
    pellets[1]->DestroyBullet();
    run("wait 2\n");
    // The remaining pellets have expired and find() no longer returns the holder, but the object
    // lives on and its address is compared below.
    ASSERT_EQ(scene.find("PelletHolder"), nullptr);

    weapon().LaunchBullet(0);
    ASSERT_EQ(scene.find("PelletHolder"), holder) << "the kept holder is fired again";
    const std::vector<Pellet> again = layout(*holder);
    ASSERT_EQ(again.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NEAR(glm::distance(again[i].position, fresh[i].position), 0.0f, 1e-5f) << i;
        EXPECT_NEAR(glm::distance(again[i].euler, fresh[i].euler), 0.0f, 1e-3f) << i;
        // Includes the two pellets destroyed early, which must be switched on again.
        EXPECT_TRUE(again[i].active) << i;
    }
    run("frames 1\n");
    EXPECT_EQ(scene.findObjectsOfType<game::Bullet>().size(), fresh.size());
}

TEST_F(Firing, EquippingAnotherRecordDuringAReloadStartsAFreshMagazine) {
    start(3);
    mag().currentBullets = 0;
    mag().StartReload();
    ASSERT_TRUE(mag().isReloading());
    run("wait 0.5\n");
    // Swaps the record while the old reload is still pending; its later end must not touch the new
    // magazine.
    weapon().Setup(scenes::GameContent::get().shopWeapons()[4]);  // the machine gun's record
    EXPECT_EQ(counter(), "100/500");
    run("wait 3\n");  // past the old reload's end
    EXPECT_FALSE(mag().isReloading());
    EXPECT_EQ(counter(), "100/500");
    EXPECT_EQ(mag().currentBullets, 100);
}

TEST_F(Firing, SpawnDrawGivesUpOnAnArenaTooSmallAndBoxesNeedPlaces) {
    start(0);
    auto* spawner = game::GriskSpawner::get();
    // A rectangle within 30 units of the player everywhere.
    spawner->sideLimit1->transform().setPosition({-5, 0, -5});
    spawner->sideLimit2->transform().setPosition({5, 0, 5});
    const engine::Vec3 p = spawner->GetRandomPosBetweenSides();
    // No point can satisfy the distance, yet the call must return, and with a point still inside
    // the 10 by 10 rectangle.
    EXPECT_LE(std::abs(p.x), 5.0f);
    EXPECT_EQ(p.y, 0.0f);
    auto* boxes = game::ShooterPowerUps::get();
    boxes->powerupsPlaces.clear();
    boxes->HandleCurrentWave(2);  // nowhere to drop: nothing happens
    EXPECT_TRUE(boxes->spawnedPowerups.empty());
}

}  // namespace
