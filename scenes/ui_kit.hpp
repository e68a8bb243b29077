// Small authoring helpers the scene builders use to lay out their UI: a
// canvas, panels, labels, images and buttons placed by anchor and offset in
// the 1920×1080 reference layout (x right, y down).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;

namespace colors {
inline const Vec4 kText{0.92f, 0.90f, 0.86f, 1.0f};
inline const Vec4 kDim{0.55f, 0.55f, 0.55f, 1.0f};
// Bright enough for 4.5:1 on the near-black panels and the buttons.
inline const Vec4 kBlood{1.0f, 0.32f, 0.32f, 1.0f};
inline const Vec4 kPanel{0.04f, 0.04f, 0.05f, 0.92f};
inline const Vec4 kButton{0.16f, 0.12f, 0.12f, 1.0f};
inline const Vec4 kGold{0.95f, 0.77f, 0.20f, 1.0f};
}  // namespace colors

// Where an element sits: its anchor point in the parent (0..1), its offset from
// there and its size, in canvas units.
struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 100};
};

// How far the controls stay from the screen's edges, as fractions of its
// width and height: clear of a phone's rounded corners, its camera cut-out
// and the edge swipes of its system gestures, whatever the aspect ratio.
inline constexpr Vec2 kSafeInset{0.04f, 0.035f};

// A place anchored to the safe rectangle instead of the whole parent: anchor
// (1, 1) is the safe area's bottom-right corner. For elements of a canvas or
// of an element that covers the screen.
Place safe(Vec2 anchor, Vec2 offset, Vec2 size);

// A picture of the build's content/ui/ by name ("pause", "stick_ring"); null,
// with a debug line, when it is not there (the image is then drawn plain).
std::shared_ptr<const engine::Sprite> uiPicture(const std::string& name);

GameObject& canvas(engine::Scene& s, const std::string& name, int sortOrder = 0);
// An element with only a RectTransform.
GameObject& element(GameObject& parent, const std::string& name, const Place& place);
// An element stretched over the whole parent.
GameObject& stretched(GameObject& parent, const std::string& name);
engine::Image& image(GameObject& parent, const std::string& name, const Place& place, const Vec4& color);
engine::Text& label(GameObject& parent, const std::string& name, const Place& place, const std::string& text,
                    int fontSize = 48, engine::Text::Alignment align = engine::Text::Alignment::MiddleCenter,
                    const Vec4& color = colors::kText);
// A button with a caption child named "Text"; `onClick` runs on every click.
engine::Button& button(GameObject& parent, const std::string& name, const Place& place, const std::string& caption,
                       std::function<void()> onClick);

// A round button showing the picture `icon` (its own colours, untinted) instead of a caption.
engine::Button& iconButton(GameObject& parent, const std::string& name, const Place& place, const std::string& icon,
                           std::function<void()> onClick);

// "Back" (Escape, a gamepad's B, a phone's back button) runs `onBack` while
// `o` is on screen: for a panel, the handler that closes it.
void closesOnBack(GameObject& o, std::function<void()> onBack);
// "Back" presses the button while it is on screen, closing what it is the
// close button of; with `opens` (the pause button) only when nothing else
// on screen closes.
void pressedByBack(engine::Button& b, bool opens = false);

// Binds a click to a component's handler; the call is dropped once the component is gone.
template <class T>
std::function<void()> call(T& component, void (T::*handler)()) {
    engine::Handle<T> h(component);
    return [h, handler] {
        if (T* c = h.get()) (c->*handler)();
    };
}

}  // namespace scenes
