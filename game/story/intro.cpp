/*
 * Carries out the steps of the opening cut-scene and then switches the scene over to play. The
 * handlers swap screen materials, play sounds and break the lamp, while fixedUpdate() keeps
 * shifting the TV picture on its own. onIntroFinished() ends it all by deactivating this object,
 * so whatever play needs has to be switched on there before that last line.
 */
#include "game/story/intro.hpp"

#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/story/tv.hpp"

namespace game {

namespace {

constexpr size_t kPhoneScreenSlot = 1;
constexpr size_t kTvScreenSlot = 0;
constexpr float kFogAfterLampBreak = 7;
// The TV picture creeps sideways while the cut-scene plays.
const engine::Vec2 kTvDriftTarget{0.5f, 0};
// Share of the remaining offset covered per physics step. From x = 0 the first step adds 0.005 *
// 0.5 = 0.0025 and the second 0.0024875, so the picture slows as it nears 0.5.
constexpr float kTvDriftPerStep = 0.005f;

engine::Renderer* rendererOf(const engine::Handle<engine::GameObject>& o) {
    return o ? o->getComponent<engine::Renderer>() : nullptr;
}

// Puts `material` in `slot` the way a scene's materials are changed: the whole
// list read, one slot changed, the list written back.
void replaceSlot(const engine::Handle<engine::GameObject>& o, size_t slot,
                 const std::shared_ptr<engine::Material>& material, const char* what) {
    engine::Renderer* r = rendererOf(o);
    // A missing object, a missing renderer and a list too short for the slot all end here, with a
    // log line and the materials unchanged.
    if (!r || r->materials.size() <= slot) {
        engine::Debug::log(std::string("intro: no material slot ") + std::to_string(slot) + " for the " + what);
        return;
    }
    auto slots = r->materials;
    slots[slot] = material;
    r->materials = std::move(slots);
}

SoundPlayer* soundsOf(const engine::Handle<engine::GameObject>& player) {
    SoundPlayer* s = player ? player->getComponent<SoundPlayer>() : nullptr;
    if (!s) engine::Debug::log("intro: the player has no SoundPlayer");
    return s;
}

}  // namespace

void intro::start() { logEvent("Story_started"); }

void intro::fixedUpdate() {
    engine::Renderer* r = rendererOf(tv);
    // The slot is looked up again on each step, so after tvGlitch() the drift carries on with the
    // material that was swapped in.
    if (!r || r->materials.size() <= kTvScreenSlot || !r->materials[kTvScreenSlot]) return;
    engine::Material* screen = r->material(kTvScreenSlot);
    screen->mainTextureOffset += kTvDriftPerStep * (kTvDriftTarget - screen->mainTextureOffset);
}

void intro::changePhoneScreen(int32_t number) {
    // Any number other than 2 selects screen3.
    replaceSlot(phone, kPhoneScreenSlot, number == 2 ? screen2 : screen3, "phone");
}

void intro::soundNotification() {
    if (auto* s = soundsOf(player)) s->soundNotification();
}

void intro::tvGlitch() { replaceSlot(tv, kTvScreenSlot, tvGLitch, "TV"); }

void intro::soundTvGlitch() {
    TV* set = tv ? tv->getComponent<TV>() : nullptr;
    if (!set) {
        engine::Debug::log("intro: no TV to sound");
        return;
    }
    set->soundTvGlitch();
}

void intro::lampBreak() {
    // Fog belongs to the scene's settings and not to this object, so the shorter distance stays in
    // force after the intro is deactivated.
    engine::renderSettings(gameObject().scene()).fogEndDistance = kFogAfterLampBreak;
    if (auto* s = soundsOf(player)) s->soundLampBreak();
    if (auto* l = lamp.get()) engine::destroy(*l);
}

void intro::onIntroFinished() {
    engine::GameObject* p = player.get();
    // The child count is checked first because child(0) needs at least one child.
    if (p && p->transform().childCount() > 0) p->transform().child(0).gameObject().setActive(true);
    if (auto* m = music.get()) m->setActive(true);
    if (auto* canvas = ui ? ui->getComponent<engine::Canvas>() : nullptr) canvas->setEnabled(true);
    if (auto* d = p ? p->getComponent<DialogHelper>() : nullptr) {
        d->showMessage("What happened?", 2, 1);
        d->showMessage("Has anyone been there?", 2, 1);
        d->showMessage("I need to find a flashlight", 2, 1);
        d->showMessage("He was in the bathroom", 2);
    }
    if (auto* aims = AimsText::get()) aims->setAim_FindFlashLight();
    logEvent("Intro_passed");
    // Inactive, the intro stops drifting the TV picture; it never comes back.
    gameObject().setActive(false);
}

}  // namespace game
