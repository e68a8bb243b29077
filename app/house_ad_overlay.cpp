/*
 * Keeps a full-screen canvas in step with the ad network, once per input stage. The stage first
 * ticks the network with real time and then reads the ad that is running now. With none, the
 * canvas is destroyed; otherwise it is built if its handle is empty, and its texts are written
 * again from the ad. The labels are built blank because the same stage fills them right after.
 */
#include "app/house_ad_overlay.hpp"

#include <cmath>
#include <string>

#include "engine/ui/text.hpp"
#include "platform/house_ad_network.hpp"
#include "scenes/ui_kit.hpp"

namespace app {

void HouseAdOverlay::build(engine::Scene& s) {
    engine::Engine::BuildScope scope(s.engine());
    // Above every canvas a scene authors.
    engine::GameObject& root = scenes::canvas(s, kOverlayName, 1000);
    // onInputStage finds the title and body by the paths Cover/Title and Cover/Body, so these
    // names must change in both places.
    engine::GameObject& cover = scenes::stretched(root, "Cover");
    cover.addComponent<engine::Image>().color = {0.01f, 0.01f, 0.01f, 1.0f};
    constexpr auto kCentre = engine::Text::Alignment::MiddleCenter;
    scenes::label(cover, "Title", {{0.5f, 0.4f}, {0, 0}, {1600, 160}}, "", 110, kCentre, {0.85f, 0.1f, 0.1f, 1});
    scenes::label(cover, "Body", {{0.5f, 0.55f}, {0, 0}, {1600, 100}}, "", 48, kCentre, {0.9f, 0.9f, 0.9f, 1});
    countdown_ = scenes::label(cover, "Countdown", {{1, 0}, {-120, 80}, {160, 100}}, "", 48, kCentre,
                               {0.6f, 0.6f, 0.6f, 1}).gameObject();
    overlay_ = root;
}

void HouseAdOverlay::onInputStage() {
    network_.tick(engine::Engine::current().clock().realtimeSeconds());
    const auto* ad = network_.current();
    engine::Scene& s = engine::Engine::current().scene();
    if (!ad) {
        // The handle may already be empty when the scene took the canvas with it, so only what it
        // still resolves to is destroyed.
        if (auto* o = overlay_.get()) engine::destroy(*o);
        overlay_.reset();
        return;
    }
    // A scene change takes the overlay with it: put it back over the new scene.
    if (!overlay_) build(s);
    engine::GameObject* root = overlay_.get();
    if (auto* t = root->transform().find("Cover/Title")) t->gameObject().getComponent<engine::Text>()->setText(ad->title);
    if (auto* t = root->transform().find("Cover/Body")) t->gameObject().getComponent<engine::Text>()->setText(ad->text);
    // Rounded up: 2.1 s left reads 3, and 0 shows only when no time is left.
    if (auto* c = countdown_.get())
        c->getComponent<engine::Text>()->setText(std::to_string(static_cast<int>(std::ceil(ad->secondsLeft))));
}

}  // namespace app
