// A visible part of the Grisk on a child object: the camera's reports about
// the part's renderer go to the Grisk on its parent, so the Grisk knows it is
// seen only while a part is shown and in view.
#pragma once

#include "engine/core/component.hpp"

namespace game {

class GriskPart : public engine::Component {
public:
    void onBecameVisible() override;
    void onBecameInvisible() override;
    // Hidden, the part is seen by nobody; the camera does not report on a
    // part that was switched off.
    void onDisable() override;
};

}  // namespace game
