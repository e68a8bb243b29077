// Plays a vibration pattern on a gamepad's rumble motors, the desktop's stand-in
// for a phone's motor. A pattern alternates off and on durations in
// milliseconds, starting with a wait; `repeat` is the index to loop from, or
// -1 to play once. The motors take one "on for N ms" command at a time, so
// the pattern is stepped by the frame clock and a command is sent at each edge.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace app {

class Rumble {
public:
    // What the motors should do from now: on for `millis`, or off.
    struct Command {
        bool on = false;
        uint32_t millis = 0;
        bool operator==(const Command&) const = default;
    };

    // A new pattern replaces whatever was playing. Negative durations count
    // as 0; a repeat index outside the pattern plays it once.
    void play(const std::vector<int64_t>& pattern, int repeat, uint64_t nowMillis);
    // The command due at `nowMillis`, if the motors must change; nothing while
    // they keep doing what they were told.
    std::optional<Command> update(uint64_t nowMillis);
    bool playing() const { return !pattern_.empty(); }

private:
    void stop();

    std::vector<uint32_t> pattern_;
    int repeat_ = -1;
    size_t index_ = 0;          // the segment playing
    uint64_t segmentEnd_ = 0;   // when it ends
    bool started_ = false;      // its command has been sent
    bool motorOn_ = false;
};

}  // namespace app
