/*
 * Runs the trigger as a routine that waits for the fire rate, asks the reload manager whether a
 * round is ready, widens the spread and launches a shot. LaunchBullet aims from the screen centre,
 * pushes a pooled bullet or its pellets, takes a round off the magazine, stamps the time and plays
 * the recoil. An emptied magazine starts a reload at once. Recoil and reload gesture move the same
 * transform, so the gesture ends a running recoil first.
 */
#include "game/shooter/weapon.hpp"

#include "engine/core/random.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"
#include "game/shooter/aim_increase_animator.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shell/services.hpp"
#include "game/shell/settings_prefs.hpp"
#include "platform/vibration.hpp"

namespace game {

// Falls back to a blank record while none is set, so callers need no null check. Setup can replace
// the record, so the reference should not be kept across it.
const game::WeaponInfo& Weapon::info() const {
    static const game::WeaponInfo blank;
    return WeaponInfo ? *WeaponInfo : blank;
}

void Weapon::start() {
    if (!weaponReloadManager)
        weaponReloadManager = std::make_unique<WeaponReloadManager>(*this, info().bulletsInHolder, info().holdersCount,
                                                                    info().reloadSpeed);
    startPos = transform().localPosition();
    audioSource = engine::Handle<engine::AudioSource>(gameObject().getComponent<engine::AudioSource>());
}

void Weapon::Setup(WeaponRecord weaponInfo) {
    // The old manager's reload routine runs on this component and would wake
    // into a freed manager.
    if (weaponReloadManager) weaponReloadManager->StopReload();
    // Position and record come before the new manager: its constructor stores the local pose as
    // the rest pose of the reload gesture and fills the magazine from the numbers passed in.
    transform().setLocalPosition({0.5f, 0, 0});
    WeaponInfo = std::move(weaponInfo);
    weaponReloadManager = std::make_unique<WeaponReloadManager>(*this, info().bulletsInHolder, info().holdersCount,
                                                                info().reloadSpeed);
}

void Weapon::fixedUpdate() {
    if (bulletSpread > 0) bulletSpread -= 0.0015f;
}

void Weapon::lateUpdate() { bulletPool.putAwayRetired(); }

void Weapon::onDisable() { bulletPool.putAwayRetired(); }

void Weapon::StartFire() {
    if (!fireRoutine && !disarmed) fireRoutine = startRoutine(Fire());
}

void Weapon::StopFire() {
    if (!fireRoutine) return;
    stopRoutine(fireRoutine);
    fireRoutine = {};
}

void Weapon::Disarm() {
    // Raised first because StartFire and StartReload test it, so neither can start again behind
    // the stops below.
    disarmed = true;
    StopFire();
    if (weaponReloadManager) weaponReloadManager->StopReload();
    engine::killTweensOf(gameObject());
}

// One launched shot ends the routine unless holdToFire is set. A refused shot does not end it, so
// a held trigger fires once the reload is over.
engine::Routine Weapon::Fire() {
    while (true) {
        // A trigger held behind the pause panel waits with the fire rate's polls.
        while (!IsFireRateTimePassed() || engine::Time::timeScale() <= 0) co_await engine::waitRealtime(0.03);
        if (!weaponReloadManager || !weaponReloadManager->Shot()) {
            // A tenth longer than the reload: with a reloadSpeed of 2 it sleeps 2.2 seconds, and
            // the next Shot() can finish a reload that is overdue by then.
            co_await engine::waitRealtime(info().reloadSpeed + info().reloadSpeed * 0.1);
            continue;
        }
        if (bulletSpread < info().maxSpread) bulletSpread += info().spreadIncreaseBy;
        LaunchBullet(bulletSpread);
        co_await engine::waitRealtime(info().fireRate);
        if (!info().holdToFire) co_return;
    }
}

// A base damage of 20 draws between 20 and 30, with the fraction cut off. Each pellet draws its
// own.
int32_t Weapon::drawDamage() const {
    const float d = static_cast<float>(info().damage);
    return static_cast<int32_t>(engine::Random::range(d, 1.5f * d));
}

void Weapon::LaunchBullet(float spread) {
    // The player's vibration setting is the one gate: off, the platform never hears of it.
    if (auto* v = game::services().vibration; v && SettingsPrefs::Vibration()) {
        vibration_.assign({0, info().vibroForce});
        v->vibrate(vibration_, -1);
    }
    if (auto* a = audioSource.get()) a->play();

    engine::RaycastHit hit;
    const engine::Camera::Ray ray = GetRayForBullet();
    const bool hasHit = engine::Physics::raycast(ray.origin, ray.direction, hit);
    const engine::Vec3 muzzle = bulletOut ? bulletOut->transform().position() : transform().position();

    if (bullet) {
        engine::GameObject& shot = bulletPool.take(bullet, muzzle, transform().rotation());
        if (auto* b = shot.getComponent<Bullet>()) b->firedBy = *this;
        for (engine::Transform* child : shot.transform().children())
            if (auto* b = child->gameObject().getComponent<Bullet>()) {
                b->holder = engine::Handle<engine::GameObject>(shot);
                b->firedBy = *this;
            }
        const bool pellets = info().type == WeaponType::Heavy && shot.transform().childCount() > 1;
        if (pellets) {
            // The holder is turned before the pellets are pushed, since each flies along its own
            // forward axis. The random roll varies the pattern from shot to shot; the spread value
            // plays no part here.
            if (hasHit) shot.transform().lookAt(hit.point);
            engine::Vec3 e = shot.transform().eulerAngles();
            e.z += static_cast<float>(engine::Random::range(0, 360));
            shot.transform().setEulerAngles(e);
            for (engine::Transform* child : shot.transform().children()) {
                if (auto* body = child->gameObject().getComponent<engine::Rigidbody>())
                    body->addForce(child->forward() * info().fireDistance, engine::ForceMode::Impulse);
                if (auto* b = child->gameObject().getComponent<Bullet>()) b->StartMove(drawDamage());
            }
        } else {
            // Without a hit the bullet keeps the gun's rotation and gets no spread. The distance
            // for the spread is measured to the hit object's position, not to the hit point.
            if (hasHit && hit.transform)
                shot.transform().lookAt(hit.point + GetSpreadVector(spread, hit.transform->position()));
            if (auto* body = shot.getComponent<engine::Rigidbody>())
                body->addForce(shot.transform().forward() * info().fireDistance, engine::ForceMode::Impulse);
            if (auto* b = shot.getComponent<Bullet>()) b->StartMove(drawDamage());
        }
    }

    if (weaponReloadManager) {
        weaponReloadManager->currentBullets -= 1;
        weaponReloadManager->UpdateCurrentBulletsText();
    }
    SaveLastShootTime();
    AnimateShot();
    if (auto* aim = AimIncreaseAnimator::get()) aim->AnimateAim(info());
    // Comes after AnimateShot because the rifle's reload gesture stops the recoil; in the other
    // order a fresh recoil would pull against the gesture.
    if (weaponReloadManager && weaponReloadManager->currentBullets == 0) weaponReloadManager->StartReload();
}

engine::Camera::Ray Weapon::GetRayForBullet() const {
    engine::Camera* cam = engine::Camera::main();
    const engine::Screen& screen = gameObject().scene().engine().screen();
    const engine::Vec2 centre(static_cast<float>(screen.width() / 2), static_cast<float>(screen.height() / 2));
    if (!cam) return {transform().position(), transform().forward()};
    return cam->screenPointToRay(centre, static_cast<float>(screen.width()), static_cast<float>(screen.height()));
}

engine::Vec3 Weapon::GetSpreadVector(float s, const engine::Vec3& target) const {
    // Scaling by distance keeps the angle about the same: a spread of 0.05 shifts the aim by up to
    // 0.5 on each axis at 10 units and by up to 1 at 20.
    const float d = glm::distance(transform().position(), target);
    const float a = engine::Random::range(-s, s);
    const float b = engine::Random::range(-s, s);
    const float c = engine::Random::range(-s, s);
    // World axes: up × a, forward × b, right × c.
    return {d * c, d * a, d * b};
}

bool Weapon::IsFireRateTimePassed() const {
    return static_cast<float>(engine::Time::wallClockMillis() - lastShotTime) > info().fireRate * 1000.0f;
}

void Weapon::SaveLastShootTime() { lastShotTime = engine::Time::wallClockMillis(); }

void Weapon::StopRecoil() {
    // Rewound alone a sequence only pauses, and a paused one is never auto-killed.
    sequence.rewind();
    sequence.kill();
}

void Weapon::AnimateShot() {
    StopRecoil();
    engine::Transform& t = transform();
    // vibroForce also sets the strength of the kick: 10 moves the gun back 0.2 units.
    const engine::Vec3 kicked = startPos - engine::Vec3(0, 0, 1) * (static_cast<float>(info().vibroForce) / 50.0f);
    sequence = engine::Sequence::create().append(engine::tweenLocalMove(t, kicked, 0.1f)).append(
        engine::tweenLocalMove(t, startPos, 0.6f));
}

}  // namespace game
