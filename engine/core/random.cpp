/*
 * Turns raw generator bits or a fixed list of values into floats, and scales such a float into
 * ranges.
 */
#include "engine/core/random.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace engine {

float SeededRandomSource::value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    const uint64_t bits = gen_() >> 40;
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float SequenceRandomSource::value() {
    if (values_.empty()) return 0.0f;
    const float v = values_[next_];
    next_ = (next_ + 1) % values_.size();
    return v;
}

float Random::value() { return Engine::current().randomSource().value(); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int max) {
    if (max <= min) return min;
    const int64_t span = static_cast<int64_t>(max) - min;
    // value() can be exactly 1, which would land on the excluded max: range(0, 3) then gives
    // offset 3, and the min brings it down to 2.
    const int64_t offset = std::min<int64_t>(static_cast<int64_t>(value() * static_cast<float>(span)), span - 1);
    return static_cast<int>(min + offset);
}

}  // namespace engine
