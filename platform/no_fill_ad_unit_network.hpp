#pragma once
// The ad-unit network on builds that have none: never has an ad to show.

#include <string>

#include "platform/ad_network.hpp"

namespace platform {

class NoFillAdUnitNetwork final : public AdUnitNetwork {
public:
    bool isInterstitialReady(const std::string&) override { return false; }
    void showInterstitial(const std::string&) override {}
    void requestInterstitial(const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace platform
