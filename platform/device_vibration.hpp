#pragma once
// The vibration the programs install: what the device's motor is asked to
// play. A desktop has no motor, so a request only goes to the observer (the
// headless driver prints it); nothing is kept, so a long game costs nothing.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/vibration.hpp"

namespace platform {

class DeviceVibration final : public Vibration {
public:
    using Observer = std::function<void(const std::vector<int64_t>& pattern, int repeat)>;

    DeviceVibration() = default;
    explicit DeviceVibration(Observer observer) : observer_(std::move(observer)) {}

    void vibrate(const std::vector<int64_t>& pattern, int repeat) override;

private:
    Observer observer_;
};

}  // namespace platform
