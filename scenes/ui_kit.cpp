/*
 * Builds UI pieces as child objects in the parent's scene and returns references, so callers can
 * go on to set fields or hang more children on them. The point-anchored helpers share one path: a
 * Place goes through element, which makes the object and its RectTransform, and then an image,
 * text or button component is added on top. Pictures are looked up by name, with a flat colour
 * standing in when one is absent. Back presses are wired separately, onto objects that already
 * exist.
 */
#include "scenes/ui_kit.hpp"

#include "engine/core/debug.hpp"
#include "engine/ui/back_action.hpp"
#include "engine/ui/canvas.hpp"
#include "scenes/game_content.hpp"

namespace scenes {

// Maps the anchor from the whole parent into the inset rectangle: (1, 1) becomes 0.04 + 0.92 =
// 0.96 across and 0.035 + 0.93 = 0.965 down, while (0.5, 0.5) stays central. Offset and size pass
// through unscaled.
Place safe(Vec2 anchor, Vec2 offset, Vec2 size) {
    return {kSafeInset + anchor * (Vec2(1, 1) - 2.0f * kSafeInset), offset, size};
}

std::shared_ptr<const engine::Sprite> uiPicture(const std::string& name) {
    auto sprite = engine::loadSprite("ui/" + name + ".png");
    if (!sprite) engine::Debug::log("no UI picture " + name + "; drawn as a plain shape");
    return sprite;
}

GameObject& canvas(engine::Scene& s, const std::string& name, int sortOrder) {
    GameObject& o = s.createObject(name);
    o.addComponent<engine::Canvas>().sortOrder = sortOrder;
    return o;
}

GameObject& element(GameObject& parent, const std::string& name, const Place& place) {
    GameObject& o = parent.scene().createObject(name, &parent.transform());
    auto& r = o.addComponent<engine::RectTransform>();
    // Both anchors meet at one point, so sizeDelta is the element's full size; in stretched they
    // span the parent, so zero there means exactly the parent's size.
    r.anchorMin = r.anchorMax = place.anchor;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = place.offset;
    r.sizeDelta = place.size;
    return o;
}

GameObject& stretched(GameObject& parent, const std::string& name) {
    GameObject& o = parent.scene().createObject(name, &parent.transform());
    auto& r = o.addComponent<engine::RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    return o;
}

engine::Image& image(GameObject& parent, const std::string& name, const Place& place, const Vec4& color) {
    auto& img = element(parent, name, place).addComponent<engine::Image>();
    img.color = color;
    return img;
}

engine::Text& label(GameObject& parent, const std::string& name, const Place& place, const std::string& text,
                    int fontSize, engine::Text::Alignment align, const Vec4& color) {
    auto& t = element(parent, name, place).addComponent<engine::Text>();
    t.setText(text);
    t.fontSize = fontSize;
    t.alignment = align;
    t.color = color;
    // Text lets presses through, so a caption doesn't block the button under it.
    t.raycastTarget = false;
    return t;
}

engine::Button& button(GameObject& parent, const std::string& name, const Place& place, const std::string& caption,
                       std::function<void()> onClick) {
    GameObject& o = element(parent, name, place);
    auto& face = o.addComponent<engine::Image>();
    // The framed plate, its frame kept sharp at any size; a plain face if the picture is missing.
    const auto frame = uiPicture("button_frame");
    face.sprite = frame;
    if (frame) {
        face.type = engine::Image::Type::Sliced;
        face.sliceBorder = 24;
    } else {
        face.color = colors::kButton;
    }
    auto& b = o.addComponent<engine::Button>();
    label(o, "Text", {{0.5f, 0.5f}, {0, 0}, place.size}, caption, 44);
    // An empty onClick, such as the nullptr given for PickupButton, is not added, since calling an
    // empty std::function throws.
    if (onClick) b.onClick.addListener(std::move(onClick));
    return b;
}

engine::Button& iconButton(GameObject& parent, const std::string& name, const Place& place, const std::string& icon,
                           std::function<void()> onClick) {
    GameObject& o = element(parent, name, place);
    auto& img = o.addComponent<engine::Image>();
    img.sprite = uiPicture(icon);
    img.preserveAspect = true;
    // Without its picture it still shows where to press.
    if (!img.sprite) img.color = colors::kButton;
    auto& b = o.addComponent<engine::Button>();
    if (onClick) b.onClick.addListener(std::move(onClick));
    return b;
}

void closesOnBack(GameObject& o, std::function<void()> onBack) {
    o.addComponent<engine::BackAction>().onBackPressed.addListener(std::move(onBack));
}

void pressedByBack(engine::Button& b, bool opens) {
    auto& back = b.gameObject().addComponent<engine::BackAction>();
    back.closesPanel = !opens;
    engine::Handle<engine::Button> h(b);
    // The listener holds a handle, not a reference, and checks it at press time, so a button that
    // is gone or not interactable ignores Back. Invoking onClick runs the same listeners as a
    // click.
    back.onBackPressed.addListener([h] {
        if (engine::Button* button = h.get(); button && button->isInteractable()) button->onClick.invoke();
    });
}

}  // namespace scenes
