/*
 * Holds the interface's out-of-line virtual destructor, which implementations' destructors call.
 */
#include "platform/analytics.hpp"

namespace platform {

Analytics::~Analytics() = default;

}  // namespace platform
