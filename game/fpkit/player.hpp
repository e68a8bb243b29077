// The story player's record: what it has found and done, and how many items
// it has laid into each floor circle. Which step of the story sets each flag,
// and which component reads it, is the story's chain table
// (game/story/story_chain.hpp).
#pragma once

#include <array>
#include <cstdint>

#include "game/fpkit/player_presence.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class Player : public SingletonWithGet<Player>, public PlayerPresence {
public:
    bool griskDestroyed = false;
    bool safeScreamerPassed = false;
    bool hasCrowbar = false;
    bool hasSafeKey = false;
    bool hasReceipt = false;
    std::array<int32_t, 5> govnoObjects{};

    void start() override;

    // Counts one placed item; ids 1 to 8 (2 to 5 share the second circle).
    void addGovnoObject(int32_t id);
    // Which circles are complete: the second needs all four of its items.
    std::array<bool, 5> getGovnoObjects() const;

protected:
    Player* getObject() override { return this; }
};

}  // namespace game
