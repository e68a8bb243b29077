/*
 * Keeps one list of the boxes lying on the map. start() puts the boxes already in the scene into
 * it and launches a polling routine; a wave may add another through SpawnItem. The routine
 * measures the player's distance to the listed boxes, applies what was picked up and destroys it,
 * so a box outside the list cannot be collected.
 */
#include "game/shooter/shooter_power_ups.hpp"

#include <algorithm>

#include "engine/core/debug.hpp"
#include "engine/core/random.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/shooter/power_up.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

void ShooterPowerUps::start() {
    for (PowerUp* p : gameObject().scene().findObjectsOfType<PowerUp>())
        spawnedPowerups.emplace_back(p->gameObject());
    startRoutine(CheckPowerUpIsNearPlayer());
}

void ShooterPowerUps::HandleCurrentWave(int32_t wave) {
    // Fourth waves are even too, so they have to be tested first: wave 8 drops ammunition, wave 6
    // health, wave 7 nothing.
    if (wave % 4 == 0)
        SpawnItem(militaryBoxTemplate, true);
    else if (wave % 2 == 0)
        SpawnItem(healthBoxTemplate, false);
}

void ShooterPowerUps::SpawnItem(const engine::Template& box, bool isMilitary) {
    if (powerupsPlaces.empty() || !box) {
        engine::Debug::log("ShooterPowerUps: no place or no template to drop a box");
        return;
    }
    // The last place of the list is never chosen; with one place, that one.
    const int last = std::max(0, static_cast<int>(powerupsPlaces.size()) - 2);
    // The upper bound is exclusive: five places give last = 3 and a draw from 0 to 3.
    const int index = engine::Random::range(0, last + 1);
    engine::GameObject* place = powerupsPlaces[static_cast<size_t>(index)].get();
    if (!place) return;
    engine::Vec3 at = place->transform().position();
    if (isMilitary) at.y += 0.182f;
    engine::GameObject& made = engine::instantiate(box, at, engine::kIdentityRotation);
    // Listed before the label is looked up, so the box can be picked up even when there is no text
    // to announce it.
    spawnedPowerups.emplace_back(made);
    engine::Text* label = powerUpDroppedText.get();
    if (!label) return;
    label->setText(std::string("Box with ") + (isMilitary ? "ammo" : "health") + " was spawned on map");
    if (auto* group = label->gameObject().getComponent<engine::CanvasGroup>())
        engine::Sequence::create()
            .append(engine::tweenFade(*group, 1, 1))
            .appendInterval(5)
            .append(engine::tweenFade(*group, 0, 1));
}

engine::Routine ShooterPowerUps::CheckPowerUpIsNearPlayer() {
    while (true) {
        co_await engine::wait(0.4);
        ShooterPlayer* player = ShooterPlayer::get();
        if (!player) continue;
        const engine::Vec3 at = player->gameObject().transform().position();
        std::vector<engine::Handle<engine::GameObject>> keep;
        std::vector<engine::GameObject*> picked;
        for (auto& h : spawnedPowerups) {
            engine::GameObject* box = h.get();
            if (!box) continue;  // gone some other way
            if (glm::distance(box->transform().position(), at) < kPickUpDistance)
                picked.push_back(box);
            else
                keep.push_back(h);
        }
        // The list is replaced before the picked boxes are destroyed, so a box pays out once and
        // no handle to it stays behind.
        spawnedPowerups = std::move(keep);
        for (engine::GameObject* box : picked) {
            const PowerUp* p = box->getComponent<PowerUp>();
            if (p && p->type == PowerUpType::Health) {
                // Gives 40, 60 or 80 health, as the draw is 2, 3 or 4.
                player->AddToHealthCount(20 * engine::Random::range(2, 5));
            } else if (p) {
                if (Weapon* w = Weapon::get(); w && w->weaponReloadManager)
                    w->weaponReloadManager->AddToAllBullets(10 * engine::Random::range(20, 40));
            }
            engine::destroy(*box);
        }
    }
}

}  // namespace game
