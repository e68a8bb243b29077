/*
 * Runs one reverb effect, one effect slot and one low-pass filter for all sources, and moves the
 * reverb gradually from room to room. load() sets the two ends of a glide; glide() puts now_
 * between them and passes it to write(), which sets the effect and attaches it to the slot.
 * route() and muffle() work on single sources: one sends a source to the slot, the other dulls its
 * direct sound. OpenAL calls act on the current context, so the context create() ran in must be
 * current for all of them, destruction included.
 */
#include "engine/audio/openal_reverb.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>

#include "engine/core/debug.hpp"

namespace engine {

// The EFX functions are an extension and have to be looked up at run time. None may be called
// until load() has returned true.
struct OpenAlReverb::Api {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;

    template <class F>
    static bool get(F& f, const char* name) {
        f = reinterpret_cast<F>(alGetProcAddress(name));
        return f != nullptr;
    }
    bool load() {
        // Stops at the first name not found and leaves the later pointers null; create() then
        // drops the whole table.
        return get(genEffects, "alGenEffects") && get(deleteEffects, "alDeleteEffects") &&
               get(effecti, "alEffecti") && get(effectf, "alEffectf") && get(effectfv, "alEffectfv") &&
               get(genSlots, "alGenAuxiliaryEffectSlots") && get(deleteSlots, "alDeleteAuxiliaryEffectSlots") &&
               get(sloti, "alAuxiliaryEffectSloti") && get(genFilters, "alGenFilters") &&
               get(deleteFilters, "alDeleteFilters") && get(filteri, "alFilteri") && get(filterf, "alFilterf");
    }
};

// Holds the full EAX set even when the device has only the standard reverb; write() picks what
// that one understands.
struct OpenAlReverb::Properties {
    EFXEAXREVERBPROPERTIES p{};
};

namespace {

// OpenAL Soft's own presets (the Creative environment set): rooms measured by
// people who tune reverbs, rather than numbers of ours.
EFXEAXREVERBPROPERTIES propertiesOf(ReverbPreset preset) {
    // The preset macros expand to brace lists, so each return fills the struct directly.
    switch (preset) {
        case ReverbPreset::Room: return EFX_REVERB_PRESET_WOODEN_SMALLROOM;
        case ReverbPreset::House: return EFX_REVERB_PRESET_WOODEN_MEDIUMROOM;
        case ReverbPreset::Hallway: return EFX_REVERB_PRESET_HALLWAY;
        case ReverbPreset::Bathroom: return EFX_REVERB_PRESET_BATHROOM;
        case ReverbPreset::Basement: return EFX_REVERB_PRESET_STONEROOM;
        case ReverbPreset::Hall: return EFX_REVERB_PRESET_AUDITORIUM;
        case ReverbPreset::Cave: return EFX_REVERB_PRESET_CAVE;
        case ReverbPreset::Forest: return EFX_REVERB_PRESET_FOREST;
        case ReverbPreset::Yard: return EFX_REVERB_PRESET_OUTDOORS_BACKYARD;
        case ReverbPreset::Arena: return EFX_REVERB_PRESET_CITY_STREETS;
        case ReverbPreset::None: break;
    }
    // Reached for None, which the constructor asks for and silences at once; load() handles None
    // without coming here.
    return EFX_REVERB_PRESET_GENERIC;
}

// Straight-line blend: t 0 gives a, t 1 gives b, and a decay of 1 s going to 3 s is 1.5 s at t
// 0.25. A field added here must also be sent by write() to be heard.
EFXEAXREVERBPROPERTIES mix(const EFXEAXREVERBPROPERTIES& a, const EFXEAXREVERBPROPERTIES& b, float t) {
    auto at = [t](float x, float y) { return x + (y - x) * t; };
    // Starting from b gives the one field not blended, the on/off iDecayHFLimit, its target value
    // from the first step.
    EFXEAXREVERBPROPERTIES m = b;
    m.flDensity = at(a.flDensity, b.flDensity);
    m.flDiffusion = at(a.flDiffusion, b.flDiffusion);
    m.flGain = at(a.flGain, b.flGain);
    m.flGainHF = at(a.flGainHF, b.flGainHF);
    m.flGainLF = at(a.flGainLF, b.flGainLF);
    m.flDecayTime = at(a.flDecayTime, b.flDecayTime);
    m.flDecayHFRatio = at(a.flDecayHFRatio, b.flDecayHFRatio);
    m.flDecayLFRatio = at(a.flDecayLFRatio, b.flDecayLFRatio);
    m.flReflectionsGain = at(a.flReflectionsGain, b.flReflectionsGain);
    m.flReflectionsDelay = at(a.flReflectionsDelay, b.flReflectionsDelay);
    m.flLateReverbGain = at(a.flLateReverbGain, b.flLateReverbGain);
    m.flLateReverbDelay = at(a.flLateReverbDelay, b.flLateReverbDelay);
    for (int i = 0; i < 3; ++i) {
        m.flReflectionsPan[i] = at(a.flReflectionsPan[i], b.flReflectionsPan[i]);
        m.flLateReverbPan[i] = at(a.flLateReverbPan[i], b.flLateReverbPan[i]);
    }
    m.flEchoTime = at(a.flEchoTime, b.flEchoTime);
    m.flEchoDepth = at(a.flEchoDepth, b.flEchoDepth);
    m.flModulationTime = at(a.flModulationTime, b.flModulationTime);
    m.flModulationDepth = at(a.flModulationDepth, b.flModulationDepth);
    m.flAirAbsorptionGainHF = at(a.flAirAbsorptionGainHF, b.flAirAbsorptionGainHF);
    m.flHFReference = at(a.flHFReference, b.flHFReference);
    m.flLFReference = at(a.flLFReference, b.flLFReference);
    m.flRoomRolloffFactor = at(a.flRoomRolloffFactor, b.flRoomRolloffFactor);
    return m;
}

// A room with its echo turned all the way down: what a glide into or out of dry passes through.
EFXEAXREVERBPROPERTIES silenced(EFXEAXREVERBPROPERTIES p) {
    // The other settings stay, so a fade changes how loud the room is and not its character.
    p.flGain = 0;
    return p;
}

}  // namespace

// alcDevice must point to an ALCdevice. Null comes back when the extension, one of its functions
// or one of the three objects cannot be had.
std::unique_ptr<OpenAlReverb> OpenAlReverb::create(void* alcDevice) {
    if (!alcIsExtensionPresent(static_cast<ALCdevice*>(alcDevice), "ALC_EXT_EFX")) return nullptr;
    auto api = std::make_unique<Api>();
    if (!api->load()) return nullptr;
    std::unique_ptr<OpenAlReverb> r(new OpenAlReverb(std::move(api)));
    // OpenAL keeps the first error until it is read. Clearing an old one here keeps it from being
    // blamed on the three calls below, which share one check.
    alGetError();
    r->api_->genSlots(1, &r->slot_);
    r->api_->genEffects(1, &r->effect_);
    r->api_->genFilters(1, &r->filter_);
    if (alGetError() != AL_NO_ERROR) {
        Debug::log("audio: the device's effects could not be set up; sounds play dry");
        return nullptr;  // the destructor frees whichever was made
    }
    // The richer EAX reverb where the device has it, the standard one otherwise.
    r->api_->effecti(r->effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    // The check above left no error pending, so one found here means the EAX type was refused.
    // Reading it also clears it.
    r->eax_ = alGetError() == AL_NO_ERROR;
    if (!r->eax_) r->api_->effecti(r->effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    r->api_->filteri(r->filter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    return r;
}

OpenAlReverb::OpenAlReverb(std::unique_ptr<Api> api)
    : api_(std::move(api)), from_(std::make_unique<Properties>()), to_(std::make_unique<Properties>()),
      now_(std::make_unique<Properties>()) {
    // All three sets begin as the same silent reverb, so the first load() has valid values to
    // start from.
    now_->p = silenced(propertiesOf(ReverbPreset::None));
    *from_ = *to_ = *now_;
}

// EFX will not delete a slot that a source still sends to, so sources must go first, as
// ~OpenAlBackend sees to. The effect is taken off the slot before either is deleted.
OpenAlReverb::~OpenAlReverb() {
    if (slot_) {
        api_->sloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        api_->deleteSlots(1, &slot_);
    }
    if (effect_) api_->deleteEffects(1, &effect_);
    if (filter_) api_->deleteFilters(1, &filter_);
}

// Starts from now_, what is heard at this moment, and not from the last target, so a change of
// room in the middle of a glide makes no jump.
void OpenAlReverb::load(ReverbPreset preset, float seconds) {
    // Must be read before endsDry_ and blend_ are overwritten below. A fade to dry that is still
    // running does not count: its remaining echo blends on into the new room.
    const bool wasDry = endsDry_ && blend_ >= 1;
    *from_ = *now_;
    if (preset == ReverbPreset::None) {
        // Fades out the current room's own settings with only the gain going to 0.
        to_->p = silenced(now_->p);
    } else {
        to_->p = propertiesOf(preset);
        // From dry, the new room's own echo swells in, not a blend with the last room's.
        if (wasDry) from_->p = silenced(to_->p);
    }
    endsDry_ = preset == ReverbPreset::None;
    glideSeconds_ = std::max(seconds, 0.0f);
    blend_ = 0;
    // Applies the start of the glide now. With 0 seconds set, this call already reaches the
    // target; after a dry spell, it puts the effect back on the slot.
    glide(0);
}

void OpenAlReverb::glide(float seconds) {
    // A finished glide costs nothing, so this can be called every frame.
    if (blend_ >= 1) return;
    // With a 0.6 s glide, a step of 0.15 s adds 0.25. The min stops a long frame from overshooting
    // the target, and a length of 0 skips the division.
    blend_ = glideSeconds_ > 0 ? std::min(1.0f, blend_ + seconds / glideSeconds_) : 1.0f;
    now_->p = mix(from_->p, to_->p, blend_);
    // Once silent, the slot is emptied instead of running a reverb at gain 0. Sources may stay
    // routed to it.
    if (blend_ >= 1 && endsDry_) {
        api_->sloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        return;
    }
    write(*now_);
}

void OpenAlReverb::write(const Properties& props) {
    const EFXEAXREVERBPROPERTIES& p = props.p;
    const Api& a = *api_;
    // The parameter names must match the effect type create() settled on, which eax_ records.
    if (eax_) {
        a.effectf(effect_, AL_EAXREVERB_DENSITY, p.flDensity);
        a.effectf(effect_, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
        a.effectf(effect_, AL_EAXREVERB_GAIN, p.flGain);
        a.effectf(effect_, AL_EAXREVERB_GAINHF, p.flGainHF);
        a.effectf(effect_, AL_EAXREVERB_GAINLF, p.flGainLF);
        a.effectf(effect_, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
        a.effectf(effect_, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
        a.effectf(effect_, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
        a.effectf(effect_, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
        a.effectf(effect_, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
        a.effectfv(effect_, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
        a.effectf(effect_, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
        a.effectf(effect_, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
        a.effectfv(effect_, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
        a.effectf(effect_, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
        a.effectf(effect_, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
        a.effectf(effect_, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
        a.effectf(effect_, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
        a.effectf(effect_, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
        a.effectf(effect_, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
        a.effectf(effect_, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
        a.effectf(effect_, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
        a.effecti(effect_, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    } else {
        // The standard reverb has no low-frequency, pan, echo, modulation or reference-frequency
        // settings, so those blended values are left out.
        a.effectf(effect_, AL_REVERB_DENSITY, p.flDensity);
        a.effectf(effect_, AL_REVERB_DIFFUSION, p.flDiffusion);
        a.effectf(effect_, AL_REVERB_GAIN, p.flGain);
        a.effectf(effect_, AL_REVERB_GAINHF, p.flGainHF);
        a.effectf(effect_, AL_REVERB_DECAY_TIME, p.flDecayTime);
        a.effectf(effect_, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
        a.effectf(effect_, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
        a.effectf(effect_, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
        a.effectf(effect_, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
        a.effectf(effect_, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
        a.effectf(effect_, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
        a.effectf(effect_, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
        a.effecti(effect_, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    }
    // A slot copies the effect's settings when it is attached: attach again after each change.
    a.sloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
}

// highs is the share of high frequencies let through; 1 or more takes the filter off.
// OpenAlBackend::apply() passes exactly 1 for occlusion 0 and kOcclusionGainHf for occlusion 1.
// Only the direct path is filtered; the send to the reverb is not.
void OpenAlReverb::muffle(unsigned source, float highs) const {
    if (highs >= 1) {
        alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
        return;
    }
    // The filter's settings are copied when it is attached, so one serves every source.
    api_->filterf(filter_, AL_LOWPASS_GAIN, 1.0f);
    // The filter's overall gain stays 1 because apply() already puts the occlusion's loss of
    // volume into AL_GAIN.
    api_->filterf(filter_, AL_LOWPASS_GAINHF, std::clamp(highs, 0.0f, 1.0f));
    alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filter_));
}

// Uses send 0, the single send the context asks for. The slot stays the same across rooms, so a
// change of room needs no new routing.
void OpenAlReverb::route(unsigned source, bool wet) const {
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, wet ? static_cast<ALint>(slot_) : AL_EFFECTSLOT_NULL, 0,
               AL_FILTER_NULL);
}

}  // namespace engine
