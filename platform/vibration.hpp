#pragma once
// Rumble for scares and hits. A pattern alternates off/on durations in
// milliseconds, starting with a wait; repeat is the index to loop from, or -1
// to play once.

#include <cstdint>
#include <vector>

namespace platform {

class Vibration {
public:
    virtual ~Vibration();
    virtual void vibrate(const std::vector<int64_t>& pattern, int repeat) = 0;
};

}  // namespace platform
