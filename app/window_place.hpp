// Where the game's window opens and how large: what the player last left it
// at (kept in the data directory), or a size that fits the desktop. Plain
// numbers, so the rules are tested without a display.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

namespace app {

struct WindowPlace {
    int width = 1280, height = 720;
    // Where its top-left corner was; unset: centred.
    std::optional<std::pair<int, int>> position;
    bool fullscreen = false;

    bool operator==(const WindowPlace&) const = default;
};

struct DesktopArea {
    int x = 0, y = 0, width = 0, height = 0;  // the usable area: the screen less its panels
};

// A new window takes at most this much of the usable area each way.
inline constexpr float kMostOfDesktop = 0.8f;

// `requested` (--size) as it is; else the remembered size; else 1280×720;
// either of the last two made to fit kMostOfDesktop of the area, keeping its
// shape. A remembered position is kept only while the window's middle lies
// on the area. `fullscreen` (--fullscreen) adds to what was remembered.
WindowPlace chooseWindowPlace(const std::optional<WindowPlace>& remembered,
                              const std::optional<std::pair<int, int>>& requested, bool fullscreen,
                              const DesktopArea& area);

// The place kept in `file`; nothing (and a debug line) when it is missing or unreadable.
std::optional<WindowPlace> readWindowPlace(const std::filesystem::path& file);
// False, with a debug line, when it could not be written.
bool writeWindowPlace(const std::filesystem::path& file, const WindowPlace& place);

}  // namespace app
