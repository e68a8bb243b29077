// A dropdown's open list: drawn over everything else on a canvas of its own,
// a row for each option in view (its picture and its text), the chosen one
// marked and brought into view when it opens. The wheel, a drag and the
// arrow keys scroll it; a press on a row or Return picks the highlighted
// option; a press outside it or back closes it. Only the rows in view exist,
// so a list of hundreds costs what one of eight does.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/event_handlers.hpp"

namespace engine {

class Dropdown;
class Image;
class RectTransform;
class Text;

class DropdownList : public Component,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IScrollHandler,
                     public IBackHandler {
public:
    // Over every canvas a scene builds (the loading curtain is 10).
    static constexpr int kSortOrder = 100;
    static constexpr int kMaxRowsShown = 8;

    // Builds the list for `owner` as a root object of its scene.
    static GameObject& open(Dropdown& owner);

    // The first option in view, and the one Return would pick.
    int firstShown() const { return first_; }
    int highlighted() const { return highlighted_; }
    int rowsShown() const { return static_cast<int>(rows_.size()); }

    void update() override;
    void onPointerClick(PointerEventData& data) override;
    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onScroll(float lines) override;
    bool onBack() override;

private:
    struct Row {
        Handle<Image> back;
        Handle<Image> picture;
        Handle<Text> label;
    };

    int optionCount() const;
    void layout();
    void show();
    void scrollTo(int first);
    void highlight(int index);
    void keepHighlightInView();
    // The option under a screen position, or -1 off the rows.
    int optionAt(Vec2 position) const;

    Handle<Dropdown> owner_;
    Handle<RectTransform> panel_;
    Handle<Image> thumb_;
    std::vector<Row> rows_;
    int first_ = 0, highlighted_ = 0;
    float rowPixels_ = 1;
    float dragCarry_ = 0;  // pixels dragged that have not made a whole row yet
};

}  // namespace engine
