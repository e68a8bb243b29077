/*
 * Tallies placed items in five slots and reports which slots hold enough; start() zeroes them.
 */
#include "game/fpkit/player.hpp"

#include <string>

#include "engine/core/debug.hpp"

namespace game {

void Player::start() { govnoObjects.fill(0); }

void Player::addGovnoObject(int32_t id) {
    engine::Debug::log("id" + std::to_string(id));
    if (id < 1 || id > 8) return;  // no circle counts it
    // Id 1 goes to slot 0, 2 to 5 to slot 1, and 6 to 8 to slots 2 to 4.
    const int32_t slot = id <= 1 ? id - 1 : id <= 5 ? 1 : id - 4;
    ++govnoObjects[static_cast<size_t>(slot)];
}

std::array<bool, 5> Player::getGovnoObjects() const {
    return {govnoObjects[0] > 0, govnoObjects[1] > 3, govnoObjects[2] > 0, govnoObjects[3] > 0, govnoObjects[4] > 0};
}

}  // namespace game
