/*
 * Keeps a dropdown's options, chosen index and caption in step, and opens and closes its list.
 * Both setters go through set(), which clamps, stores and refreshes the caption before it
 * notifies. A tap leads to show(); a pick goes through select(), which closes the list and then
 * sets the value. expanded_ and list_ track the open list, and hide() resets both.
 */
#include "engine/ui/dropdown.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/dropdown_list.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace engine {

// Appending leaves earlier indexes alone, so value_ still names the same option.
void Dropdown::addOptions(std::vector<OptionData> options) {
    for (auto& o : options) options_.push_back(std::move(o));
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options_.push_back({t, nullptr});
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = kNothingChosen;
    // Emptied here directly, since refreshShownValue() returns early when nothing is chosen.
    if (Text* t = captionText.get()) t->text.clear();
    if (Image* i = captionImage.get()) {
        i->sprite = nullptr;
        i->setEnabled(false);
    }
}

void Dropdown::setValue(int index) { set(index, true); }

void Dropdown::setValueWithoutNotify(int index) { set(index, false); }

void Dropdown::set(int index, bool notify) {
    const int last = static_cast<int>(options_.size()) - 1;
    if (last < 0) {
        Debug::log("dropdown " + gameObject().path() + " has no options; " + std::to_string(index) + " not chosen");
        return;
    }
    // With three options, last is 2: index 7 becomes 2 and -4 becomes 0.
    int clamped = index < 0 ? 0 : index;
    if (clamped > last) clamped = last;
    if (clamped != index)
        Debug::log("dropdown " + gameObject().path() + ": option " + std::to_string(index) + " out of range, " +
                   std::to_string(clamped) + " used");
    const bool changed = clamped != value_;
    value_ = clamped;
    refreshShownValue();
    // Runs last, so a listener already finds the new value and caption in place.
    if (notify && changed) onValueChanged.invoke(value_);
}

void Dropdown::refreshShownValue() {
    // Until something is chosen the caption shows what the scene put there (a prompt).
    if (value_ < 0 || value_ >= static_cast<int>(options_.size())) return;
    const OptionData* chosen = &options_[static_cast<size_t>(value_)];
    if (Text* t = captionText.get()) t->text = chosen->text;
    if (Image* i = captionImage.get()) {
        i->sprite = chosen->image;
        i->setEnabled(i->sprite != nullptr);
    }
}

void Dropdown::show() {
    if (!isInteractable() || expanded_) return;
    if (options_.empty()) {
        Debug::log("dropdown " + gameObject().path() + " has no options to show");
        return;
    }
    // Set before open(), so a show() reached from inside it returns at once.
    expanded_ = true;
    list_ = Handle<GameObject>(DropdownList::open(*this));
}

void Dropdown::hide() {
    expanded_ = false;
    if (GameObject* list = list_.get()) destroy(*list);
    list_.reset();
}

void Dropdown::select(int index) {
    if (!isInteractable()) {
        Debug::log("dropdown " + gameObject().path() + " is not interactable; option " + std::to_string(index) +
                   " not picked");
        return;
    }
    if (index < 0 || index >= static_cast<int>(options_.size())) {
        Debug::log("dropdown " + gameObject().path() + " has no option " + std::to_string(index) + " to pick");
        hide();
        return;
    }
    // Closing first means a listener that calls show() again keeps its new list.
    hide();
    setValue(index);
}

void Dropdown::onPointerClick(PointerEventData& /*data*/) { show(); }

// The open list covers the screen and takes every press itself, so a
// deselect while it is open is its own press, not one elsewhere.
void Dropdown::onDeselect() {
    // When the list is already gone, this clears expanded_, which would otherwise stop show() from
    // opening another.
    if (!list_.get()) hide();
}

void Dropdown::awake() { refreshShownValue(); }

void Dropdown::onDisable() {
    Selectable::onDisable();
    // Also clears expanded_, so show() can open a new list once the dropdown is enabled again.
    hide();
}

}  // namespace engine
