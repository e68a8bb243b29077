// A dropdown: a list of options of which one is chosen and shown in the
// caption (its text and its picture). A tap opens the list (a DropdownList,
// drawn over everything else); picking an option chooses it and closes the
// list; a tap elsewhere or back closes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class Image;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler, public IDeselectHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<const Sprite> image;
    };

    Handle<Text> captionText;
    // Shown only while the chosen option has a picture.
    Handle<Image> captionImage;
    UiEvent<int> onValueChanged;

    const std::vector<OptionData>& options() const { return options_; }
    void addOptions(std::vector<OptionData> options);
    void addOptions(const std::vector<std::string>& texts);
    static constexpr int kNothingChosen = -1;

    // Leaves no options, nothing chosen and an empty caption, without firing onValueChanged.
    void clearOptions();

    // The chosen option's index; kNothingChosen until a value is first set, so the
    // first choice of any option (the first one included) is reported.
    int value() const { return value_; }
    // Clamps to the options (an index out of range logs a debug line), shows
    // the choice in the caption, and fires onValueChanged if the value changed.
    void setValue(int index);
    void setValueWithoutNotify(int index);
    // Shows the chosen option in the caption again (after editing options by hand).
    void refreshShownValue();

    bool expanded() const { return expanded_; }
    void show();
    void hide();
    // Picks an option as the player does from the open list: sets the value
    // (firing onValueChanged if it changed) and closes the list. Ignored, with
    // a debug line, for an index out of range or while not interactable.
    void select(int index);

    void onPointerClick(PointerEventData& data) override;
    void onDeselect() override;
    void awake() override;
    void onDisable() override;

private:
    void set(int index, bool notify);

    std::vector<OptionData> options_;
    int value_ = kNothingChosen;
    bool expanded_ = false;
    Handle<GameObject> list_;
};

}  // namespace engine
