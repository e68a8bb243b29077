/*
 * Reaches OpenAL's effects extension through functions fetched at run time, and keeps one effect
 * feeding one effect slot. Setup returns null as soon as a step fails, so an object handed out has
 * both ids and an effect type already chosen. Loading a preset writes its numbers into the effect
 * and then puts the effect in the slot; routing only points a source at that slot. The slot id
 * stays the same throughout, so sources already routed follow a new preset without being routed
 * again.
 */
#include "engine/audio/openal_reverb.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include "engine/core/debug.hpp"

namespace engine {

// The EFX entry points are looked up by name at run time rather than linked, so they stay null
// until load() has succeeded.
struct OpenAlReverb::Api {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;

    // F is deduced from the field, so the untyped address is cast to that field's own signature;
    // name and field must match, as the compiler cannot check the pair.
    template <class F>
    static bool get(F& f, const char* name) {
        f = reinterpret_cast<F>(alGetProcAddress(name));
        return f != nullptr;
    }
    // Stops at the first name not found, leaving the later pointers null; create() then drops the
    // whole table, so no other method meets a half-filled one.
    bool load() {
        return get(genEffects, "alGenEffects") && get(deleteEffects, "alDeleteEffects") &&
               get(effecti, "alEffecti") && get(effectf, "alEffectf") && get(effectfv, "alEffectfv") &&
               get(genSlots, "alGenAuxiliaryEffectSlots") && get(deleteSlots, "alDeleteAuxiliaryEffectSlots") &&
               get(sloti, "alAuxiliaryEffectSloti");
    }
};

namespace {

// OpenAL Soft's own presets (the Creative environment set): rooms measured by
// people who tune reverbs, rather than numbers of ours.
EFXEAXREVERBPROPERTIES propertiesOf(ReverbPreset preset) {
    switch (preset) {
        case ReverbPreset::Room: return EFX_REVERB_PRESET_ROOM;
        case ReverbPreset::House: return EFX_REVERB_PRESET_LIVINGROOM;
        case ReverbPreset::Hallway: return EFX_REVERB_PRESET_HALLWAY;
        case ReverbPreset::Bathroom: return EFX_REVERB_PRESET_BATHROOM;
        case ReverbPreset::Basement: return EFX_REVERB_PRESET_STONEROOM;
        case ReverbPreset::Hall: return EFX_REVERB_PRESET_AUDITORIUM;
        case ReverbPreset::Cave: return EFX_REVERB_PRESET_CAVE;
        case ReverbPreset::Forest: return EFX_REVERB_PRESET_FOREST;
        // load() returns before asking for None, so the generic preset below only serves values
        // outside the enum. With no default case, compilers that check enum switches can point out
        // a preset left out here.
        case ReverbPreset::None: break;
    }
    return EFX_REVERB_PRESET_GENERIC;
}

}  // namespace

std::unique_ptr<OpenAlReverb> OpenAlReverb::create(void* alcDevice) {
    if (!alcIsExtensionPresent(static_cast<ALCdevice*>(alcDevice), "ALC_EXT_EFX")) return nullptr;
    auto api = std::make_unique<Api>();
    if (!api->load()) return nullptr;
    // The constructor is private, which rules out make_unique. From here on an early return cleans
    // up through the destructor.
    std::unique_ptr<OpenAlReverb> r(new OpenAlReverb(std::move(api)));
    // Clears any error left by earlier calls, so the check below reports only on these two.
    alGetError();
    r->api_->genSlots(1, &r->slot_);
    r->api_->genEffects(1, &r->effect_);
    if (alGetError() != AL_NO_ERROR) {
        Debug::log("audio: the device's effects could not be set up; sounds play dry");
        return nullptr;  // the destructor frees whichever was made
    }
    // The richer EAX reverb where the device has it, the standard one otherwise.
    r->api_->effecti(r->effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    // Reading the error also resets it, so a refused EAX type leaves nothing behind for later
    // checks. load() relies on this flag to pick parameter names that fit the effect's type.
    r->eax_ = alGetError() == AL_NO_ERROR;
    if (!r->eax_) r->api_->effecti(r->effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    return r;
}

OpenAlReverb::OpenAlReverb(std::unique_ptr<Api> api) : api_(std::move(api)) {}

OpenAlReverb::~OpenAlReverb() {
    // An id still 0 was never made, as when create() gives up halfway. The slot lets go of its
    // effect before either is deleted.
    if (slot_) {
        api_->sloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        api_->deleteSlots(1, &slot_);
    }
    if (effect_) api_->deleteEffects(1, &effect_);
}

void OpenAlReverb::load(ReverbPreset preset) {
    // Emptying the slot silences the echo for every source sent to it, with their routing
    // untouched; the effect keeps its old settings until the next preset overwrites them.
    if (preset == ReverbPreset::None) {
        api_->sloti(slot_, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        return;
    }
    const EFXEAXREVERBPROPERTIES p = propertiesOf(preset);
    const Api& a = *api_;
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
        // The two pans are three-component vectors, hence the call that takes a pointer.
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
        // The standard reverb takes 13 of the 23 values; low-frequency gain and decay, pans, echo,
        // modulation and the reference frequencies have no counterpart and are dropped.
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

// Uses the source's send 0, unfiltered. A dry source has that send pointed at no slot, while its
// direct sound is unaffected.
void OpenAlReverb::route(unsigned source, bool wet) const {
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, wet ? static_cast<ALint>(slot_) : AL_EFFECTSLOT_NULL, 0,
               AL_FILTER_NULL);
}

}  // namespace engine
