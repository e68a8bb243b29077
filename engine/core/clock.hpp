// Where real time and the wall clock come from. The window uses the steady
// clock; the headless driver and tests use a manual one, so "real" time can
// run without sleeping.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since some fixed start.
    virtual double realtimeSeconds() = 0;
    // Milliseconds since the Unix epoch.
    virtual int64_t wallClockMillis() = 0;
};

class SteadyClock final : public Clock {
public:
    double realtimeSeconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    int64_t wallClockMillis() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Time moves only when told to; the wall clock moves with it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t wallStartMillis = 1'767'225'600'000) : wallStart_(wallStartMillis) {}
    void advance(double seconds) { now_ += seconds; }
    double realtimeSeconds() override { return now_; }
    int64_t wallClockMillis() override { return wallStart_ + static_cast<int64_t>(now_ * 1000.0 + 1e-6); }

private:
    double now_ = 0;
    int64_t wallStart_;
};

}  // namespace engine
