// The analytics events of the survival mode.
#pragma once

namespace game::survival_events {

inline constexpr const char* Started = "Survival_started";
inline constexpr const char* PlayerDead = "Survival_player_dead";
inline constexpr const char* PlayerWin = "Survival_player_win";
inline constexpr const char* GoToMenu = "Survival_go_to_menu";
inline constexpr const char* RetryPressed = "Survival_retry_pressed";
// Followed directly by the number of items collected so far.
inline constexpr const char* CollectedItemsPrefix = "Survival_collected_items_";

}  // namespace game::survival_events
