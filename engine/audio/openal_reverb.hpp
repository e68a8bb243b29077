// The OpenAL backend's room echo: one EFX effect slot every spatial voice
// sends to, loaded with the reverb preset of the moment, and the low-pass a
// walled-off voice is heard through. A new preset is glided to: the slot's
// settings move from the old room's to the new one's over the glide, so
// walking through a door never jumps from one echo to another. On a device
// without ALC_EXT_EFX it is absent and everything plays dry and unfiltered.
#pragma once

#include <memory>

#include "engine/audio/reverb_preset.hpp"

namespace engine {

class OpenAlReverb {
public:
    // Null when the device has no effects or they cannot be made. The
    // device's context must be current, now and whenever this is used.
    [[nodiscard]] static std::unique_ptr<OpenAlReverb> create(void* alcDevice);
    ~OpenAlReverb();
    OpenAlReverb(const OpenAlReverb&) = delete;
    OpenAlReverb& operator=(const OpenAlReverb&) = delete;

    // Glides to the preset over `seconds` (0: at once), from wherever the
    // last glide had got to.
    void load(ReverbPreset preset, float seconds = 0);
    // Moves the glide on by that many seconds.
    void glide(float seconds);
    // How far the glide has come, 0..1 (1: the preset is in full).
    float blend() const { return blend_; }
    // What a source's send is pointed at: the slot, or none for a dry voice.
    void route(unsigned source, bool wet) const;
    // The source's direct path through a low-pass that keeps `highs` (0..1)
    // of the sound above about 5 kHz; 1 takes the filter off.
    void muffle(unsigned source, float highs) const;

    struct Properties;

private:
    struct Api;
    explicit OpenAlReverb(std::unique_ptr<Api> api);
    void write(const Properties& p);

    std::unique_ptr<Api> api_;
    unsigned slot_ = 0;
    unsigned effect_ = 0;
    unsigned filter_ = 0;
    bool eax_ = false;
    std::unique_ptr<Properties> from_, to_, now_;
    float blend_ = 1, glideSeconds_ = 0;
    bool endsDry_ = true;  // the slot is emptied once the glide is done
};

}  // namespace engine
