/*
 * Passes each value straight to and from the stored preferences, with no copy kept and no range
 * check.
 */
#include "game/shell/user_prefs_manager.hpp"

#include "game/shell/stored_prefs.hpp"

namespace game {

std::string UserPrefsManager::GetNickname() { return stored::getString(PrefNickname, ""); }
void UserPrefsManager::SetNickname(const std::string& nickname) { stored::setString(PrefNickname, nickname); }
int32_t UserPrefsManager::GetCountry() { return stored::getInt(PrefCountry, -1); }
void UserPrefsManager::SetCountry(int32_t country) { stored::setInt(PrefCountry, country); }
int32_t UserPrefsManager::GetScore() { return stored::getInt(PrefScore, 0); }
void UserPrefsManager::SetScore(int32_t score) { stored::setInt(PrefScore, score); }
int32_t UserPrefsManager::GetMaxWave() { return stored::getInt(PrefMaxWave, 0); }

void UserPrefsManager::SetMaxWave(int32_t maxWave) {
    // With 7 stored, 5 or 7 writes nothing and 8 is stored; a missing key reads as 0, so a first
    // wave must be above 0.
    if (GetMaxWave() < maxWave) stored::setInt(PrefMaxWave, maxWave);
}

}  // namespace game
