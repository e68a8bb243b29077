/*
 * Builds and runs the pop-up list of a dropdown on a root canvas of its own. open() makes a fixed
 * set of rows once, and scrolling only changes first_, the option shown in the top row; layout()
 * then places the rows and show() refills them. Keys are polled in update(), while clicks, drags
 * and the wheel arrive through the handler interfaces, and a pick or a close goes back to the
 * owning Dropdown. Objects are held by handles that are looked up before use, since the owner may
 * vanish while the list is open.
 */
#include "engine/ui/dropdown_list.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/input.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

const Vec4 kShade{0, 0, 0, 0.45f};
const Vec4 kPanel{0.06f, 0.06f, 0.07f, 1};
const Vec4 kRow{0.10f, 0.09f, 0.09f, 1};
// Marks the row Return would pick; kChosen instead colours the text of the dropdown's current
// value, so one row can carry both.
const Vec4 kRowHighlighted{0.30f, 0.22f, 0.20f, 1};
const Vec4 kText{0.92f, 0.90f, 0.86f, 1};
const Vec4 kChosen{0.95f, 0.77f, 0.20f, 1};
const Vec4 kThumb{0.55f, 0.55f, 0.55f, 1};

// With anchors and pivot all at the top-left corner, anchoredPosition is simply the offset from
// the parent's corner, which the sums in layout() rely on.
RectTransform& topLeft(GameObject& o) {
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    return r;
}

// A graphic on a child of `parent`, placed from its top-left corner; the
// list's parts other than the rows themselves take no touch of their own.
template <class G>
G& part(GameObject& parent, const std::string& name) {
    GameObject& o = parent.scene().createObject(name, &parent.transform());
    topLeft(o);
    auto& g = o.addComponent<G>();
    // Touches pass through to the row or panel behind, and from there the event system climbs to
    // the list on the root.
    g.raycastTarget = false;
    return g;
}

void place(RectTransform& r, float x, float y, float w, float h) {
    r.anchoredPosition = {x, y};
    r.sizeDelta = {w, h};
}

}  // namespace

// The order matters: owner_ must be set and rows_ filled before the scrolling at the end, because
// scrollTo() reads both the option count and the row count.
GameObject& DropdownList::open(Dropdown& owner) {
    Scene& scene = owner.gameObject().scene();
    GameObject& root = scene.createObject("DropdownList");
    root.addComponent<Canvas>().sortOrder = kSortOrder;
    auto& list = root.addComponent<DropdownList>();
    list.owner_ = Handle<Dropdown>(owner);

    // A shade over the rest of the screen: a press on it closes the list.
    GameObject& shade = scene.createObject("Shade", &root.transform());
    auto& sr = shade.addComponent<RectTransform>();
    sr.anchorMin = {0, 0};
    sr.anchorMax = {1, 1};
    sr.sizeDelta = {0, 0};
    shade.addComponent<Image>().color = kShade;

    GameObject& panel = scene.createObject("Options", &root.transform());
    list.panel_ = Handle<RectTransform>(topLeft(panel));
    panel.addComponent<Image>().color = kPanel;

    const Text* caption = owner.captionText.get();
    const int fontSize = caption ? caption->fontSize : 36;
    const int shown = std::min(kMaxRowsShown, static_cast<int>(owner.options().size()));
    for (int i = 0; i < shown; ++i) {
        GameObject& row = scene.createObject("Option" + std::to_string(i), &panel.transform());
        topLeft(row);
        Row r;
        r.back = Handle<Image>(row.addComponent<Image>());
        auto& img = part<Image>(row, "Picture");
        img.preserveAspect = true;
        r.picture = Handle<Image>(img);
        auto& text = part<Text>(row, "Label");
        text.fontSize = fontSize;
        text.alignment = Text::Alignment::MiddleLeft;
        r.label = Handle<Text>(text);
        list.rows_.push_back(r);
    }
    auto& t = part<Image>(panel, "Thumb");
    t.color = kThumb;
    list.thumb_ = Handle<Image>(t);

    // The chosen option in the middle of the view, highlighted.
    const int chosen = std::max(0, owner.value());
    // A negative value highlights the first option. With 20 options, 8 rows and option 10 chosen,
    // the view starts at 10 - 4 = 6 and shows options 6 to 13.
    list.highlighted_ = std::min(chosen, list.optionCount() - 1);
    list.scrollTo(list.highlighted_ - shown / 2);
    list.layout();
    return root;
}

