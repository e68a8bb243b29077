/*
 * Walking into the trigger runs the door, and the receipt decides between two outcomes. Without it
 * a message is shown and nothing else changes, so the player can leave and come back. With it, one
 * pass shortens the fog, swaps the forest for the house objects, makes Noise more frequent,
 * changes the music and moves the player.
 */
#include "game/story/another_world_door.hpp"

#include "engine/physics/character_controller.hpp"
#include "engine/render/render_settings.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

namespace {
constexpr float kHouseFogEnd = 10;
const engine::Vec3 kBackInTheHouse{16, 6.5f, -29};
}  // namespace

// The collider only proves that a player came; the work is done on the object in the player
// handle.
void AnotherWorldDoor::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().getComponent<Player>()) onDoorEntered();
}

void AnotherWorldDoor::onDoorEntered() {
    engine::GameObject* p = player.get();
    if (!p) return;
    auto* story = p->getComponent<Player>();
    auto* dialog = p->getComponent<DialogHelper>();
    // A player object without a Player component is treated like one without the receipt.
    if (!story || !story->hasReceipt) {
        if (dialog) dialog->showMessage("Something is wrong", 2);
        return;
    }
    engine::renderSettings(gameObject().scene()).fogEndDistance = kHouseFogEnd;
    if (dialog) {
        dialog->showMessage("What was that?", 2);
        dialog->showMessage("Who painted this on the floor?", 2);
        dialog->showMessage("May be I need to put something in a circles", 2);
    }
    if (auto* aims = AimsText::get()) aims->setAim_PutALlItemsOnFloor();
    logEvent("Another_world_passed");
    if (auto* o = environment.get()) o->setActive(true);
    if (auto* o = govno.get()) o->setActive(true);
    if (auto* o = govnoObjects.get()) o->setActive(true);
    if (auto* o = anotherWorld.get()) o->setActive(false);
    if (auto* n = noise.get()) {
        // The upper bound is exclusive, so pauses drawn from now on last 3 to 9 whole seconds.
        n->minNoiseDelay = 3;
        n->maxNoiseDelay = 10;
    }
    if (auto* m = music.get()) {
        m->setClip(houseSound);
        m->play();
    }
    // Moved with the controller off, so it does not pull the player back.
    auto* controller = p->getComponent<engine::CharacterController>();
    if (controller) controller->setEnabled(false);
    p->transform().setPosition(kBackInTheHouse);
    if (controller) controller->setEnabled(true);
}

}  // namespace game
