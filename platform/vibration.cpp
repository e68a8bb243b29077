/*
 * Defines the virtual destructor through which implementations can be deleted.
 */
#include "platform/vibration.hpp"

namespace platform {

Vibration::~Vibration() = default;

}  // namespace platform
