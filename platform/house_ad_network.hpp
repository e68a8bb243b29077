#pragma once
// The placement network the game ships with: full-screen interstitials of our
// own (cross-promoting the shop) that the renderer draws from current().
//
// Driven by the frame loop: nothing is reported from inside show(); every
// listener call is made from tick(), which the game calls on its main thread.
// A show request while an ad is pending or on screen is declined with
// onAdError("Ad already showing") at the next tick; it is not queued, so a
// doubled request never plays two ads back to back.
//
// Creatives file format:
//   {"creatives": [{"title": "...", "text": "..."}, ...]}

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_network.hpp"

namespace platform {

class HouseAdNetwork final : public PlacementAdNetwork {
public:
    struct Creative {
        std::string title;
        std::string text;
        bool operator==(const Creative&) const = default;
    };

    // What is on screen, for the renderer.
    struct Interstitial {
        std::string title;
        std::string text;
        double secondsLeft = 0.0;
    };

    static constexpr double kDefaultDurationSeconds = 3.0;

    // Starts with builtInCreatives().
    HouseAdNetwork();
    explicit HouseAdNetwork(std::vector<Creative> creatives);

    // A missing or malformed file gives one error line and an empty list.
    [[nodiscard]] static std::vector<Creative> loadCreatives(const std::filesystem::path& file);
    // What is shown when no creatives file has been loaded.
    static std::vector<Creative> builtInCreatives();

    // Shows take turns through the list. An empty list means no fill.
    void setCreatives(std::vector<Creative> creatives);
    // Real seconds an ad stays up; applies to ads started afterwards. A value
    // that is not a positive finite number is refused with an error line.
    void setDurationSeconds(double seconds);
    double durationSeconds() const { return duration_; }

    // The house network needs no account; onAdReady(kDefaultPlacement) follows
    // at the next tick when there is something to show.
    void initialize(const std::string& gameId, bool testMode) override;
    void setListener(AdListener* listener) override { listener_ = listener; }
    void show() override;
    void show(const std::string& placementId) override;

    // realNowSeconds: a monotonic real-time clock, not game time, so pausing or
    // slowing the game never stretches an ad.
    void tick(double realNowSeconds);
    // Null unless an ad is on screen (from the tick that reported it started).
    const Interstitial* current() const { return showing_ ? &showing_->view : nullptr; }

private:
    struct Showing {
        std::string placement;
        Interstitial view;
        double startedAt = 0.0;
        double duration = 0.0;
    };

    AdListener* listener_ = nullptr;
    std::vector<Creative> creatives_;
    size_t nextCreative_ = 0;
    double duration_ = kDefaultDurationSeconds;
    bool readyPending_ = false;
    std::optional<std::string> requested_;
    std::vector<std::string> declined_;
    std::optional<Showing> showing_;
    bool reportedBadClock_ = false;
};

}  // namespace platform
