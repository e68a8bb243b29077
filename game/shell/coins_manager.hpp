// The coin balance, kept in the stored preferences.
#pragma once

#include <cstdint>

namespace game {

class CoinsManager {
public:
    static int32_t GetCoins();
    // Both saturate at the 32-bit limits: a wrapped balance would be corrupted data.
    static void AddCoins(int32_t newCoins);
    static void RemoveCoins(int32_t newCoins);

private:
    static void SaveCoins(int32_t coins);
    static constexpr const char* PrefCoins = "pref_coins";
};

}  // namespace game
