// Asks the ad network for an interstitial two seconds after it is told to, and
// freezes game time while an ad is on screen.
#pragma once

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "platform/ad_network.hpp"

namespace game {

class AdsManager : public engine::Component, public platform::AdListener {
public:
    enum ADS_TYPE { ADS_TYPE_NETWORK_A = 0, ADS_TYPE_NETWORK_B = 1 };

    static AdsManager* get();

    std::array<std::string, 1> adUnitId;
    ADS_TYPE adsType = ADS_TYPE_NETWORK_B;
    bool adShowing = false;

    AdsManager();

    void awake() override;
    void onDestroy() override;

    void showAd();
    bool IsAdShowing() const { return adShowing; }

    void onAdReady(const std::string& placementId) override;
    void onAdError(const std::string& message) override;
    void onAdStarted(const std::string& placementId) override;
    void onAdFinished(const std::string& placementId, platform::ShowResult result) override;

private:
    engine::Routine startShowingAdWithDelay();
    void OnSdkInitializedEvent(const std::string& adUnitId);
    // Time runs again after an ad, unless the pause panel is open.
    void resumeTime();
    void unregister();

    static inline engine::Handle<AdsManager> INSTANCE;
};

}  // namespace game
