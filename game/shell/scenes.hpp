// The build indices of the game's scenes: every load is by this number.
#pragma once

namespace game::scenes {

inline constexpr int MainMenu = 0;
inline constexpr int Story = 1;
inline constexpr int Survival = 2;
inline constexpr int Shooter = 3;
inline constexpr int Shop = 4;

}  // namespace game::scenes
