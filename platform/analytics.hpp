#pragma once
// Where the game reports what players do (runs started, deaths, purchases).

#include <string>

namespace platform {

class Analytics {
public:
    virtual ~Analytics();
    virtual void logEvent(const std::string& name) = 0;
};

}  // namespace platform
