#pragma once
// Analytics that only remembers event names, in order, for tests to inspect.

#include <string>
#include <vector>

#include "platform/analytics.hpp"

namespace platform {

class CapturingAnalytics final : public Analytics {
public:
    void logEvent(const std::string& name) override { events.push_back(name); }

    std::vector<std::string> events;
};

}  // namespace platform
