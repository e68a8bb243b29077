#include "game/shell/analytics_events.hpp"

#include "platform/analytics.hpp"
#include "platform/services.hpp"

namespace game {

void logEvent(const std::string& name) {
    if (auto* a = platform::services().analytics) a->logEvent(name);
}

}  // namespace game
