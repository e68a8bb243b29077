/*
 * Turns started sounds into short-lived text lines. awake registers an observer that passes each
 * sound to heard, which looks up a text by clip name, adds a direction and stores the line with
 * its expiry in lines_. update drops lines whose time is up, and after a change show rewrites the
 * whole label from lines_. onDestroy takes the observer off again.
 */
#include "game/fpkit/captions.hpp"

#include <cmath>
#include <unordered_map>

#include "engine/audio/audio_system.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "game/shell/settings_prefs.hpp"

namespace game {

namespace {

// Closer than this (metres, on the floor plane) a sound has no side.
constexpr float kSamePlace = 0.5f;

// True when one transform is the other or holds it: the player's own body
// carries its voice, and a sound there comes from nowhere in particular.
bool related(const engine::Transform& a, const engine::Transform& b) {
    // Walks up from a, then from b, as either may be the ancestor; the same transform matches on
    // the first step.
    for (const engine::Transform* t = &a; t; t = t->parent())
        if (t == &b) return true;
    for (const engine::Transform* t = &b; t; t = t->parent())
        if (t == &a) return true;
    return false;
}

}  // namespace

std::optional<std::string> Captions::textFor(const std::string& clipName) {
    static const std::unordered_map<std::string, std::string> texts = {
        {"grisk_scream", "Grisk screams"},
        {"hiss", "hiss"},
        {"lamp_break", "lamp shatters"},
        {"bang", "bang"},
        {"electric_buzz", "electricity buzzes"},
        {"grisk_death", "Grisk dies"},
        {"player_death", "death cry"},
        {"notification", "chime"},
        {"grisk_steps", "footsteps"},
        {"grisk_breath", "heavy breathing"},
        {"door_creak", "door creaks"},
        {"tv_glitch", "TV crackles"},
        {"electric_hum", "electricity hums"},
    };
    auto it = texts.find(clipName);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Captions::direction(const engine::Transform& listener, const engine::Vec3& point) {
    const engine::Vec3 offset = point - listener.position();
    // On the floor plane, in the listener's own axes: height tells no side.
    const float side = glm::dot(offset, listener.right());
    const float ahead = glm::dot(offset, listener.forward());
    if (std::hypot(side, ahead) < kSamePlace) return std::nullopt;
    // With side 3 and ahead 2, neither ahead nor behind reaches 3, so the answer is on the right.
    // An exact diagonal counts as ahead or behind, because of the >=.
    if (ahead >= std::abs(side)) return "ahead";
    if (-ahead >= std::abs(side)) return "behind";
    return side > 0 ? "on the right" : "on the left";
}

std::vector<std::string> Captions::lines() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) out.push_back(l.text);
    return out;
}

void Captions::awake() {
    auto* audio = engine::AudioSystem::find();
    if (!audio) {
        engine::Debug::log("captions: no audio system; nothing to caption");
        return;
    }
    // The observer holds a handle rather than this, so a call after the component is gone does
    // nothing.
    engine::Handle<Captions> self(*this);
    observer_ = audio->addPlayObserver([self](const engine::AudioSource& source) {
        if (Captions* c = self.get()) c->heard(source);
    });
}

void Captions::onDestroy() {
    // observer_ stays 0 when awake found no audio system, and the system is looked up again as it
    // may be gone by now.
    if (auto* audio = engine::AudioSystem::find(); audio && observer_) audio->removePlayObserver(observer_);
    observer_ = 0;
}

engine::Transform* Captions::listenerTransform() const {
    if (auto* l = listener.get()) return &l->transform();
    if (auto* cam = engine::Camera::main()) return &cam->gameObject().transform();
    return nullptr;
}

void Captions::heard(const engine::AudioSource& source) {
    const auto& clip = source.clip();
    if (!clip) return;
    const auto text = textFor(clip->name());
    if (!text || !SettingsPrefs::CaptionsShown()) return;
    std::string line = "[" + *text;
    const engine::Transform& from = source.gameObject().transform();
    // A sound on the listener's own body, or heard with no listener at all, keeps a caption
    // without a side.
    if (const engine::Transform* ears = listenerTransform(); ears && !related(*ears, from))
        if (auto side = direction(*ears, from.position())) line += " " + *side;
    line += "]";
    // A sound started again (a looping hiss) renews its line rather than stacking.
    std::erase_if(lines_, [&](const Line& l) { return l.text == line; });
    // Goes to the bottom with a fresh expiry. The same sound from another side is a different text
    // and gets its own line.
    lines_.push_back({line, engine::Time::realtimeSinceStartup() + seconds});
    // One line is added at a time, so dropping the oldest once is enough.
    if (lines_.size() > kMaxLines) lines_.erase(lines_.begin());
    show();
}

void Captions::update() {
    if (lines_.empty()) return;
    const double now = engine::Time::realtimeSinceStartup();
    const size_t before = lines_.size();
    // Turned off while shown: they go at once.
    if (!SettingsPrefs::CaptionsShown())
        lines_.clear();
    else
        std::erase_if(lines_, [now](const Line& l) { return l.until <= now; });
    // Lines are only removed here, so an equal count means unchanged text.
    if (lines_.size() != before) show();
}

void Captions::show() {
    auto* text = label.get();
    if (!text) return;
    std::string out;
    for (const Line& l : lines_) out += (out.empty() ? "" : "\n") + l.text;
    text->setText(out);
}

}  // namespace game
