// The player's profile and results as stored: nickname, country index,
// accumulated kills (the score) and the best shooter wave.
#pragma once

#include <cstdint>
#include <string>

namespace game {

class UserPrefsManager {
public:
    static std::string GetNickname();
    static void SetNickname(const std::string& nickname);
    // -1 when no country was ever chosen.
    static int32_t GetCountry();
    static void SetCountry(int32_t country);
    static int32_t GetScore();
    static void SetScore(int32_t score);
    static int32_t GetMaxWave();
    // Writes only a better wave: the stored best never decreases.
    static void SetMaxWave(int32_t maxWave);

private:
    static constexpr const char* PrefNickname = "pref_nickname";
    static constexpr const char* PrefCountry = "pref_country";
    static constexpr const char* PrefScore = "pref_score";
    static constexpr const char* PrefMaxWave = "pref_max_wave";
};

}  // namespace game
