// A box on the arena and what it gives when the player walks up to it.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"

namespace game {

enum class PowerUpType : int32_t { Military = 0, Health = 1 };

class PowerUp : public engine::Component {
public:
    PowerUpType type = PowerUpType::Military;
};

}  // namespace game
