// What a shop card does when it is tapped and the balance does not cover its
// price: for a moment the card shakes and its price and the balance turn
// red, so the tap is seen to have been refused. Nothing is bought, stored or
// logged: the purchase itself is still ignored as ShopManager ignores it.
#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace game {

class CardRefusal : public engine::Component {
public:
    static constexpr float kSeconds = 0.6f;

    engine::Handle<engine::Text> price;    // the card's price mark
    engine::Handle<engine::Text> balance;  // the shop's coin balance

    // Whether a tap on a weapon of this price, not owned, is refused; if so the card shows it.
    bool refuseIfShort(int32_t weaponPrice, bool owned, int32_t coins);
    bool refusing() const { return left_ > 0; }

    void update() override;

private:
    void restore();
    float left_ = 0;
    engine::Vec4 priceColor_{1}, balanceColor_{1};
    engine::Vec2 home_{0};
};

}  // namespace game
