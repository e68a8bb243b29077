// The game's random numbers, from a source that tests and the driver inject.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace engine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1], both ends included.
    virtual float value() = 0;
};

class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint64_t seed) : gen_(seed) {}
    float value() override;

private:
    std::mt19937_64 gen_;
};

// Hands out the given values in turn, then starts over. For tests.
class SequenceRandomSource final : public RandomSource {
public:
    explicit SequenceRandomSource(std::vector<float> values) : values_(std::move(values)) {}
    float value() override;

private:
    std::vector<float> values_;
    size_t next_ = 0;
};

// Draws from the running engine's source.
class Random {
public:
    static float value();
    // Uniform in [min, max], both ends included.
    static float range(float min, float max);
    // Uniform integer in [min, max): the upper end is excluded.
    static int range(int min, int max);
};

}  // namespace engine
