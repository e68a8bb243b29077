// The player's settings as stored: look, sound, vibration, graphics (and their quality level), frame
// cap, text size, the hand the controls are laid out for, captions, safe flashes and the
// brightness calibration. Every read is range-checked (a stored value out of range, or
// stored as a string, reads as the default, with one debug line);
// every write is stored at once and applied where the engine holds the value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/quality.hpp"

namespace game {

class SettingsPrefs {
public:
    // One setting as the screen and the driver name it.
    struct Setting {
        const char* name;     // "look_sensitivity", ...
        std::string key;      // its preference key (a string made once: read on every shot)
        int32_t min;
        int32_t max;
        int32_t def;
        bool toggle;          // on/off rather than a number
        int32_t step;         // what one press of < or > on the settings screen changes
    };
    static const std::vector<Setting>& all();
    static const Setting* find(const std::string& name);

    // The stored value, or the default when it is missing or out of range.
    static int32_t value(const Setting& s);
    // False, with nothing stored, when the value is out of range; applies it at once.
    static bool setValue(const Setting& s, int32_t value);
    // "on", "off", "30", "1.5": the value a player or a script gives, if it is one.
    static std::optional<int32_t> parse(const Setting& s, const std::string& text);
    static std::string describe(const Setting& s, int32_t value);
    // What parse takes, for a usage line: "0 to 100", "on or off", ...
    static std::string values(const Setting& s);

    // Multiplies the look drag: 0.25 to 4.
    static float LookSensitivity();
    static bool InvertLook();
    // 0..1 gains; 0 mutes.
    static float MusicVolume();
    static float EffectsVolume();
    static bool Vibration();
    // The share of the window's pixels the scene is drawn at: 0.5 to 1.
    static float ResolutionScale();
    static bool PostEffects();
    // The picture's level (shadows, resolution, screen effects); empty: auto,
    // the device's own (from its GPU and its frame times).
    static std::optional<engine::Quality> GraphicsQuality();
    // 30 or 60 frames a second.
    static int32_t FrameCap();
    static bool LeftHanded();
    // How much larger every label is drawn: 1, 1.25 or 1.5.
    static float TextScale();
    // Captions of the sounds that carry meaning: off, on, or auto (shown while
    // the effects are muted, so a player with the sound off still hears the Grisk).
    enum class CaptionsMode : int32_t { Off = 0, On = 1, Auto = 2 };
    static CaptionsMode Captions();
    static bool CaptionsShown();
    // Flashes, grain surges, glitches and sudden black screens softened to a
    // rate that is safe for photosensitive players.
    static bool SafeFlashes();
    // The picture's brightness calibration, -1 (darker) .. 1 (brighter), 0 as
    // lit; stored as 0..100 with 50 the middle.
    static float Brightness();
    // Whether the player has ever set it (the calibration screen opens on a first start until then).
    static bool BrightnessChosen();

    // Hands the stored gains to the engine's audio system (at start and on a change).
    static void applyAudio();
    // Hands the stored text size to the engine's UI (at start and on a change).
    static void applyTextSize();
    // Hands the graphics settings and the frame cap to the engine, where the
    // window reads them each frame.
    static void applyDisplay();

    static constexpr const char* PREF_LOOK_SENSITIVITY = "pref_settings_look_sensitivity";  // percent
    static constexpr const char* PREF_INVERT_LOOK = "pref_settings_invert_look";
    static constexpr const char* PREF_MUSIC_VOLUME = "pref_settings_music_volume";  // percent
    static constexpr const char* PREF_EFFECTS_VOLUME = "pref_settings_effects_volume";
    static constexpr const char* PREF_VIBRATION = "pref_settings_vibration";
    static constexpr const char* PREF_RESOLUTION_SCALE = "pref_settings_resolution_scale";  // percent
    static constexpr const char* PREF_POST_EFFECTS = "pref_settings_post_effects";
    static constexpr const char* PREF_FRAME_CAP = "pref_settings_frame_cap";
    static constexpr const char* PREF_LEFT_HANDED = "pref_settings_left_handed";
    static constexpr const char* PREF_TEXT_SIZE = "pref_settings_text_size";  // percent
    static constexpr const char* PREF_CAPTIONS = "pref_settings_captions";  // CaptionsMode
    static constexpr const char* PREF_QUALITY = "pref_settings_quality";  // 0 auto, 1 low, 2 medium, 3 high
    static constexpr const char* PREF_SAFE_FLASHES = "pref_settings_safe_flashes";
    static constexpr const char* PREF_BRIGHTNESS = "pref_settings_brightness";  // 0..100, 50 the middle
};

}  // namespace game
