/*
 * Makes clips either from a stated length or from samples. Both ways first put the sample rate and
 * channel count through one check, which replaces zero and negative values, so the divisions in
 * fromSamples() never meet a zero divisor. A clip is filled in through a non-const pointer and
 * handed out as const.
 */
#include "engine/audio/audio_clip.hpp"

#include <cmath>

#include "engine/core/debug.hpp"

namespace engine {

namespace {
// Corrects both values in place, so callers must run it before they store or divide by them.
void checkFormat(const std::string& name, int& sampleRate, int& channels) {
    if (sampleRate <= 0) {
        Debug::log("audio clip " + name + ": sample rate " + std::to_string(sampleRate) + " ignored; using " +
                   std::to_string(AudioClip::kDefaultSampleRate));
        sampleRate = AudioClip::kDefaultSampleRate;
    }
    if (channels <= 0) {
        Debug::log("audio clip " + name + ": " + std::to_string(channels) + " channels ignored; using 1");
        channels = 1;
    }
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::create(std::string name, double lengthSeconds, int sampleRate,
                                                   int channels) {
    checkFormat(name, sampleRate, channels);
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0) {
        Debug::log("audio clip " + name + ": length " + std::to_string(lengthSeconds) + " ignored; using 0");
        lengthSeconds = 0;
    }
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->length_ = lengthSeconds;
    c->sampleRate_ = sampleRate;
    c->channels_ = channels;
    return c;
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> samples, int sampleRate,
                                                        int channels) {
    checkFormat(name, sampleRate, channels);
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->sampleRate_ = sampleRate;
    c->channels_ = channels;
    // Whole frames only: a trailing partial frame cannot be played.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // With 7 samples in 2 channels, frames is 3 and 6 samples stay.
    if (frames * static_cast<size_t>(channels) != samples.size())
        Debug::log("audio clip " + c->name_ + ": " + std::to_string(samples.size()) + " samples is not whole " +
                   std::to_string(channels) + "-channel frames; the rest is dropped");
    samples.resize(frames * static_cast<size_t>(channels));
    c->samples_ = std::move(samples);
    // Divides as double to keep fractions: 22050 frames at 44100 give 0.5 seconds.
    c->length_ = static_cast<double>(frames) / sampleRate;
    return c;
}

}  // namespace engine
