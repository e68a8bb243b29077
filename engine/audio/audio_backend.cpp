#include "engine/audio/audio_backend.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioBackend::setGroupGain(AudioGroup group, float gain) {
    gains_[static_cast<size_t>(group)] = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);
}

}  // namespace engine
