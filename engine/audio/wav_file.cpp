/*
 * Turns mono float samples into a 16-bit PCM WAV file and back. Writing builds the whole image in
 * memory, header first, saves it beside the target and renames it over. Reading takes the
 * content's bytes through a cursor and walks the chunks until the first data chunk, whose samples
 * it returns; chunks it does not know are stepped over. Both directions share the tag and
 * little-endian helpers and one pair of sample conversions, so a change to the scale must be made
 * to both conversions.
 */
#include "engine/audio/wav_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/core/content.hpp"

namespace engine {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kBits = 16;
constexpr size_t kFmtSize = 16;
// RIFF, WAVE, the fmt chunk and the data chunk's header.
constexpr size_t kHeaderSize = 12 + 8 + kFmtSize + 8;

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// WAV is little-endian whatever the machine is, so bytes are put and taken one by one.
void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}
// The array type takes exactly four characters and the terminator, so a tag of another length does
// not compile; the terminator is not written.
void putTag(std::vector<unsigned char>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The high half is widened to unsigned before the shift: as a promoted int, a half of 0x8000 or
// more would overflow into the sign.
uint32_t get32(const unsigned char* p) { return get16(p) | (static_cast<uint32_t>(get16(p + 2)) << 16); }
bool isTag(const unsigned char* p, const char (&tag)[5]) { return std::equal(p, p + 4, tag); }

WavFile::Read damaged(std::string problem) { return {WavFile::Status::Damaged, {}, std::move(problem)}; }

// The samples come through a small buffer, converted as they arrive: a whole
// file's worth of bytes beside the samples would only cost fresh pages.
constexpr size_t kBlockBytes = 16 * 1024;

// The file's bytes read in order, as a stream would give them.
struct Cursor {
    const std::string& bytes;
    // Never passes bytes.size(), which keeps the subtractions below from wrapping.
    size_t at = 0;
    size_t read(void* out, size_t n) {
        n = std::min(n, bytes.size() - at);
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return n;
    }
    bool skip(size_t n) {
        if (n > bytes.size() - at) return false;
        at += n;
        return true;
    }
};

}  // namespace

// NaN and both infinities become silence; other values are clamped first, as lround's result must
// fit 16 bits. The result stays within -32767..32767: 0.5 gives 16383.5, rounded away from zero to
// 16384.
int16_t WavFile::toPcm16(float sample) {
    const float v = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    return static_cast<int16_t>(std::lround(v * 32767.0f));
}

// -32768, which toPcm16 never makes but a file may hold, would come out just below -1, hence the
// max.
float WavFile::fromPcm16(int16_t sample) { return std::max(-1.0f, static_cast<float>(sample) / 32767.0f); }

bool WavFile::write(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate) {
    const size_t dataBytes = samples.size() * 2;
    // The RIFF size field counts header and data in 32 bits, so longer data is refused before
    // anything is built. No samples is fine: a bare 44-byte header.
    if (sampleRate <= 0 || dataBytes > UINT32_MAX - kHeaderSize) return false;
    std::vector<unsigned char> out;
    out.reserve(kHeaderSize + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 3 samples give 36 + 6 = 42 in a file of
    // 50 bytes.
    put32(out, static_cast<uint32_t>(kHeaderSize - 8 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, kFmtSize);
    put16(out, kPcm);
    put16(out, 1);
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate) * 2);
    put16(out, 2);
    put16(out, kBits);
    putTag(out, "data");
    put32(out, static_cast<uint32_t>(dataBytes));
    for (float s : samples) put16(out, static_cast<uint16_t>(toPcm16(s)));

    // A reader never meets half a file, even if the build is stopped midway.
    auto temp = path;
    // Same folder as the target, so the rename stays within one file system.
    temp += ".part";
    {
        File f(std::fopen(temp.c_str(), "wb"));
        if (!f) return false;
        const bool written = std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
        // fclose comes first so that it runs even after a short write, and its result counts
        // because buffered bytes may fail only then. release() keeps the deleter from closing the
        // file again.
        if (std::fclose(f.release()) != 0 || !written) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

WavFile::Read WavFile::read(const std::string& name, int sampleRate) {
    const auto file = Content::read(name);
    if (file.status == Content::Status::Missing) return {Status::Missing, {}, {}};
    if (!file) return damaged(file.problem);
    Cursor f{file.bytes};
    const size_t fileSize = file.bytes.size();
    unsigned char head[12];
    if (f.read(head, sizeof head) != sizeof head || !isTag(head, "RIFF") || !isTag(head + 8, "WAVE"))
        return damaged("not a RIFF WAVE file");

    // The chunks in order; fmt must come before data, as every writer puts them.
    bool haveFormat = false;
    // Moves in step with the cursor, so `left` below is what remains after the chunk's header.
    size_t at = sizeof head;
    unsigned char chunk[8];
    while (f.read(chunk, sizeof chunk) == sizeof chunk) {
        at += sizeof chunk;
        const size_t size = get32(chunk + 4);
        const size_t left = fileSize - at;
        size_t consumed = 0;
        if (isTag(chunk, "fmt ")) {
            unsigned char body[kFmtSize];
            if (size < kFmtSize || size > left || f.read(body, kFmtSize) != kFmtSize)
                return damaged("its format chunk is cut short");
            const uint16_t format = get16(body), channels = get16(body + 2), bits = get16(body + 14);
            const uint32_t rate = get32(body + 4);
            if (format != kPcm || bits != kBits)
                return damaged("not 16-bit PCM (format " + std::to_string(format) + ", " + std::to_string(bits) +
                               " bits)");
            if (channels != 1) return damaged(std::to_string(channels) + " channels, not 1");
            if (rate != static_cast<uint32_t>(sampleRate))
                return damaged("sample rate " + std::to_string(rate) + ", not " + std::to_string(sampleRate));
            haveFormat = true;
            consumed = kFmtSize;
        } else if (isTag(chunk, "data")) {
            if (!haveFormat) return damaged("no format chunk before its data");
            // Checked before the vector is sized, so a false size in the file cannot ask for a
            // huge allocation.
            if (size > left)
                return damaged("its data is cut short (" + std::to_string(left) + " of " + std::to_string(size) +
                               " bytes)");
            if (size % 2 != 0) return damaged("its data is not whole samples");
            Read r{Status::Read, std::vector<float>(size / 2), {}};
            unsigned char block[kBlockBytes];
            for (size_t done = 0; done < size;) {
                // Both operands are even, so no sample is split between blocks: 40000 bytes go as
                // 16384, 16384 and 7232, the second block starting at sample 8192.
                const size_t n = std::min(kBlockBytes, size - done);
                if (f.read(block, n) != n) return damaged("cannot be read");
                float* out = r.samples.data() + done / 2;
                for (size_t i = 0; i < n / 2; ++i) out[i] = fromPcm16(static_cast<int16_t>(get16(block + 2 * i)));
                done += n;
            }
            return r;
        }
        // Chunks are padded to an even size.
        const size_t skip = size + (size & 1) - consumed;
        if (size + (size & 1) > left || !f.skip(skip)) break;
        at += consumed + skip;
    }
    return damaged(haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace engine
