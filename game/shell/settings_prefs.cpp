/*
 * Holds the table of player settings and carries their values between the store, the engine and
 * text. A value is checked against its table row both when read and when written, so a bad stored
 * number reaches callers as the default. setValue() stores first and then pushes the affected
 * group to audio, text or display; the apply functions read the store again rather than take the
 * value. parse() and describe() turn text into stored integers and back into screen labels, and
 * nothing is cached between calls.
 */
#include "game/shell/settings_prefs.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

#include "engine/audio/audio_system.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/ui/event_system.hpp"
#include "game/shell/stored_prefs.hpp"

namespace game {

namespace {

// Positions in the table all() returns. at() does not check them against names, so a setting added
// or moved in one list must be added or moved in the other, or the accessors read a neighbour's
// value.
enum Index { kLook, kInvert, kMusic, kEffects, kVibration, kResolution, kPost, kFrameCap, kLeft, kTextSize, kCaptions, kQuality, kSafeFlashes, kBrightness };

const SettingsPrefs::Setting& at(Index i) { return SettingsPrefs::all()[static_cast<size_t>(i)]; }

// Stored as 0 auto, then the engine's levels (1 low, 2 medium, 3 high).
std::string qualityWord(int32_t v) {
    // Auto is not an engine level, so it is answered before the cast.
    if (v == 0) return "auto";
    return engine::qualityName(static_cast<engine::Quality>(v));
}

bool percentSetting(const SettingsPrefs::Setting& s) {
    return std::string_view(s.key) == SettingsPrefs::PREF_LOOK_SENSITIVITY;
}

}  // namespace

// Columns are name, storage key, minimum, maximum, default, toggle and step. The table is built on
// the first call and never changed, so pointers and references to its rows stay good while the
// program runs.
const std::vector<SettingsPrefs::Setting>& SettingsPrefs::all() {
    // Same order as Index above.
    static const std::vector<Setting> settings = {
        {"look_sensitivity", PREF_LOOK_SENSITIVITY, 25, 400, 100, false, 25},
        {"invert_look", PREF_INVERT_LOOK, 0, 1, 0, true, 1},
        {"music_volume", PREF_MUSIC_VOLUME, 0, 100, 100, false, 10},
        {"effects_volume", PREF_EFFECTS_VOLUME, 0, 100, 100, false, 10},
        {"vibration", PREF_VIBRATION, 0, 1, 1, true, 1},
        {"resolution_scale", PREF_RESOLUTION_SCALE, 50, 100, 100, false, 25},
        {"post_effects", PREF_POST_EFFECTS, 0, 1, 1, true, 1},
        {"frame_cap", PREF_FRAME_CAP, 30, 60, 60, false, 30},
        {"left_handed", PREF_LEFT_HANDED, 0, 1, 0, true, 1},
        {"text_size", PREF_TEXT_SIZE, 100, 150, 100, false, 25},
        {"captions", PREF_CAPTIONS, 0, 2, 2, false, 1},
        {"graphics_quality", PREF_QUALITY, 0, 3, 0, false, 1},
        {"safe_flashes", PREF_SAFE_FLASHES, 0, 1, 0, true, 1},
        {"brightness", PREF_BRIGHTNESS, 0, 100, 50, false, 5},
    };
    return settings;
}

const SettingsPrefs::Setting* SettingsPrefs::find(const std::string& name) {
    for (const Setting& s : all())
        if (name == s.name) return &s;
    return nullptr;
}

// Shared by reading, writing and the plain number branch of parse(), so they agree on what is
// allowed. The range test alone would let through a frame cap of 45.
static bool valid(const SettingsPrefs::Setting& s, int32_t v) {
    if (v < s.min || v > s.max) return false;
    // The frame cap has two values, not a range.
    if (std::string_view(s.key) == SettingsPrefs::PREF_FRAME_CAP) return v == 30 || v == 60;
    // Three sizes a layout is checked at, not a range.
    if (std::string_view(s.key) == SettingsPrefs::PREF_TEXT_SIZE) return v == 100 || v == 125 || v == 150;
    return true;
}

int32_t SettingsPrefs::value(const Setting& s) {
    // No setting takes this, so it tells "nothing readable as a number" from a stored value.
    constexpr int32_t kUnread = INT32_MIN;
    const int32_t v = stored::getInt(s.key, kUnread);
    // The second test matters when the stored number is INT32_MIN itself: that is a readable
    // integer, so it goes on to be reported as out of range.
    if (v == kUnread && !stored::isInt(s.key)) {
        // A key that was never stored is the normal first run and gives the default without a log
        // line.
        if (stored::has(s.key))
            engine::Debug::log(std::string("setting ") + s.name + ": stored value is not a whole number, using " +
                               std::to_string(s.def));
        return s.def;
    }
    // A refused value is not overwritten in the store, so it is logged again at each read until
    // setValue() replaces it.
    if (valid(s, v)) return v;
    engine::Debug::log(std::string("setting ") + s.name + ": stored value " + std::to_string(v) +
                       " is out of range, using " + std::to_string(s.def));
    return s.def;
}

// Returns false and leaves the store as it was when the value is not allowed. Storing has to come
// before the apply calls, since they fetch the value through the accessors. Settings not named in
// the conditions below have nothing pushed from here.
bool SettingsPrefs::setValue(const Setting& s, int32_t v) {
    if (!valid(s, v)) return false;
    stored::setInt(s.key, v);
    if (std::string_view(s.key) == PREF_MUSIC_VOLUME || std::string_view(s.key) == PREF_EFFECTS_VOLUME) applyAudio();
    if (std::string_view(s.key) == PREF_TEXT_SIZE) applyTextSize();
    if (std::string_view(s.key) == PREF_RESOLUTION_SCALE || std::string_view(s.key) == PREF_POST_EFFECTS ||
        std::string_view(s.key) == PREF_FRAME_CAP || std::string_view(s.key) == PREF_QUALITY ||
        std::string_view(s.key) == PREF_SAFE_FLASHES || std::string_view(s.key) == PREF_BRIGHTNESS)
        applyDisplay();
    return true;
}

// Gives the integer to store, or nullopt for text that is not accepted; it stores nothing itself.
std::optional<int32_t> SettingsPrefs::parse(const Setting& s, const std::string& text) {
    if (s.toggle) {
        if (text == "on" || text == "1") return 1;
        if (text == "off" || text == "0") return 0;
        return std::nullopt;
    }
    if (percentSetting(s)) {
        // A multiplier ("1.5") or a percent ("150%").
        const bool percent = !text.empty() && text.back() == '%';
        const std::string number = percent ? text.substr(0, text.size() - 1) : text;
        double d = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
        // The whole text must be consumed, so "1.5x" is refused. from_chars also reads "nan" and
        // "inf", and NaN would slip through the range comparisons below, since both come out
        // false.
        if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(d)) return std::nullopt;
        // "1.5" and "150%" both become 150, while a bare "150" becomes 15000 and is refused.
        const double p = percent ? d : d * 100;
        if (p < s.min || p > s.max) return std::nullopt;
        // Rounds because the product can fall just short: 0.29 * 100 is slightly under 29 in a
        // double, and truncation would store 28.
        return static_cast<int32_t>(std::lround(p));
    }
    if (std::string_view(s.key) == PREF_CAPTIONS) {
        if (text == "off") return 0;
        if (text == "on") return 1;
        if (text == "auto") return 2;
        return std::nullopt;
    }
    if (std::string_view(s.key) == PREF_QUALITY) {
        // Compares with the same words describe() starts from, so digits such as "2" are not
        // accepted here.
        for (int32_t v = s.min; v <= s.max; ++v)
            if (text == qualityWord(v)) return v;
        return std::nullopt;
    }
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !valid(s, v)) return std::nullopt;
    return v;
}

