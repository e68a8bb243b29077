/*
 * Decides where and how large the window opens, and keeps that place in a one-line text file
 * between runs. The line is read and checked first, then chooseWindowPlace combines it with the
 * size and full screen asked for and the desktop's usable area. At exit the new place is written
 * back in the same field order, so reader and writer must change together.
 */
#include "app/window_place.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "base/log.hpp"

namespace app {

namespace {

// Sides past these are a damaged file, not a window.
constexpr int kMinSide = 240, kMaxSide = 16384;

// Shrinks a window too large for the desktop and forgets a position that would put it out of
// sight. An area without size means the desktop is unknown, and the place stays as it was.
WindowPlace fitted(WindowPlace p, const DesktopArea& area) {
    if (area.width <= 0 || area.height <= 0) return p;
    // The tighter side sets one factor for both, which keeps the proportions: at 0.5, 1600x900
    // becomes 800x450.
    const float most = std::min(kMostOfDesktop * static_cast<float>(area.width) / static_cast<float>(p.width),
                                kMostOfDesktop * static_cast<float>(area.height) / static_cast<float>(p.height));
    if (most < 1.0f) {
        p.width = std::max(1, static_cast<int>(std::floor(static_cast<float>(p.width) * most)));
        p.height = std::max(1, static_cast<int>(std::floor(static_cast<float>(p.height) * most)));
    }
    if (p.position) {
        // Judged by the centre, after shrinking. On a 1920x1080 area at 0,0, an 800x600 window at
        // 1500,100 has its centre at 1900,400 and stays; at 1600,100 the centre is at 2000 and the
        // position is dropped.
        const int cx = p.position->first + p.width / 2, cy = p.position->second + p.height / 2;
        const bool onArea = cx >= area.x && cx < area.x + area.width && cy >= area.y && cy < area.y + area.height;
        if (!onArea) p.position.reset();
    }
    return p;
}

}  // namespace

WindowPlace chooseWindowPlace(const std::optional<WindowPlace>& remembered,
                              const std::optional<std::pair<int, int>>& requested, bool fullscreen,
                              const DesktopArea& area) {
    WindowPlace p = remembered.value_or(WindowPlace{});
    // A requested size is taken unfitted, and the remembered position, which belonged to another
    // size, goes.
    if (requested) {
        p.width = requested->first;
        p.height = requested->second;
        p.position.reset();
    } else {
        p = fitted(p, area);
    }
    // A remembered full screen holds even when this run didn't ask for it.
    p.fullscreen = p.fullscreen || fullscreen;
    return p;
}

std::optional<WindowPlace> readWindowPlace(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;  // a first start
    std::string word;
    WindowPlace p;
    int x = 0, y = 0, full = 0;
    std::string positioned;
    // A line reads like "window 1280 720 at 100 50 0". The two coordinates must be there even
    // after "centred", where they are ignored.
    if (!(in >> word >> p.width >> p.height >> positioned >> x >> y >> full) || word != "window" ||
        p.width < kMinSide || p.height < kMinSide || p.width > kMaxSide || p.height > kMaxSide ||
        (positioned != "at" && positioned != "centred") || (full != 0 && full != 1)) {
        base::log(base::Level::Info, "window place " + file.string() + " unreadable; the window opens at its default");
        return std::nullopt;
    }
    if (positioned == "at") p.position = std::make_pair(x, y);
    p.fullscreen = full == 1;
    return p;
}

bool writeWindowPlace(const std::filesystem::path& file, const WindowPlace& p) {
    std::ostringstream line;
    line << "window " << p.width << ' ' << p.height << ' ' << (p.position ? "at" : "centred") << ' '
         << (p.position ? p.position->first : 0) << ' ' << (p.position ? p.position->second : 0) << ' '
         << (p.fullscreen ? 1 : 0) << '\n';
    // Written beside the real file and renamed over it, so a failed write leaves the last good
    // place intact.
    const std::filesystem::path temp = file.string() + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << line.str();
        // Also catches a file that couldn't be opened, since the stream is then already in a
        // failed state.
        if (!out.flush()) {
            base::log(base::Level::Info, "window place " + file.string() + " not kept: cannot write");
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) base::log(base::Level::Info, "window place " + file.string() + " not kept: " + ec.message());
    return !ec;
}

}  // namespace app
