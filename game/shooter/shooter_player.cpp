#include "game/shooter/shooter_player.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/leaderboard/cloud_store_manager.hpp"
#include "game/shell/coins_manager.hpp"
#include "game/shell/stored_prefs.hpp"
#include "game/shell/user_prefs_manager.hpp"
#include "game/shell/weapons_prefs.hpp"
#include "game/shooter/damage_effect.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/retry_screen_manager.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

namespace {

// Stored totals stop at the 32-bit limit, as the coins do: a wrapped total
// would go to the leaderboard as a negative score.
int32_t saturatingSum(int32_t a, int32_t b) {
    // The sum is taken in 64 bits, so it cannot overflow before the clamp: 2147483647 + 5 gives
    // 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void ShooterPlayer::start() {
    SetupWeapon();
    deathAudioSource = engine::Handle<engine::AudioSource>(gameObject().getComponent<engine::AudioSource>());
}

// Switches on the weapon chosen in the stored preferences. With an empty list no slot passes the
// size check, so no weapon is activated.
void ShooterPlayer::SetupWeapon() {
    const int32_t stored = WeaponsPrefs::GetCurrentWeaponIndex();
    const int32_t slot = WeaponsPrefs::weaponSlot(stored, weapons.size());
    if (slot != stored) engine::Debug::log("stored weapon " + std::to_string(stored) + " is not in the list: weapon 0 used");
    if (static_cast<size_t>(slot) < weapons.size())
        if (auto* w = weapons[static_cast<size_t>(slot)].get()) w->setActive(true);
}

void ShooterPlayer::DamagePlayer(int32_t damage) {
    // Comes before the health drops, because the effect ignores a dead player and the killing bite
    // should flash too.
    if (auto* d = DamageEffect::get()) d->ShowDamageEffect(damage);
    if (auto* cam = PlayerCamController::get()) cam->AnimateDamage();
    healthCount -= damage;
    // Zero passes both tests: a bite of 20 at health 20 shows 0 and then runs Death.
    if (healthCount >= 0) UpdateHealthText();
    if (healthCount <= 0) Death();
}

void ShooterPlayer::UpdateHealthText() {
    if (auto* t = healthText.get()) t->setText(std::to_string(healthCount));
    if (auto* t = remainingGrisksText.get()) t->setText(std::to_string(remainingGrisks()));
    if (auto* t = coinsText.get()) t->setText(std::to_string(gainedCoins));
    // A kill pays 10 coins and nothing else adds to gainedCoins here, so 70 coins read as 7 kills.
    if (auto* t = killsText.get()) t->setText("kills: " + std::to_string(gainedCoins / 10));
}

int ShooterPlayer::remainingGrisks() const {
    // The scene keeps its Grisks in a list of their own, so a horde's bites
    // each counting them afresh walk only the Grisks.
    int remaining = 0;
    gameObject().scene().forEachObjectOfType<ShooterGrisk>([&](const ShooterGrisk& g) {
        // A dead Grisk stays in the scene while it topples, so it has to be left out by its flag.
        if (!g.griskDied) ++remaining;
    });
    return remaining;
}

// Grisks that fall because the player died call this too; the health check keeps them from paying.
void ShooterPlayer::OnGriskKill() {
    if (healthCount > 0) gainedCoins += 10;
    UpdateHealthText();
}

void ShooterPlayer::AddToHealthCount(int32_t count) {
    healthCount += count;
    UpdateHealthText();
}

void ShooterPlayer::Death() {
    if (deathAnimStarted) return;
    deathAnimStarted = true;
    CoinsManager::AddCoins(gainedCoins);
    UserPrefsManager::SetScore(saturatingSum(UserPrefsManager::GetScore(), gainedCoins / 10));
    if (auto* s = GriskSpawner::get()) UserPrefsManager::SetMaxWave(s->GetCurrentWave());
    // The game's results are saved together, before the leaderboard hears of them.
    stored::flush();
    CloudStoreManager::UpdateUserInfo();
    if (auto* a = deathAudioSource.get()) a->play();
    dropWeapon();
    if (auto* cam = PlayerCamController::get())
        cam->StartDeathAnim([] {
            if (auto* r = RetryScreenManager::get()) r->Show();
        });
}

// Turns the held gun into a loose physics object. It is disarmed first, so the weapon is told
// before it leaves the player's hands.
void ShooterPlayer::dropWeapon() {
    Weapon* w = Weapon::get();
    if (!w) return;
    w->Disarm();
    engine::GameObject& o = w->gameObject();
    // The world position is read before the parent is removed and set again afterwards, so the gun
    // starts falling from where it was held.
    const engine::Vec3 at = o.transform().position();
    o.transform().setParent(nullptr);
    o.transform().setPosition(at);
    // Kept off in the player's hands, where it would catch the player's own
    // body and shots; on the ground it is what the gun lands on.
    for (engine::Collider* c : o.getComponentsInChildren<engine::Collider>(true)) c->setEnabled(true);
    auto& body = o.addComponent<engine::Rigidbody>();
    body.setMass(5);
    body.setDrag(0.7f);
    body.setContinuousCollision(true);
    body.setAngularDrag(0.8f);
    // An impulse of 100 on a mass of 5 throws the gun forward at about 20 units per second; the
    // random torque makes it tumble differently each time.
    body.addForce(transform().forward() * 100.0f, engine::ForceMode::Impulse);
    const float x = static_cast<float>(engine::Random::range(-900, 900));
    const float y = static_cast<float>(engine::Random::range(-900, 900));
    const float z = static_cast<float>(engine::Random::range(-900, 900));
    body.addTorque({x, y, z}, engine::ForceMode::Force);
}

}  // namespace game
