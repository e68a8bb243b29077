/*
 * Keeps no copy of the balance: each change reads the stored value, computes in 64 bits and writes
 * the result back.
 */
#include "game/shell/coins_manager.hpp"

#include <algorithm>
#include <limits>

#include "game/shell/stored_prefs.hpp"

namespace game {

// For example, 2147483647 plus 1 arrives as 2147483648 and is stored as 2147483647.
static int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t CoinsManager::GetCoins() { return stored::getInt(PrefCoins, 0); }

void CoinsManager::AddCoins(int32_t newCoins) { SaveCoins(saturate(int64_t{GetCoins()} + newCoins)); }

// There is no floor at zero: removing 50 from 20 stores -30.
void CoinsManager::RemoveCoins(int32_t newCoins) { SaveCoins(saturate(int64_t{GetCoins()} - newCoins)); }

void CoinsManager::SaveCoins(int32_t coins) { stored::setInt(PrefCoins, coins); }

}  // namespace game
