// Puts the house network's interstitial on screen: each frame it delivers the
// network's callbacks and, while an ad runs, keeps a full-screen canvas over
// the scene that shows the creative and takes every touch.
#pragma once

#include "engine/core/engine.hpp"

namespace platform {
class HouseAdNetwork;
}

namespace app {

class HouseAdOverlay final : public engine::System {
public:
    static constexpr const char* kOverlayName = "HouseAd";

    explicit HouseAdOverlay(platform::HouseAdNetwork& network)
        : System(engine::SystemKind::AdOverlay), network_(network) {}
    void onInputStage() override;

private:
    void build(engine::Scene& s);

    platform::HouseAdNetwork& network_;
    engine::Handle<engine::GameObject> overlay_;
    engine::Handle<engine::GameObject> countdown_;
};

}  // namespace app
