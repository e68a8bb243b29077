/*
 * Records the game's requests in capped lists and passes scripted reports straight to the
 * listener, with showing_ tracking whether an ad is up.
 */
#include "platform/scripted_ad_network.hpp"

namespace platform {

void ScriptedAdNetwork::initialize(const std::string& gameId, bool testMode) {
    if (initializations.size() == kKept) initializations.erase(initializations.begin());
    initializations.push_back({gameId, testMode});
}

void ScriptedAdNetwork::show() { show(kDefaultPlacement); }

void ScriptedAdNetwork::show(const std::string& placementId) {
    // At the cap the oldest entry makes room: the 257th request drops the first, while
    // requestCount goes on to 257.
    if (requests.size() == kKept) requests.erase(requests.begin());
    requests.push_back(placementId);
    ++requestCount;
    showing_ = true;
    notifyShowRequested(placementId);
}

void ScriptedAdNetwork::reportReady(const std::string& placementId) {
    if (listener_) listener_->onAdReady(placementId);
}

void ScriptedAdNetwork::reportError(const std::string& message) {
    showing_ = false;
    if (listener_) listener_->onAdError(message);
}

void ScriptedAdNetwork::reportStarted(const std::string& placementId) {
    if (listener_) listener_->onAdStarted(placementId);
}

void ScriptedAdNetwork::reportFinished(const std::string& placementId, ShowResult result) {
    // Cleared before the listener runs, so if onAdFinished calls show() again, showing_ stays true
    // for the new ad.
    showing_ = false;
    if (listener_) listener_->onAdFinished(placementId, result);
}

}  // namespace platform
