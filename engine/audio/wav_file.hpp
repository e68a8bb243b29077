// Mono 16-bit PCM WAV files: what the build bakes the sounds that are slow to
// make into, and what the engine reads them back from instead of making them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class WavFile {
public:
    // The backend plays 16-bit samples quantized this way, so a clip stored
    // with it plays exactly as the clip it was made from.
    static int16_t toPcm16(float sample);
    static float fromPcm16(int16_t sample);

    enum class Status { Read, Missing, Damaged };
    struct Read {
        Status status = Status::Missing;
        std::vector<float> samples;
        // Why a damaged file was refused, for a debug line.
        std::string problem;
    };

    // The samples, quantized to 16 bits, written in full or not at all (a
    // temporary file renamed into place); false when it cannot be written.
    [[nodiscard]] static bool write(const std::filesystem::path& path, const std::vector<float>& samples,
                                    int sampleRate);
    // A file that is anything but mono 16-bit PCM at `sampleRate` with all of
    // its data present is Damaged; no file at all is Missing. `name` is a content name.
    static Read read(const std::string& name, int sampleRate);
};

}  // namespace engine
