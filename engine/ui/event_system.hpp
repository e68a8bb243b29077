// Routes touches (and the mouse) to the UI. The window or the headless
// driver queues pointer input here at any time on the main thread; it is
// applied at the next frame's input stage, in the order it was queued, for
// any number of pointers at once.
//
// A down goes to the topmost element hit under the pointer (see raycast) and
// bubbles up to the nearest object with a down handler; the object that took
// it gets the up wherever the pointer is lifted. A click follows only when
// the pointer is lifted over the object that would take a click at the down
// (or anything below it). Once the pointer has moved dragThreshold pixels from
// where it went down, the nearest object with a drag handler gets begin-drag,
// then drag events, and end-drag at the up; a drag taken by another object
// than the pressed one cancels the click.
//
// A gamepad walks the menus through the focus: moveFocus goes to the nearest
// active button in a direction, submitFocus clicks it. Only buttons a touch
// could reach on the topmost canvas that has any take the focus, so an open
// panel keeps it away from what it covers.
//
// Keys come from the engine's input, whoever queued them (the window, the
// driver): Escape is "back", offered to the topmost element with a back
// handler; a key with a binding presses its element as a finger would, down
// in this frame and up in the next.
//
// Positions are screen pixels with the origin at the top-left, y down.
#pragma once

#include <map>
#include <vector>

#include "engine/core/component_list.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/input.hpp"
#include "engine/ui/pointer_event_data.hpp"

namespace engine {

class Canvas;
class Graphic;

class EventSystem final : public System {
public:
    // Adds itself to the engine, and removes itself again when destroyed.
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The engine's event system: the one it has, or a new one that the engine
    // owns and destroys with itself.
    static EventSystem& install(Engine& engine);

    float dragThreshold = 10.0f;  // pixels
    // Every label is drawn this much larger (the player's text size); layout
    // stays as built, so only the draw list applies it.
    float textScale = 1.0f;

    void pointerDown(int pointerId, Vec2 position);
    void pointerMove(int pointerId, Vec2 position);
    void pointerUp(int pointerId, Vec2 position);
    // The platform took the touch away (a system gesture, a call): the press
    // ends without a click, and a later up for it is ignored.
    void pointerCancel(int pointerId);
    // The wheel over `position`: to the nearest scroll handler under it.
    void scroll(Vec2 position, float lines);

    // The keys that press on-screen controls (set by the program from the game's definition).
    std::vector<KeyBinding> keyBindings;
    // Pointer ids the key presses use, one per binding from here on.
    static constexpr int kFirstKeyPointer = 2000;

    // The object of the topmost graphic that takes touches at `position`:
    // enabled, with raycastTarget, on an active object, containing the point,
    // not under a canvas group that lets touches through. Null over nothing.
    GameObject* raycast(Vec2 position) const;
    // Every graphic that is drawn, back to front: canvases by sortOrder, then
    // the order they were made; inside a canvas depth first, an object before
    // its children, later siblings over earlier ones.
    std::vector<Graphic*> drawList() const;

    // Queued like the pointers. A move with no focus yet takes the first
    // button in reading order; with nothing in `direction` the focus stays.
    void moveFocus(Vec2 direction);
    void submitFocus();
    // The button with the focus, while it can still take it; null otherwise.
    GameObject* focused() const;

    // The control last pressed (an input field being edited, an open dropdown).
    GameObject* selected() const { return selected_.get(); }
    bool isPointerDown(int pointerId) const { return pointers_.count(pointerId) > 0; }

    void onInputStage() override;

private:
    friend class Canvas;

    enum class Kind { Down, Move, Up, Cancel, FocusMove, Submit, Scroll };
    struct Queued {
        Kind kind;
        int pointerId;
        Vec2 position;
        float amount = 0;  // a scroll's lines
    };
    struct Pointer {
        PointerEventData data;
        Handle<GameObject> press, click, drag;
    };

    void down(int pointerId, Vec2 position);
    void move(int pointerId, Vec2 position);
    void up(int pointerId, Vec2 position);
    void cancel(int pointerId);
    void select(GameObject* o);
    void stepFocus(Vec2 direction);
    void submit();
    void keys();
    void back();
    // Enabled root canvases, back to front.
    std::vector<Canvas*> rootCanvases() const;
    // The buttons that may take the focus now, back to front.
    std::vector<GameObject*> focusable() const;

    Engine* engine_;
    // Enabled canvases of active objects, in the order they were made. Walked
    // from const queries too: a walk changes nothing the caller can see.
    mutable ComponentList<Canvas> canvases_;
    std::vector<Queued> queue_;
    std::map<int, Pointer> pointers_;
    std::vector<int> cancelled_;  // their up may still come; it is not news
    std::vector<std::pair<int, Vec2>> keyPresses_;  // lifted at the next input stage
    Handle<GameObject> selected_;
    Handle<GameObject> focused_;
};

}  // namespace engine