std::string SettingsPrefs::describe(const Setting& s, int32_t v) {
    if (s.toggle) return v ? "ON" : "OFF";
    if (std::string_view(s.key) == PREF_LOOK_SENSITIVITY) {
        // Writes the two decimals digit by digit to keep a leading zero: 105 gives "1.05x" and 150
        // gives "1.50x".
        std::string out = std::to_string(v / 100) + "." + std::to_string(v % 100 / 10) + std::to_string(v % 10);
        return out + "x";
    }
    if (std::string_view(s.key) == PREF_FRAME_CAP) return std::to_string(v) + " FPS";
    if (std::string_view(s.key) == PREF_CAPTIONS) return v == 0 ? "OFF" : v == 1 ? "ON" : "AUTO";
    if (std::string_view(s.key) == PREF_QUALITY) {
        std::string word = qualityWord(v);
        // Works only on the letters a to z; a space or digit in a quality name would turn into
        // another character.
        for (char& c : word) c = static_cast<char>(c - 'a' + 'A');
        return word;
    }
    return std::to_string(v) + "%";
}

// A hint for the player on what parse() takes. The fixed phrases repeat limits from the table and
// valid(), so they must be changed together.
std::string SettingsPrefs::values(const Setting& s) {
    if (s.toggle) return "on or off";
    if (percentSetting(s)) return "0.25 to 4 (or 25% to 400%)";
    const std::string_view key = s.key;
    if (key == PREF_FRAME_CAP) return "30 or 60";
    if (key == PREF_TEXT_SIZE) return "100, 125 or 150";
    if (key == PREF_CAPTIONS) return "auto, on or off";
    if (key == PREF_QUALITY) return "auto, low, medium or high";
    return std::to_string(s.min) + " to " + std::to_string(s.max);
}

