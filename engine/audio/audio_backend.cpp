/*
 * Works out the factors a voice's volume is multiplied by: its group's gain, the falloff with
 * distance and the loss behind a wall.
 */
#include "engine/audio/audio_backend.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioBackend::setGroupGain(AudioGroup group, float gain) {
    gains_[static_cast<size_t>(group)] = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);
}

float distanceGain(float distance, float referenceDistance, float maxDistance) {
    if (!(referenceDistance > 0)) return 1;
    // A NaN or infinite distance counts as the maximum. With reference 2 and maximum 10, distance
    // 1 gives 1, 4 gives 0.5 and 50 gives 0.2.
    const float d = std::clamp(std::isfinite(distance) ? distance : maxDistance, referenceDistance,
                               std::max(referenceDistance, maxDistance));
    return referenceDistance / d;
}

float distanceGain(const AudioPlayback& playback, const AudioListenerPose& listener) {
    if (!playback.spatial) return 1;
    return distanceGain(glm::length(playback.position - listener.position), playback.referenceDistance,
                        playback.maxDistance);
}

float occlusionGain(float occlusion) { return 1 - (1 - kOcclusionGain) * std::clamp(occlusion, 0.0f, 1.0f); }

}  // namespace engine
