#include "game/stalker/noise.hpp"

namespace game {

void Noise::start() {}
engine::Vec3 Noise::getGriskPosiblePosition() { return engine::Vec3(0); }
bool Noise::isNoOtherObjects(const engine::Vec3&) { return false; }
void Noise::makeNoise() {}

}  // namespace game
