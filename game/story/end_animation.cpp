/*
 * Takes control away from the player for a scripted animation and gives it back when the animation
 * ends. start() and endAnim() work as a pair: the character controller, the joysticks and the look
 * control that the first switches off are switched back on by the second, so a new hold added to
 * one needs its release in the other. endAnim() also moves the story on, with a new aim and a
 * usable last door.
 */
#include "game/story/end_animation.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/character_controller.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/story/open_doors.hpp"

namespace game {

void EndAnimation::start() {
    engine::GameObject& p = gameObject();
    if (auto* c = p.getComponent<engine::CharacterController>()) c->setEnabled(false);
    p.transform().setEulerAngles({0, 270, 0});
    // The look control turns the body on every step; the animation has it now.
    if (auto* look = PlayerCamController::get()) look->holdLook(true);
    // Zero scale hides the joysticks while their object stays active; endAnim() puts back a scale
    // of exactly 1.
    if (auto* j = joysticks.get()) j->transform().setLocalScale({0, 0, 0});
    if (auto* a = p.getComponent<engine::Animator>()) a->setEnabled(true);
    if (auto* h = hands.get()) h->setActive(true);
}

void EndAnimation::soundNotification() {
    if (auto* s = gameObject().getComponent<SoundPlayer>()) s->soundNotification();
}

void EndAnimation::endAnim() {
    engine::GameObject& p = gameObject();
    if (auto* d = p.getComponent<DialogHelper>()) d->showMessage("Time to get out of here..", 2, 1);
    if (auto* aims = AimsText::get()) aims->setAim_FindWayOut();
    logEvent("Grisk_dead");
    // While its openDoors is disabled, the door ignores the player entering its trigger, so no
    // button is offered before this.
    if (auto* door = lastDoor.get())
        if (auto* o = door->getComponent<openDoors>()) o->setEnabled(true);
    if (auto* c = p.getComponent<engine::CharacterController>()) c->setEnabled(true);
    if (auto* j = joysticks.get()) j->transform().setLocalScale({1, 1, 1});
    // Gone, so the end animation cannot play again.
    if (auto* a = p.getComponent<engine::Animator>()) engine::destroy(*a);
    if (auto* h = hands.get()) h->setActive(false);
    if (auto* look = PlayerCamController::get()) look->holdLook(false);
}

}  // namespace game
