// Boxes between waves: a health box on even waves, an ammunition box on every
// fourth; any box within 2 units of the player is picked up.
#pragma once

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class ShooterPowerUps : public SingletonWithGet<ShooterPowerUps> {
public:
    static constexpr float kPickUpDistance = 2;

    engine::Template militaryBoxTemplate;
    engine::Template healthBoxTemplate;
    std::vector<engine::Handle<engine::GameObject>> powerupsPlaces;
    engine::Handle<engine::Text> powerUpDroppedText;  // its object carries the canvas group
    std::vector<engine::Handle<engine::GameObject>> spawnedPowerups;

    void start() override;
    void HandleCurrentWave(int32_t wave);
    void SpawnItem(const engine::Template& box, bool isMilitary);

protected:
    ShooterPowerUps* getObject() override { return this; }

private:
    engine::Routine CheckPowerUpIsNearPlayer();
};

}  // namespace game
