/*
 * Shows the player's settings as rows on a panel and steps them by button or key. The values live
 * in the stored preferences; of its own state the screen keeps the selected row. A step goes
 * through SettingsPrefs::setValue() and ends in show(), which reads the values back. While the
 * panel is active, update() redoes the layout and texts each frame, so a change made elsewhere
 * also appears.
 */
#include "game/settings/settings_screen.hpp"

#include <algorithm>
#include <string_view>

#include "engine/core/debug.hpp"
#include "engine/core/input.hpp"
#include "engine/ui/image.hpp"
#include "game/fpkit/mirrored_layout.hpp"

namespace game {

namespace {
const engine::Vec4 kRowIdle{0, 0, 0, 0};
const engine::Vec4 kRowSelected{1, 1, 1, 0.10f};
}  // namespace

void SettingsScreen::start() {
    if (auto* p = panel.get()) p->setActive(false);
}

bool SettingsScreen::isOpen() const {
    auto* p = panel.get();
    return p && p->activeSelf();
}

void SettingsScreen::open() {
    engine::Debug::log("settings open");
    selected_ = 0;
    if (auto* p = panel.get()) p->setActive(true);
    layoutRows();
    show();
}

void SettingsScreen::back() {
    engine::Debug::log("settings closed");
    // What was under the screen (the menu, the pause panel) was never closed,
    // nor the time scale touched: closing is all going back takes.
    if (auto* p = panel.get()) p->setActive(false);
}

// Clamps instead of wrapping: look sensitivity 390 plus 25 gives 400, and another step stays at
// 400. For the frame cap and the text size the step equals the distance between allowed values, so
// the result passes the check in setValue().
int32_t SettingsScreen::stepped(const SettingsPrefs::Setting& s, int32_t value, int direction) {
    return std::clamp(value + direction * s.step, s.min, s.max);
}

void SettingsScreen::step(size_t row, int direction) {
    if (row >= rows.size() || !rows[row].setting) return;
    const SettingsPrefs::Setting& s = *rows[row].setting;
    selected_ = row;
    SettingsPrefs::setValue(s, stepped(s, SettingsPrefs::value(s), direction));
    // Storing the value does not touch any layout, so the scene's mirrored ones are refreshed
    // here, after the new value can be read.
    if (std::string_view(s.key) == SettingsPrefs::PREF_LEFT_HANDED) MirroredLayout::refreshAll(gameObject().scene());
    show();
}

void SettingsScreen::show() {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (!r.setting) continue;
        if (auto* t = r.value.get()) t->setText(SettingsPrefs::describe(*r.setting, SettingsPrefs::value(*r.setting)));
        if (auto* h = r.highlight.get()) h->color = i == selected_ ? kRowSelected : kRowIdle;
    }
}

void SettingsScreen::layoutRows() {
    engine::GameObject* p = panel.get();
    auto* area = p ? p->getComponent<engine::RectTransform>() : nullptr;
    if (!area || rows.empty()) return;
    const engine::Rect whole = area->rect();
    const engine::Rect r{kRowsSide, kRowsTop, whole.width - 2 * kRowsSide, whole.height - kRowsTop - kRowsBottom};
    const size_t n = rows.size();
    // On a 1920 by 1080 panel with 14 rows, the 750 units of height left give 53.6 a row, under
    // the minimum of 58, so there are two columns of 7, with a row step of 72 and a width of 890.
    // The return on empty rows above keeps this from dividing by zero.
    const size_t columns = r.height / static_cast<float>(n) >= kMinRowStep ? 1 : 2;
    const size_t perColumn = (n + columns - 1) / columns;
    const float step = std::min(kMaxRowStep, r.height / static_cast<float>(perColumn));
    const float gaps = kColumnGap * static_cast<float>(columns - 1);
    const float width = std::min(kMaxRowWidth, (r.width - gaps) / static_cast<float>(columns));
    const float left = (r.width - width * static_cast<float>(columns) - gaps) / 2;
    for (size_t i = 0; i < n; ++i) {
        engine::Image* h = rows[i].highlight.get();
        auto* rt = h ? h->gameObject().getComponent<engine::RectTransform>() : nullptr;
        if (!rt) continue;
        const size_t column = i / perColumn, line = i % perColumn;
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x + left + static_cast<float>(column) * (width + kColumnGap),
                                r.y + step * static_cast<float>(line)};
        rt->sizeDelta = {width, step - 6};
    }
}

void SettingsScreen::update() {
    if (!isOpen() || rows.empty()) return;
    layoutRows();
    using engine::Input;
    using engine::Key;
    if (Input::getKeyDown(Key::Down)) selected_ = (selected_ + 1) % rows.size();
    // Adding the size before taking one off keeps the unsigned index from passing below zero: from
    // row 0 of 14 it gives 13.
    if (Input::getKeyDown(Key::Up)) selected_ = (selected_ + rows.size() - 1) % rows.size();
    if (Input::getKeyDown(Key::Left)) step(selected_, -1);
    if (Input::getKeyDown(Key::Right) || Input::getKeyDown(Key::Return)) step(selected_, +1);
    show();
}

}  // namespace game
