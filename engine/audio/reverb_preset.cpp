/*
 * Turns reverb presets into text and back by scanning one shared table, so the two directions
 * cannot disagree on a spelling.
 */
#include "engine/audio/reverb_preset.hpp"

#include <array>
#include <utility>

namespace engine {

namespace {
// A preset added to the enum needs a row here and a higher count; without one it is spelled
// "none".
constexpr std::array<std::pair<ReverbPreset, std::string_view>, 11> kNames = {{
    {ReverbPreset::None, "none"},
    {ReverbPreset::Room, "room"},
    {ReverbPreset::House, "house"},
    {ReverbPreset::Hallway, "hallway"},
    {ReverbPreset::Bathroom, "bathroom"},
    {ReverbPreset::Basement, "basement"},
    {ReverbPreset::Hall, "hall"},
    {ReverbPreset::Cave, "cave"},
    {ReverbPreset::Forest, "forest"},
    {ReverbPreset::Yard, "yard"},
    {ReverbPreset::Arena, "arena"},
}};
}  // namespace

std::string_view reverbName(ReverbPreset preset) {
    for (const auto& [p, name] : kNames)
        if (p == preset) return name;
    return "none";
}

std::optional<ReverbPreset> reverbFromName(std::string_view name) {
    // The match is exact and case-sensitive: "House" finds nothing, while "none" yields
    // ReverbPreset::None, not an empty result.
    for (const auto& [p, n] : kNames)
        if (n == name) return p;
    return std::nullopt;
}

}  // namespace engine
