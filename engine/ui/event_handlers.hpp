// The interfaces through which UI elements receive pointer events. A
// component derives from the ones it needs; the event system sends each
// event to the nearest object, from the one touched upwards, that has an
// enabled component implementing it, and to every such component there.
#pragma once

#include "engine/ui/pointer_event_data.hpp"

namespace engine {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& data) = 0;
};

// Sent to the object that took the down, wherever the pointer is lifted.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& data) = 0;
};

// Sent on the up only when it lands on the object that was pressed (or below it).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& data) = 0;
};

// Sent at the down to the object that would be dragged, before any movement.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& data) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& data) = 0;
};

// Sent when a touch lands somewhere else than the selected element (the one
// last pressed): an input field ends its edit, a dropdown closes its list.
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void onDeselect() = 0;
};

}  // namespace engine

namespace engine {

// The back key (Escape, a gamepad's B, a phone's back button): offered to the
// topmost element on screen that closes something, then to the ones below it,
// until one takes it; only when none does, to those that open something (a
// pause button). Return false to let it pass.
class IBackHandler {
public:
    virtual ~IBackHandler() = default;
    virtual bool onBack() = 0;
    virtual bool closes() const { return true; }
};

// The mouse wheel (or a trackpad's two-finger scroll) over an element: lines
// to scroll, positive towards the end of a list.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void onScroll(float lines) = 0;
};

}  // namespace engine
