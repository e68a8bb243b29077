/*
 * Holds the ad interfaces' out-of-line virtual destructors, which their implementations'
 * destructors call.
 */
#include "platform/ad_network.hpp"

namespace platform {

AdListener::~AdListener() = default;
PlacementAdNetwork::~PlacementAdNetwork() = default;
AdUnitNetwork::~AdUnitNetwork() = default;

}  // namespace platform