float SettingsPrefs::LookSensitivity() { return static_cast<float>(value(at(kLook))) / 100.0f; }
bool SettingsPrefs::InvertLook() { return value(at(kInvert)) == 1; }
float SettingsPrefs::MusicVolume() { return static_cast<float>(value(at(kMusic))) / 100.0f; }
float SettingsPrefs::EffectsVolume() { return static_cast<float>(value(at(kEffects))) / 100.0f; }
bool SettingsPrefs::Vibration() { return value(at(kVibration)) == 1; }
float SettingsPrefs::ResolutionScale() { return static_cast<float>(value(at(kResolution))) / 100.0f; }
bool SettingsPrefs::PostEffects() { return value(at(kPost)) == 1; }
int32_t SettingsPrefs::FrameCap() { return value(at(kFrameCap)); }
bool SettingsPrefs::LeftHanded() { return value(at(kLeft)) == 1; }
// nullopt stands for auto, leaving the level open to whoever asks.
std::optional<engine::Quality> SettingsPrefs::GraphicsQuality() {
    const int32_t v = value(at(kQuality));
    if (v == 0) return std::nullopt;
    return static_cast<engine::Quality>(v);
}
bool SettingsPrefs::SafeFlashes() { return value(at(kSafeFlashes)) == 1; }
// Maps 0 to 100 onto -1 to 1 with the default 50 at 0, so a stored 55 gives 0.1.
float SettingsPrefs::Brightness() { return static_cast<float>(value(at(kBrightness)) - 50) / 50.0f; }
bool SettingsPrefs::BrightnessChosen() {
    constexpr int32_t kNever = -1;  // below the setting's range, so never a stored choice
    // Asks the store directly because value() would return 50 both for a missing key and for a
    // player who chose 50.
    return stored::getInt(at(kBrightness).key, kNever) != kNever;
}
float SettingsPrefs::TextScale() { return static_cast<float>(value(at(kTextSize))) / 100.0f; }

void SettingsPrefs::applyTextSize() {
    if (!engine::Engine::hasCurrent()) return;
    if (auto* events = engine::Engine::current().findSystem<engine::EventSystem>()) events->textScale = TextScale();
}

void SettingsPrefs::applyDisplay() {
    if (!engine::Engine::hasCurrent()) return;
    // Replaces the display settings as a whole, so a change to one reads all six again. A new one
    // needs a field here and its key in setValue().
    engine::RenderRegistry::install(engine::Engine::current()).display() = {
        .resolutionScale = ResolutionScale(), .postEffects = PostEffects(), .frameCap = FrameCap(),
        .quality = GraphicsQuality(), .safeFlashes = SafeFlashes(),
        .brightness = Brightness()};
}

SettingsPrefs::CaptionsMode SettingsPrefs::Captions() { return static_cast<CaptionsMode>(value(at(kCaptions))); }

bool SettingsPrefs::CaptionsShown() {
    switch (Captions()) {
        case CaptionsMode::Off: return false;
        case CaptionsMode::On: return true;
        // Auto shows captions just when the effects volume is zero.
        case CaptionsMode::Auto: return value(at(kEffects)) == 0;
    }
    return false;
}

// Does nothing without an audio system; the volumes stay stored and can be applied by a later
// call.
void SettingsPrefs::applyAudio() {
    auto* audio = engine::AudioSystem::find();
    if (!audio) return;
    audio->setGroupGain(engine::AudioGroup::Music, MusicVolume());
    audio->setGroupGain(engine::AudioGroup::Effects, EffectsVolume());
}

}  // namespace game
