/*
 * Tests whether a point lies in a zone and keeps the AudioSystem's zone list in step with enabling
 * and disabling.
 */
#include "engine/audio/reverb_zone.hpp"

#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"

namespace engine {

// Faces count as inside: the default size reaches 5, 2 and 5 from the centre.
bool ReverbZone::contains(const Vec3& point) const {
    if (wholeScene) return true;
    const Vec3 offset = glm::abs(point - gameObject().transform().position());
    return offset.x <= size.x * 0.5f && offset.y <= size.y * 0.5f && offset.z <= size.z * 0.5f;
}

void ReverbZone::onEnable() {
    if (auto* s = gameObject().scene().engine().findSystem<AudioSystem>()) s->addZone(*this);
}

void ReverbZone::onDisable() {
    if (auto* s = gameObject().scene().engine().findSystem<AudioSystem>()) s->removeZone(*this);
}

}  // namespace engine
