// A sound: its name and length, and its samples once they are generated or
// loaded. Shared between sources through shared_ptr; immutable once made.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;

    // A clip known by length only (its samples come later). A length that is
    // not a positive number is taken as 0, and a bad sample rate or channel
    // count as the default, with a debug line.
    static std::shared_ptr<const AudioClip> create(std::string name, double lengthSeconds,
                                                   int sampleRate = kDefaultSampleRate, int channels = 1);
    // A clip of interleaved samples in -1..1; its length follows from them.
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, std::vector<float> samples,
                                                        int sampleRate = kDefaultSampleRate, int channels = 1);

    const std::string& name() const { return name_; }
    double length() const { return length_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    const std::vector<float>& samples() const { return samples_; }
    bool hasSamples() const { return !samples_.empty(); }

private:
    AudioClip() = default;

    std::string name_;
    double length_ = 0;
    int sampleRate_ = kDefaultSampleRate;
    int channels_ = 1;
    std::vector<float> samples_;
};

}  // namespace engine
