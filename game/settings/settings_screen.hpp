// The settings screen: a row per setting with its value and a button either
// side to step it, and a back button. Opened over the main menu or over a
// pause panel (the game stays paused), it closes back to where it was opened.
// The arrow keys walk the rows (up, down) and step the value (left, right,
// and Return); back (Escape) closes it, through the panel's back action.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/settings_prefs.hpp"

namespace game {

class SettingsScreen : public engine::Component {
public:
    struct Row {
        const SettingsPrefs::Setting* setting = nullptr;
        engine::Handle<engine::Text> value;
        engine::Handle<engine::Image> highlight;  // shows the row the keys act on
    };
    // Set in the scene. The rows are its children, laid out between the title
    // and the back button: one column where they fit at a readable height,
    // else two; worked out again every frame, so a resized window lays them out anew.
    engine::Handle<engine::GameObject> panel;
    std::vector<Row> rows;

    static constexpr int kSortOrder = 20;  // over the scene's canvases, under a dropdown's list
    static constexpr float kRowsTop = 180, kRowsBottom = 150, kRowsSide = 40;
    static constexpr float kMinRowStep = 58, kMaxRowStep = 72, kMaxRowWidth = 1300, kColumnGap = 60;

    void start() override;
    void update() override;

    void open();
    void back();
    bool isOpen() const;

    // One step down or up of a row's setting, stored and applied at once.
    void step(size_t row, int direction);
    void stepLess(size_t row) { step(row, -1); }
    void stepMore(size_t row) { step(row, +1); }

    // Shows the stored values again (after a change made elsewhere).
    void refresh() { show(); }

    size_t selectedRow() const { return selected_; }

    // The next value a step from `value` gives, held in the setting's range.
    static int32_t stepped(const SettingsPrefs::Setting& s, int32_t value, int direction);

private:
    void show();
    void layoutRows();
    size_t selected_ = 0;
};

}  // namespace game
