/*
 * Passes each request on unchanged; without an observer it does nothing.
 */
#include "platform/device_vibration.hpp"

namespace platform {

void DeviceVibration::vibrate(const std::vector<int64_t>& pattern, int repeat) {
    if (observer_) observer_(pattern, repeat);
}

}  // namespace platform
