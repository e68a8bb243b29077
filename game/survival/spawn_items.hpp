// Scatters the receipt items over the scene's spawn points when it starts:
// clustered points are thinned out, then template k goes to the k-th point
// left, with the shared pick-up button and the player handed to it.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class SpawnItems : public engine::Component {
public:
    // Two points closer than this are a cluster, and one of them may go.
    static constexpr float kClusterDistance = 50;
    // Draws of point pairs before the thinning stops looking for clusters
    // and just removes each first drawn point.
    static constexpr int kMaxDraws = 1000;

    engine::Handle<engine::GameObject> pickupButton;
    engine::Handle<engine::GameObject> player;
    std::vector<engine::Handle<engine::GameObject>> objectsTransforms;  // spawn points, in order
    std::vector<engine::Template> models;                               // one per item

    void start() override;

    // Thins the spawn points down to one per template, keeping their list order.
    void prunePoints();
    void placeItems();
};

}  // namespace game
