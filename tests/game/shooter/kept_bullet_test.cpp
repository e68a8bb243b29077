// A bullet that dies is kept by its weapon and fired again: the kept one must
// strike, fly and live exactly as a new one does.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shooter/weapon.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

// Takes the damage of every bullet that strikes it and removes the bullet,
// as a Grisk does.
class Target : public engine::Component {
public:
    std::vector<int> damages;
    void onCollisionEnter(const engine::Collision& c) override {
        GameObject* o = c.gameObject();
        auto* b = o ? o->getComponent<game::Bullet>() : nullptr;
        if (!b) return;
        damages.push_back(b->damage);
        b->DestroyBullet();
    }
};

struct KeptBullets : ::testing::Test, testing_support::GameFixture {
    static constexpr int kDamage = 10;
    game::Weapon* weapon = nullptr;
    Target* target = nullptr;

    // The gun at the origin facing +z; with a wall, the wall 10 m ahead.
    void build(bool withWall) {
        load([&](engine::Scene& s) {
            if (withWall) {
                GameObject& wall = s.createObject("Wall");
                wall.transform().setPosition({0, 0, 10});
                wall.addComponent<engine::BoxCollider>().setSize({10, 10, 1});
                target = &wall.addComponent<Target>();
            }
            GameObject& gun = s.createObject("Gun");
            auto info = std::make_shared<game::WeaponInfo>();
            info->damage = kDamage;
            info->fireDistance = 30;
            info->bulletsInHolder = 100;
            info->holdersCount = 1;
            info->fireRate = 0.1f;
            weapon = &gun.addComponent<game::Weapon>();
            weapon->WeaponInfo = info;
            weapon->bullet = [](engine::Scene& sc) -> GameObject& {
                GameObject& b = sc.createObject("Bullet");
                b.tag = game::Bullet::kTag;
                auto& body = b.addComponent<engine::Rigidbody>();
                body.setUseGravity(false);
                body.setContinuousCollision(true);
                b.addComponent<engine::SphereCollider>().setRadius(0.05f);
                b.addComponent<game::Bullet>();
                return b;
            };
        });
        frame();
    }
    GameObject* flying() { return current().find("Bullet"); }
    size_t bulletsMade() { return current().findObjectsOfType<game::Bullet>(true).size(); }
};

TEST_F(KeptBullets, AKeptBulletStrikesOnceAndFliesAsANewOne) {
    build(true);
    weapon->LaunchBullet(0);
    GameObject* first = flying();
    ASSERT_NE(first, nullptr);
    const int flight = framesUntil([&] { return target->damages.size() == 1; }, 120);
    ASSERT_GT(flight, 0);
    ASSERT_LT(flight, 50);
    // The next shot a whole second (50 fixed steps) after the first, so both
    // meet the steps at the same phase of the frame.
    frames(60 - flight);
    EXPECT_EQ(target->damages.size(), 1u) << "a bullet strikes once";
    EXPECT_EQ(flying(), nullptr) << "a bullet that struck is out of the world";
    EXPECT_EQ(weapon->bulletPool.idleCount(), 1u);

    weapon->LaunchBullet(0);
    EXPECT_EQ(flying(), first) << "the kept bullet is fired again";
    // Nothing of its first flight is left: no speed, no contact with the wall.
    EXPECT_EQ(framesUntil([&] { return target->damages.size() == 2; }, 120), flight);
    frames(10);
    EXPECT_EQ(target->damages.size(), 2u);
    for (int d : target->damages) {
        EXPECT_GE(d, kDamage);
        EXPECT_LE(d, kDamage * 3 / 2);
    }
    EXPECT_EQ(bulletsMade(), 1u);
}

TEST_F(KeptBullets, AKeptBulletLivesItsTimeAgainAndOneDestroyedElsewhereIsReplaced) {
    build(false);
    std::vector<int> lives;
    for (int round = 0; round < 3; ++round) {
        weapon->LaunchBullet(0);
        ASSERT_NE(flying(), nullptr);
        lives.push_back(framesUntil([&] { return flying() == nullptr; }, 600));
    }
    // A new bullet's two seconds start in the frame after the shot, and so do a kept one's.
    EXPECT_EQ(lives[0], 121);
    EXPECT_EQ(lives[1], lives[0]);
    EXPECT_EQ(lives[2], lives[0]);
    EXPECT_EQ(bulletsMade(), 1u);

    // Something else destroys the kept one: the next shot makes a new one.
    for (auto* b : current().findObjectsOfType<game::Bullet>(true)) engine::destroy(b->gameObject());
    frame();
    weapon->LaunchBullet(0);
    ASSERT_NE(flying(), nullptr);
    EXPECT_EQ(framesUntil([&] { return flying() == nullptr; }, 600), lives[0]);
    EXPECT_EQ(bulletsMade(), 1u);
}

}  // namespace
