// The receipt: counts the items picked up per line and, opened from its
// button, shows the lines ticked so far over the hidden joysticks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

// An interactable by class, but its own start only clears the counters, so no
// proximity button is ever wired for it.
class noteList : public ObjectVisibleChecker {
public:
    std::array<int32_t, 5> govnoObjects{};
    engine::Handle<engine::GameObject> player;
    std::array<engine::Handle<engine::Text>, 5> texts;
    engine::Handle<engine::Button> receiptImage;  // clicking it closes the receipt
    engine::Handle<engine::RectTransform> joysticks;

    void start() override;
    void setup() override {}
    void OnObjectVisibilityChanged(bool) override {}

    // Ids 1 to 8; the four photos (2 to 5) share line 1.
    void addGovnoObject(int32_t id);
    std::array<bool, 5> getGovnoObjects() const;

    void onBtnClicked();
    void updateTexts();
    void onReceiptClicked();

    // The receipt line an item id counts on, or -1 for an id outside 1 to 8.
    static int slotOf(int32_t id);
};

}  // namespace game
