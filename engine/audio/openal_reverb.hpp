// The OpenAL backend's room echo: one EFX effect slot every spatial voice
// sends to, loaded with the reverb preset of the moment. On a device without
// ALC_EXT_EFX it is absent and everything plays dry.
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

    void load(ReverbPreset preset);
    // What a source's send is pointed at: the slot, or none for a dry voice.
    void route(unsigned source, bool wet) const;

private:
    struct Api;
    explicit OpenAlReverb(std::unique_ptr<Api> api);

    std::unique_ptr<Api> api_;
    unsigned slot_ = 0;
    unsigned effect_ = 0;
    bool eax_ = false;
};

}  // namespace engine
