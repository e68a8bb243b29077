/*
 * Holds the out-of-line destructor that lets implementations be deleted through Preferences.
 */
#include "platform/preferences.hpp"

namespace platform {

Preferences::~Preferences() = default;

}  // namespace platform
