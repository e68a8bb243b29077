// A one-line text entry. A tap focuses it (the window then opens the
// keyboard); what the player types arrives through appendText, backspace or
// setTextAsTyped (a phone keyboard reports the whole new text); endEdit, a
// tap elsewhere, or the field going away ends the edit and fires onEndEdit
// once. Going away includes its scene unloading: what was typed is kept, so
// a listener must not lean on anything that goes before the scene does.
// The placeholder shows only while the text is empty; textComponent shows
// the text.
#pragma once

#include <string>

#include "engine/core/handle.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler, public IDeselectHandler {
public:
    Handle<Text> textComponent;
    Handle<Text> placeholder;
    // In characters (UTF-8 code points), 0 for none. Longer text is cut.
    int characterLimit = 0;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Set by the game: fires onValueChanged if it changed.
    void setText(std::string value);
    void setTextWithoutNotify(std::string value);

    bool isFocused() const { return focused_; }
    // Focuses the field for typing; ignored, with a debug line, while not interactable.
    void activateInput();
    // Typing goes only to a focused field; otherwise it is dropped with a debug line.
    void appendText(const std::string& typed);
    void backspace();
    void setTextAsTyped(std::string value);
    // Unfocuses and fires onEndEdit with the text; nothing when not focused.
    void endEdit();
    // Puts back the text the edit began with, then ends it as endEdit does.
    void cancelEdit();

    void onPointerClick(PointerEventData& data) override;
    void onDeselect() override;
    void awake() override;
    void onDisable() override;

private:
    void change(std::string value, bool notify);
    bool acceptsTyping(const char* what);
    void updateShown();

    void focus();

    std::string text_;
    std::string textBeforeEdit_;
    bool focused_ = false;
};

}  // namespace engine
