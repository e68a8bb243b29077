// The outside services for game tests: preferences in memory, a capture of
// analytics events, a scripted ad network and a recording vibration, as one
// set to provide to an engine. GameFixture is an engine with them provided.
#pragma once

#include "engine/core/engine.hpp"
#include "platform/capturing_analytics.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/recording_vibration.hpp"
#include "platform/scripted_ad_network.hpp"
#include "platform/services.hpp"
#include "tests/support/engine_fixture.hpp"

namespace testing_support {

class ServicesFixture {
public:
    ServicesFixture() {
        set.preferences = &prefs;
        set.analytics = &analytics;
        set.placementAds = &ads;
        set.vibration = &vibration;
        set.deviceId = "00000000-0000-4000-8000-000000000000";
    }
    ServicesFixture(const ServicesFixture&) = delete;
    ServicesFixture& operator=(const ServicesFixture&) = delete;

    void provideTo(engine::Engine& e) { e.provide(&set); }

    platform::MemoryPreferences prefs;
    platform::CapturingAnalytics analytics;
    platform::ScriptedAdNetwork ads;
    platform::RecordingVibration vibration;
    platform::Services set;
};

// The services are a base, so they exist before the engine and outlive it.
class GameFixture : public ServicesFixture, public EngineFixture {
public:
    GameFixture() { provideTo(*engine); }
};

}  // namespace testing_support
