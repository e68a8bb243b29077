/*
 * Links the scene to the ad networks held by the services and turns their callbacks into changes
 * of the time scale. awake() publishes the instance and registers it as listener, and onDestroy()
 * withdraws the registration. A start callback sets the scale to 0, and both finish and error go
 * through resumeTime(). Each network pointer is tested before use, so without a network the calls
 * do nothing.
 */
#include "game/shell/ads_manager.hpp"

#include "build_settings.hpp"
#include "engine/core/engine.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/shell/pause.hpp"
#include "game/shell/services.hpp"

namespace game {

AdsManager* AdsManager::get() { return INSTANCE.get(); }

AdsManager::AdsManager() { adUnitId[0] = build_settings::kInterstitialAdUnitId; }

void AdsManager::awake() {
    INSTANCE = engine::Handle<AdsManager>(this);
    adsType = ADS_TYPE_NETWORK_B;
    if (auto* net = game::services().placementAds) {
        net->initialize(build_settings::kAdsGameId, !game::services().onDevice);
        net->setListener(this);
    }
}

void AdsManager::onDestroy() { unregister(); }

void AdsManager::unregister() {
    // The network outlives the scene: it must never call back into a destroyed manager.
    // The next scene's manager registers only after this one is gone.
    if (auto* net = game::services().placementAds) net->setListener(nullptr);
}

// Returns straight away; the routine does the waiting and the showing.
void AdsManager::showAd() { startRoutine(startShowingAdWithDelay()); }

engine::Routine AdsManager::startShowingAdWithDelay() {
    co_await engine::wait(2.0);
    // The type is read after the wait, so a change made during those two seconds decides which
    // network is asked.
    if (adsType == ADS_TYPE_NETWORK_A) {
        // An interstitial that is not ready is passed over, with no retry.
        if (auto* a = game::services().adUnitAds; a && a->isInterstitialReady(adUnitId[0]))
            a->showInterstitial(adUnitId[0]);
    }
    if (adsType == ADS_TYPE_NETWORK_B) {
        if (auto* b = game::services().placementAds) b->show();
    }
}

void AdsManager::OnSdkInitializedEvent(const std::string& unitId) {
    if (auto* a = game::services().adUnitAds) a->requestInterstitial(unitId, "", "");
}

void AdsManager::resumeTime() {
    const Pause* pause = gameObject().scene().findObjectOfType<Pause>();
    // Pausing and ads share one time scale, so setting it to 1 with the panel open would run the
    // game behind it. A scene without a Pause object simply resumes.
    if (pause && pause->isPanelOpen()) return;
    engine::Time::setTimeScale(1);
}

void AdsManager::onAdReady(const std::string&) {}

void AdsManager::onAdError(const std::string& message) {
    resumeTime();
    // The message becomes part of the event name, so different messages are logged as different
    // events.
    logEvent(std::string(events::AdErrorPrefix) + message);
}

void AdsManager::onAdStarted(const std::string&) {
    engine::Time::setTimeScale(0);
    adShowing = true;
}

void AdsManager::onAdFinished(const std::string&, platform::ShowResult) {
    resumeTime();
    adShowing = false;
}

}  // namespace game