int DropdownList::optionCount() const {
    const Dropdown* d = owner_.get();
    return d ? static_cast<int>(d->options().size()) : 0;
}

// Worked out again every frame from where the dropdown is, so the list
// follows a resized window.
void DropdownList::layout() {
    const Dropdown* d = owner_.get();
    auto* panel = panel_.get();
    const Canvas* canvas = Canvas::of(gameObject());
    if (!d || !panel || !canvas) return;
    const auto* ownerRect = d->gameObject().getComponent<RectTransform>();
    if (!ownerRect) return;
    // Rects are worked out in screen pixels and divided by this for canvas units; the floor
    // prevents a division by zero.
    const float scale = std::max(canvas->scaleFactor(), 1e-3f);
    const Rect at = ownerRect->screenRect();
    const Rect screen = canvas->screenRect();
    // Kept in pixels for optionAt() and onDrag(), which divide by it, hence the minimum of 1.
    rowPixels_ = std::max(at.height, 1.0f);
    const float height = rowPixels_ * static_cast<float>(rows_.size());
    // Below the dropdown where it fits, else above it, else as low as the screen allows.
    float y = at.y + at.height;
    // On a screen 720 high, a dropdown at y 600 and 40 high with 8 rows needs 320: 640 + 320 is
    // too low, so the list goes to 600 - 320 = 280.
    if (y + height > screen.height) y = at.y - height >= 0 ? at.y - height : std::max(0.0f, screen.height - height);
    place(*panel, at.x / scale, y / scale, at.width / scale, height / scale);

    const float w = at.width / scale, h = rowPixels_ / scale;
    const float thumbWidth = optionCount() > rowsShown() ? h * 0.18f : 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (auto* back = r.back.get()) place(*back->gameObject().getComponent<RectTransform>(), 0, h * static_cast<float>(i), w - thumbWidth, h);
        if (auto* pic = r.picture.get()) place(*pic->gameObject().getComponent<RectTransform>(), h * 0.2f, h * 0.15f, h * 1.0f, h * 0.7f);
        if (auto* label = r.label.get()) place(*label->gameObject().getComponent<RectTransform>(), h * 1.4f, 0, w - thumbWidth - h * 1.6f, h);
    }
    if (auto* thumb = thumb_.get()) {
        const int count = std::max(1, optionCount());
        const float listHeight = h * static_cast<float>(rows_.size());
        // The thumb covers the share of options in view. With 8 rows of 50 and 20 options it is
        // 400 * 8 / 20 = 160 long, and at the last position, first_ = 12, its top is 240, so it
        // ends exactly at 400.
        const float length = listHeight * static_cast<float>(rows_.size()) / static_cast<float>(count);
        const float top = listHeight * static_cast<float>(first_) / static_cast<float>(count);
        place(*thumb->gameObject().getComponent<RectTransform>(), w - thumbWidth, top, thumbWidth, length);
        thumb->setEnabled(thumbWidth > 0);
    }
    show();
}

void DropdownList::show() {
    const Dropdown* d = owner_.get();
    if (!d) return;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int index = first_ + static_cast<int>(i);
        const Row& r = rows_[i];
        const bool exists = index < optionCount();
        // A row past the last option gets a null option and is left without text or picture.
        const Dropdown::OptionData* option = exists ? &d->options()[static_cast<size_t>(index)] : nullptr;
        if (auto* back = r.back.get()) back->color = index == highlighted_ ? kRowHighlighted : kRow;
        if (auto* pic = r.picture.get()) {
            pic->sprite = option ? option->image : nullptr;
            pic->setEnabled(pic->sprite != nullptr);
        }
        if (auto* label = r.label.get()) {
            label->setText(option ? option->text : std::string());
            label->color = index == d->value() ? kChosen : kText;
        }
    }
}

