// The outside services for game tests: preferences in memory, a capture of
// analytics events and a scripted ad network. Restores the empty set after.
#pragma once

#include "platform/capturing_analytics.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/recording_vibration.hpp"
#include "platform/scripted_ad_network.hpp"
#include "platform/services.hpp"

namespace testing_support {

class ServicesFixture {
public:
    ServicesFixture() {
        auto& s = platform::services();
        s.preferences = &prefs;
        s.analytics = &analytics;
        s.placementAds = &ads;
        s.vibration = &vibration;
        s.deviceId = "00000000-0000-4000-8000-000000000000";
    }
    ~ServicesFixture() { platform::services() = {}; }
    ServicesFixture(const ServicesFixture&) = delete;
    ServicesFixture& operator=(const ServicesFixture&) = delete;

    platform::MemoryPreferences prefs;
    platform::CapturingAnalytics analytics;
    platform::ScriptedAdNetwork ads;
    platform::RecordingVibration vibration;
};

}  // namespace testing_support
