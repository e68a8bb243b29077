// The rooms a scene's sounds can echo in: one preset at a time for the whole
// mix, chosen by the scene or by the zone the listener stands in; a change
// of room glides from one echo to the next rather than jumping.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class ReverbPreset : uint8_t {
    None,       // dry: open ground, menus
    Room,       // a small furnished room
    House,      // rooms and corridors of a house
    Hallway,    // a long bare corridor
    Bathroom,   // small, tiled, bright
    Basement,   // low, concrete
    Hall,       // a large empty hall
    Cave,       // the other world
    Forest,     // trees around, a faint diffuse tail
    Yard,       // open ground with a house and a fence about it: a short, soft tail
    Arena,      // a walled yard under the sky: walls that answer a shot
};

std::string_view reverbName(ReverbPreset preset);
// "house" -> House (as reverbName spells them); none for other text.
std::optional<ReverbPreset> reverbFromName(std::string_view name);

}  // namespace engine
