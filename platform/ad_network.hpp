#pragma once
// The interfaces the game uses to show interstitial ads, whichever network
// serves them.

#include <functional>
#include <string>

namespace platform {

enum class ShowResult { Failed, Skipped, Finished };

// Receives what an ad network has to say; networks call it on the game's
// main thread.
class AdListener {
public:
    virtual ~AdListener();
    virtual void onAdReady(const std::string& placementId) = 0;
    virtual void onAdError(const std::string& message) = 0;
    virtual void onAdStarted(const std::string& placementId) = 0;
    virtual void onAdFinished(const std::string& placementId, ShowResult result) = 0;
};

// A network addressed by a game id, whose ads are shown at named placements.
class PlacementAdNetwork {
public:
    static constexpr const char* kDefaultPlacement = "video";

    virtual ~PlacementAdNetwork();
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual void setListener(AdListener* listener) = 0;
    // Shows at kDefaultPlacement.
    virtual void show() = 0;
    virtual void show(const std::string& placementId) = 0;

    // Called with the placement on every show request, served or not, so
    // observers (the headless driver, tests) can see them without being the
    // listener.
    std::function<void(const std::string& placement)> onShowRequested;

protected:
    void notifyShowRequested(const std::string& placementId) {
        if (onShowRequested) onShowRequested(placementId);
    }
};

// A network addressed by a 32-hex-digit ad unit id.
class AdUnitNetwork {
public:
    virtual ~AdUnitNetwork();
    virtual bool isInterstitialReady(const std::string& adUnitId) = 0;
    virtual void showInterstitial(const std::string& adUnitId) = 0;
    virtual void requestInterstitial(const std::string& adUnitId, const std::string& keywords,
                                     const std::string& userDataKeywords) = 0;
};

}  // namespace platform
