/*
 * Shows queued messages on one label, with each showMessage overload ending in the queue.
 * checkCanShowMessage starts the head when nothing is showing; for a timed message a routine later
 * calls finishHead, which hides it, drops it and starts the next. The head stays in the deque
 * while it is shown.
 */
#include "game/fpkit/dialog_helper.hpp"

#include "engine/core/debug.hpp"

namespace game {

void DialogHelper::showMessage(const std::string& message) { showMessage(Message(message)); }

void DialogHelper::showMessage(const std::string& message, int32_t onScreenTime) {
    showMessage(Message(message, onScreenTime));
}

void DialogHelper::showMessage(const std::string& message, int32_t onScreenTime, int32_t showDelay) {
    showMessage(Message(message, onScreenTime, showDelay));
}

void DialogHelper::showMessage(Message message) {
    messages.push_back(std::move(message));
    checkCanShowMessage();
}

void DialogHelper::checkCanShowMessage() {
    engine::Debug::log("messages count" + std::to_string(messages.size()) + "  messageOnScreen " +
                       (messageOnScreen ? "True" : "False"));
    if (messageOnScreen || messages.empty()) return;
    show(messages.front());
}

void DialogHelper::show(const Message& m) {
    // Set even when a delay comes first, so a message arriving meanwhile waits its turn.
    messageOnScreen = true;
    engine::Text* label = text.get();
    if (label) label->setText(m.message);
    if (m.showDelay > 0) {
        engine::Debug::log("show message 3 params");
        startRoutine(showAndDisableText(m.onScreenTime, m.showDelay));
        return;
    }
    if (label) label->setEnabled(true);
    if (m.onScreenTime != -1) {
        engine::Debug::log("show message 2 params");
        startRoutine(disableText(m.onScreenTime));
    }
}

// messageOnScreen must be cleared before the check, which would otherwise return at once. When a 3
// s message is followed by one of 2 s with a 1 s delay, the label is hidden at 3 s and the second
// shows from 4 s to 6 s.
void DialogHelper::finishHead() {
    if (engine::Text* label = text.get()) label->setEnabled(false);
    messageOnScreen = false;
    if (!messages.empty()) messages.pop_front();
    checkCanShowMessage();
}

engine::Routine DialogHelper::disableText(int32_t onScreenTime) {
    co_await engine::wait(onScreenTime);
    finishHead();
}

engine::Routine DialogHelper::showAndDisableText(int32_t onScreenTime, int32_t showDelay) {
    co_await engine::wait(showDelay);
    if (engine::Text* label = text.get()) label->setEnabled(true);
    co_await engine::wait(onScreenTime);
    finishHead();
}

}  // namespace game
