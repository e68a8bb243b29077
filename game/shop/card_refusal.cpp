/*
 * A refused tap saves the card's resting position and both text colours and starts a countdown in
 * left_. Each update() draws the shake from what is left of it, and restore() puts the saved state
 * back once it runs out.
 */
#include "game/shop/card_refusal.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace game {

namespace {
const engine::Vec4 kRefused{1.0f, 0.25f, 0.2f, 1};
constexpr float kShakePixels = 14, kShakesPerSecond = 9;
}  // namespace

bool CardRefusal::refuseIfShort(int32_t weaponPrice, bool owned, int32_t coins) {
    if (owned || weaponPrice <= coins) return false;
    auto* rect = gameObject().getComponent<engine::RectTransform>();
    // Saved only when no refusal is running: a second tap mid-shake would otherwise store the
    // shifted position and the red as the state to return to. It just restarts the countdown.
    if (!refusing()) {
        if (rect) home_ = rect->anchoredPosition;
        if (auto* t = price.get()) priceColor_ = t->color;
        if (auto* t = balance.get()) balanceColor_ = t->color;
    }
    left_ = kSeconds;
    if (auto* t = price.get()) t->color = kRefused;
    if (auto* t = balance.get()) t->color = kRefused;
    return true;
}

void CardRefusal::update() {
    if (!refusing()) return;
    left_ -= static_cast<float>(engine::Time::deltaTime());
    if (left_ <= 0) {
        restore();
        return;
    }
    // A shake that dies away, as a head shaken "no".
    const float t = kSeconds - left_;
    // Offset from home_, not from the last frame, so no drift builds up; halfway, at 0.3 s, the
    // swing is down to 7 pixels.
    if (auto* rect = gameObject().getComponent<engine::RectTransform>())
        rect->anchoredPosition = home_ + engine::Vec2(kShakePixels * (left_ / kSeconds) *
                                                          std::sin(t * kShakesPerSecond * 6.2831853f), 0);
}

void CardRefusal::restore() {
    left_ = 0;
    if (auto* rect = gameObject().getComponent<engine::RectTransform>()) rect->anchoredPosition = home_;
    if (auto* t = price.get()) t->color = priceColor_;
    if (auto* t = balance.get()) t->color = balanceColor_;
}

}  // namespace game
