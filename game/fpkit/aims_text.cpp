/*
 * Shows the current objective on a text label. Each named setter passes a fixed phrase through
 * setAim, which records it at once and starts a routine that blanks the label and writes the
 * phrase five seconds later. The label is found in start(), on the same object.
 */
#include "game/fpkit/aims_text.hpp"

#include "engine/core/game_object.hpp"

namespace game {

void AimsText::start() {
    INSTANCE = engine::Handle<AimsText>(this);
    text = engine::Handle<engine::Text>(gameObject().getComponent<engine::Text>());
}

void AimsText::setAim(const char* aim) {
    lastAim_ = aim;
    startRoutine(delayedText(aim));
}

// The text is taken by value so the routine owns it across the wait.
engine::Routine AimsText::delayedText(std::string aim) {
    if (auto* t = text.get()) t->setText("");
    co_await engine::wait(5.0);
    if (auto* t = text.get()) t->setText(aim);
}

void AimsText::setAim_FindFlashLight() { setAim("Find a flashlight"); }
void AimsText::setAim_FindElectricShield() { setAim("Find an electric shield"); }
void AimsText::setAim_FindCrowbar() { setAim("Find a crowbar"); }
void AimsText::setAim_FixLight() { setAim("Fix the light"); }
void AimsText::setAim_FindSafe() { setAim("Find a safe"); }
void AimsText::setAim_FindBook() { setAim("Find a book with a password"); }
void AimsText::setAim_TakeGun() { setAim("Take the gun from safe"); }
void AimsText::setAim_FindWayOut() { setAim("Find the way out"); }
void AimsText::setAim_PutALlItemsOnFloor() { setAim("Put items from the receipt on the floor"); }

void AimsText::setAim_emptyAim() {
    lastAim_.clear();
    if (auto* t = text.get()) t->setText("");
}

}  // namespace game