// Stops at the last full view: 20 options in 8 rows allow 0 to 12. Nothing is redrawn until
// layout() runs.
void DropdownList::scrollTo(int first) {
    first_ = std::clamp(first, 0, std::max(0, optionCount() - rowsShown()));
}

// Scrolls just far enough to show the new row: with rows 0 to 7 in view, moving to 8 sets first_
// to 8 - 8 + 1 = 1.
void DropdownList::highlight(int index) {
    if (optionCount() == 0) return;
    highlighted_ = std::clamp(index, 0, optionCount() - 1);
    if (highlighted_ < first_) scrollTo(highlighted_);
    if (highlighted_ >= first_ + rowsShown()) scrollTo(highlighted_ - rowsShown() + 1);
}

int DropdownList::optionAt(Vec2 position) const {
    const auto* panel = panel_.get();
    if (!panel) return -1;
    const Rect r = panel->screenRect();
    if (!r.contains(position)) return -1;
    // With rows 40 pixels high and first_ at 3, a point 100 below the panel's top is in row 2, so
    // option 5.
    const int row = static_cast<int>(std::floor((position.y - r.y) / rowPixels_));
    if (row < 0 || row >= rowsShown()) return -1;
    const int index = first_ + row;
    return index < optionCount() ? index : -1;
}

void DropdownList::update() {
    if (!owner_.get()) {
        destroy(gameObject());
        return;
    }
    if (Input::getKeyDown(Key::Down)) highlight(highlighted_ + 1);
    if (Input::getKeyDown(Key::Up)) highlight(highlighted_ - 1);
    // Read after the arrows, so an arrow and Return in the same frame pick the row just moved to.
    if (Input::getKeyDown(Key::Return)) {
        owner_->select(highlighted_);
        return;
    }
    layout();
}

// Clicks on rows and on the shade both end up here, so the position alone tells a pick from a
// miss.
void DropdownList::onPointerClick(PointerEventData& data) {
    Dropdown* d = owner_.get();
    if (!d) return;
    const int index = optionAt(data.position);
    if (index >= 0) {
        d->select(index);
        return;
    }
    // On the list's own edge (its scroll bar) a press is not a miss.
    if (const auto* panel = panel_.get(); panel && panel->screenRect().contains(data.position)) return;
    d->hide();
}

// The list takes no pointer down, so the event system drops the pending click when a drag begins,
// and lifting the finger after scrolling picks nothing.
void DropdownList::onBeginDrag(PointerEventData& /*data*/) { dragCarry_ = 0; }

void DropdownList::onDrag(PointerEventData& data) {
    // The rows follow the finger: dragging up brings later options into view.
    dragCarry_ -= data.delta.y;
    // Truncates towards zero, so both directions need a full row. With 40-pixel rows, 50 pixels
    // upwards moves one row and carries 10.
    const int rows = static_cast<int>(dragCarry_ / rowPixels_);
    if (rows == 0) return;
    dragCarry_ -= static_cast<float>(rows) * rowPixels_;
    scrollTo(first_ + rows);
    keepHighlightInView();
    layout();
}

// The reverse of highlight(): here the view has moved and the highlight follows, so from 2 it goes
// to 5 when the view starts there. The inner max keeps the clamp's bounds in order when there are
// no rows.
void DropdownList::keepHighlightInView() {
    highlighted_ = std::clamp(highlighted_, first_, std::max(first_, first_ + rowsShown() - 1));
}

void DropdownList::onScroll(float lines) {
    // Three rows a line, rounded to whole rows: half a line gives 1.5, so 2.
    scrollTo(first_ + static_cast<int>(std::lround(lines * 3)));
    keepHighlightInView();
    layout();
}

bool DropdownList::onBack() {
    if (Dropdown* d = owner_.get()) d->hide();
    // Taken even when the owner is gone, so the same key press does not also close something
    // beneath.
    return true;
}

}  // namespace engine
