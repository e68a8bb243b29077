#include "game/stalker/grisk.hpp"

namespace game {

void Grisk::start() {}
void Grisk::setVisible(bool visible) { griskEnabled = visible; }
void Grisk::onBecameVisible() {}
void Grisk::onBecameInvisible() {}
void Grisk::changePos() {}

}  // namespace game
