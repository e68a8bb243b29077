// The echo of a room: while the listener stands inside the zone's box (centred
// on its object, axis-aligned, `size` across), every sound in the world plays
// with the zone's reverb. Where zones overlap the smallest wins; a zone for
// the whole scene is the fallback where no box holds the listener. Scene
// builders add one with wholeScene for a scene's own room sound. Zones need
// the AudioSystem installed before their scene loads, as sources do.
#pragma once

#include "engine/audio/reverb_preset.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class ReverbZone : public Component {
public:
    ReverbPreset preset = ReverbPreset::Room;
    // Metres along X, Y and Z; ignored for a zone of the whole scene.
    Vec3 size{10, 4, 10};
    bool wholeScene = false;

    bool contains(const Vec3& point) const;
    // The box's volume; what decides between overlapping zones.
    float volume() const { return size.x * size.y * size.z; }

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
