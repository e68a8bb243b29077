#pragma once
// A placement network that serves nothing by itself: it records what the game
// asks of it and reports exactly what a test or the headless driver tells it to.
// Only the latest kKept requests are kept, so a long driver run stays small.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ad_network.hpp"

namespace platform {

class ScriptedAdNetwork final : public PlacementAdNetwork {
public:
    static constexpr size_t kKept = 256;

    struct Initialization {
        std::string gameId;
        bool testMode = false;
        bool operator==(const Initialization&) const = default;
    };

    void initialize(const std::string& gameId, bool testMode) override;
    void setListener(AdListener* listener) override { listener_ = listener; }
    void show() override;
    void show(const std::string& placementId) override;

    // Each calls the listener at once; without one they do nothing.
    void reportReady(const std::string& placementId);
    void reportError(const std::string& message);
    void reportStarted(const std::string& placementId);
    void reportFinished(const std::string& placementId, ShowResult result);

    AdListener* listener() const { return listener_; }
    // Between a show and the finish or error that ends it.
    bool showing() const { return showing_; }

    // The latest placements asked for, oldest first; `requestCount` counts them all.
    std::vector<std::string> requests;
    size_t requestCount = 0;
    std::vector<Initialization> initializations;  // the latest, as requests

private:
    AdListener* listener_ = nullptr;
    bool showing_ = false;
};

}  // namespace platform
