#include "app/house_ad_overlay.hpp"

#include <cmath>
#include <string>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "platform/house_ad_network.hpp"

namespace app {

namespace {

engine::GameObject& box(engine::Scene& s, engine::GameObject& parent, const char* name, engine::Vec2 anchor,
                        engine::Vec2 offset, engine::Vec2 size) {
    engine::GameObject& o = s.createObject(name, &parent.transform());
    auto& r = o.addComponent<engine::RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = offset;
    r.sizeDelta = size;
    return o;
}

engine::Text& text(engine::GameObject& o, int size, engine::Vec4 color) {
    auto& t = o.addComponent<engine::Text>();
    t.fontSize = size;
    t.alignment = engine::Text::Alignment::MiddleCenter;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

}  // namespace

void HouseAdOverlay::build(engine::Scene& s) {
    engine::Engine::BuildScope scope(s.engine());
    engine::GameObject& root = s.createObject(kOverlayName);
    // Above every canvas a scene authors.
    root.addComponent<engine::Canvas>().sortOrder = 1000;
    engine::GameObject& cover = s.createObject("Cover", &root.transform());
    auto& r = cover.addComponent<engine::RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    cover.addComponent<engine::Image>().color = {0.01f, 0.01f, 0.01f, 1.0f};
    text(box(s, cover, "Title", {0.5f, 0.4f}, {0, 0}, {1600, 160}), 110, {0.85f, 0.1f, 0.1f, 1});
    text(box(s, cover, "Body", {0.5f, 0.55f}, {0, 0}, {1600, 100}), 48, {0.9f, 0.9f, 0.9f, 1});
    countdown_ = box(s, cover, "Countdown", {1, 0}, {-120, 80}, {160, 100});
    text(*countdown_, 48, {0.6f, 0.6f, 0.6f, 1});
    overlay_ = root;
}

void HouseAdOverlay::onInputStage() {
    network_.tick(engine::Engine::current().clock().realtimeSeconds());
    const auto* ad = network_.current();
    engine::Scene& s = engine::Engine::current().scene();
    if (!ad) {
        if (auto* o = overlay_.get()) engine::destroy(*o);
        overlay_.reset();
        return;
    }
    // A scene change takes the overlay with it: put it back over the new scene.
    if (!overlay_) build(s);
    engine::GameObject* root = overlay_.get();
    if (auto* t = root->transform().find("Cover/Title")) t->gameObject().getComponent<engine::Text>()->setText(ad->title);
    if (auto* t = root->transform().find("Cover/Body")) t->gameObject().getComponent<engine::Text>()->setText(ad->text);
    if (auto* c = countdown_.get())
        c->getComponent<engine::Text>()->setText(std::to_string(static_cast<int>(std::ceil(ad->secondsLeft))));
}

}  // namespace app
