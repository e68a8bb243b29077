#include "game/story/electric_screamer.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

namespace {
// The player is made to look a little above the head's pivot, into its face.
const engine::Vec3 kLookAboveHead{0, 1.3f, 0};

void destroyIfThere(const engine::Handle<engine::GameObject>& o) {
    if (auto* g = o.get()) engine::destroy(*g);
}
}  // namespace

void ElectricScreamer::start() {
    if (auto* p = player.get()) p->moving = false;
    if (auto* aims = AimsText::get()) aims->setAim_emptyAim();
    startRoutine(destroing());
}

void ElectricScreamer::update() {
    engine::GameObject* head = griskHead.get();
    if (!head) return;
    const engine::Vec3 target = head->transform().position() + kLookAboveHead;
    // The camera controller rewrites the view on every physics step from its
    // own angles, so the gaze goes through it; without one the body turns.
    if (auto* look = PlayerCamController::get())
        look->lookAt(target);
    else if (auto* p = player.get())
        p->transform().lookAt(target);
}

void ElectricScreamer::onDestroy() {
    if (auto* p = player.get()) p->moving = true;
}

void ElectricScreamer::turnLever() {
    if (auto* e = electric.get()) e->leverTurned = false;
}

engine::Routine ElectricScreamer::destroing() {
    co_await engine::wait(destroyDelay);
    destroyIfThere(electroSound);
    destroyIfThere(grisk);
    destroyIfThere(light);
    if (auto* bang = bangSound.get()) {
        bang->setActive(true);
        // A bang whose source does not start by itself still sounds.
        if (auto* s = bang->getComponent<engine::AudioSource>(); s && !s->isPlaying()) s->play();
    }
    co_await engine::wait(bangDestroyDelay);
    engine::destroy(gameObject());
    if (auto* p = player.get())
        if (auto* d = p->gameObject().getComponent<DialogHelper>()) {
            d->showMessage("WHAT WAS IT?", 1);
            d->showMessage("It seemed to me?", 1);
            d->showMessage("I need my gun immediately!", 2, 1);
            d->showMessage("It was in safe", 2, 1);
        }
    if (auto* aims = AimsText::get()) aims->setAim_FindSafe();
    logEvent("Electric_shield_screamer_passed");
}

}  // namespace game
