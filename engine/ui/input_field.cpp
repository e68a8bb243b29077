/*
 * Holds the text of an entry field and passes edits through change(), which cuts, stores,
 * refreshes the labels and only then notifies. Typing is accepted between focus(), which remembers
 * the text as it was, and endEdit(), which reports the result. cancelEdit() goes back to the
 * remembered text through the same two steps.
 */
#include "engine/ui/input_field.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/utf8.hpp"

namespace engine {

void InputField::change(std::string value, bool notify) {
    // Cut before the comparison, so typing into a full field is no change: with a limit of 3,
    // "abc" plus "d" is cut back to "abc" and no event fires.
    if (characterLimit > 0) value.resize(utf8Prefix(value, static_cast<size_t>(characterLimit)).size());
    if (value == text_) return;
    text_ = std::move(value);
    updateShown();
    if (notify) onValueChanged.invoke(text_);
}

void InputField::setText(std::string value) { change(std::move(value), true); }

void InputField::setTextWithoutNotify(std::string value) { change(std::move(value), false); }

void InputField::activateInput() {
    if (!isInteractable()) {
        Debug::log("input field " + gameObject().path() + " is not interactable; not focused");
        return;
    }
    focus();
}

void InputField::focus() {
    // A second tap during an edit must not replace the text that cancelEdit() goes back to.
    if (!focused_) textBeforeEdit_ = text_;
    focused_ = true;
}

bool InputField::acceptsTyping(const char* what) {
    if (focused_ && isInteractable()) return true;
    Debug::log(std::string(what) + " dropped: input field " + gameObject().path() + " is not being edited");
    return false;
}

void InputField::appendText(const std::string& typed) {
    if (acceptsTyping("typing")) change(text_ + typed, true);
}

void InputField::backspace() {
    if (!acceptsTyping("backspace")) return;
    std::string shorter = text_;
    utf8PopBack(shorter);
    change(std::move(shorter), true);
}

void InputField::setTextAsTyped(std::string value) {
    if (acceptsTyping("typing")) change(std::move(value), true);
}

void InputField::endEdit() {
    if (!focused_) return;
    // Cleared before the listeners run, so one that disables the field or calls endEdit() again
    // does not fire the event twice.
    focused_ = false;
    // A copy: a listener may change the text while others still read it.
    onEndEdit.invoke(std::string(text_));
}

void InputField::cancelEdit() {
    if (!focused_) return;
    // Listeners hear the restored text through onValueChanged first, then through onEndEdit.
    change(textBeforeEdit_, true);
    endEdit();
}

void InputField::onPointerClick(PointerEventData& /*data*/) {
    if (isInteractable()) focus();
}

void InputField::onDeselect() { endEdit(); }

void InputField::awake() { updateShown(); }

void InputField::onDisable() {
    Selectable::onDisable();
    // Closing the panel under the player's fingers keeps what was typed.
    endEdit();
}

void InputField::updateShown() {
    if (Text* t = textComponent.get()) t->text = text_;
    if (Text* p = placeholder.get()) p->setEnabled(text_.empty());
}

}  // namespace engine
