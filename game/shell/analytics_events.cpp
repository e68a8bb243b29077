/*
 * Forwards event names to the analytics service, which is looked up at each call.
 */
#include "game/shell/analytics_events.hpp"

#include "platform/analytics.hpp"
#include "game/shell/services.hpp"

namespace game {

void logEvent(const std::string& name) {
    if (auto* a = game::services().analytics) a->logEvent(name);
}

}  // namespace game
