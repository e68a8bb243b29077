/*
 * Gives every caller the same Services, built on first use.
 */
#include "platform/services.hpp"

namespace platform {

Services& services() {
    static Services s;
    return s;
}

}  // namespace platform
