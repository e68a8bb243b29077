// The outside services the game reaches, set up by the program that runs it
// (the window, the headless driver or a test) and provided to its engine.
#pragma once

#include <string>

namespace platform {

class Preferences;
class Analytics;
class PlacementAdNetwork;
class AdUnitNetwork;
class Vibration;
class CloudDocuments;

struct Services {
    Preferences* preferences = nullptr;
    Analytics* analytics = nullptr;
    PlacementAdNetwork* placementAds = nullptr;  // the second ad network: game id and placements
    AdUnitNetwork* adUnitAds = nullptr;          // the first ad network: ad unit ids
    Vibration* vibration = nullptr;
    CloudDocuments* cloudDocuments = nullptr;  // the leaderboard's document database
    std::string deviceId;
    bool onDevice = false;  // false on desktops and in the driver: ads run in test mode
};

}  // namespace platform
