// Base of the full-screen effects applied to what a camera sees. Each effect
// is a component on the camera's object; the enabled ones apply in the order
// they were added (Camera::screenEffects()). They are data here: the renderer
// reads them each frame and game code drives them by changing the fields.
#pragma once

#include "engine/core/component.hpp"

namespace engine {

class ScreenEffect : public Component {};

}  // namespace engine
