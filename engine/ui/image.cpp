/*
 * Stores the fill fraction and keeps it within 0 to 1.
 */
#include "engine/ui/image.hpp"

#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

void Image::setFillAmount(float amount) {
    // NaN would fail both comparisons below and be stored.
    if (std::isnan(amount)) {
        Debug::log("fill amount NaN ignored on " + gameObject().path());
        return;
    }
    fillAmount_ = amount < 0 ? 0.0f : (amount > 1 ? 1.0f : amount);
}

}  // namespace engine
