// Stacks the UI elements under its object from the top down, one every
// `spacing` canvas units, in child order: the leaderboard's rankings are laid
// out this way as their rows come and go. Rows on their way out take no place.
#pragma once

#include "engine/core/component.hpp"

namespace game {

class ListLayout : public engine::Component {
public:
    float spacing = 60;

    void lateUpdate() override;
};

}  // namespace game
