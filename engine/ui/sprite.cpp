/*
 * Makes Sprite records from PNG files by reading just the leading bytes of each, enough to
 * recognise the format and take the size. loadSpritesFromFolder collects the paths, sorts them and
 * hands them one by one to loadSprite, so an unreadable file costs only its own entry.
 */
#include "engine/ui/sprite.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "engine/core/debug.hpp"

namespace engine {

namespace {

// Signature, then the first chunk, which the PNG format requires to be IHDR:
// length 13, type, width and height as big-endian 32-bit numbers.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;
constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Built by shifts, so the machine's own byte order does not matter: bytes 0, 0, 1, 0 give 256.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool hasPngExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png";
}

}  // namespace

std::shared_ptr<const Sprite> loadSprite(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, kHeaderBytes> h{};
    // A file shorter than the 24 header bytes fails the read too, so the checks below work on a
    // full header.
    if (!in || !in.read(reinterpret_cast<char*>(h.data()), h.size())) {
        Debug::log("sprite skipped, cannot read a PNG header: " + file.string());
        return nullptr;
    }
    const bool pngSignature = std::equal(kSignature.begin(), kSignature.end(), h.begin());
    // Bytes 8 to 11 hold the length and 12 to 15 the type; width starts at 16 and height at 20.
    const bool ihdr = bigEndian32(&h[8]) == 13 && h[12] == 'I' && h[13] == 'H' && h[14] == 'D' && h[15] == 'R';
    const uint32_t w = bigEndian32(&h[16]);
    const uint32_t ht = bigEndian32(&h[20]);
    // The format caps both sides at 2^31 - 1 and forbids zero.
    if (!pngSignature || !ihdr || w == 0 || ht == 0 || w > 0x7FFFFFFFu || ht > 0x7FFFFFFFu) {
        Debug::log("sprite skipped, not a PNG: " + file.string());
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = file.stem().string();
    s->file = file.string();
    // The size check above makes both conversions to int lossless.
    s->width = static_cast<int>(w);
    s->height = static_cast<int>(ht);
    return s;
}

std::vector<std::shared_ptr<const Sprite>> loadSpritesFromFolder(const std::filesystem::path& folder) {
    std::vector<std::shared_ptr<const Sprite>> out;
    std::error_code ec;
    // The error code form reports a missing folder through ec instead of throwing.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        Debug::log("no sprites, cannot open folder " + folder.string() + ": " + ec.message());
        return out;
    }
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        if (hasPngExtension(it->path())) files.push_back(it->path());
    }
    // Files found before the failure are still loaded.
    if (ec) Debug::log("sprite folder listing stopped early: " + folder.string() + ": " + ec.message());
    // Directory order is unspecified, so sorting makes the result repeatable. Names compare as
    // text: "10.png" comes before "2.png".
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    for (const auto& f : files)
        if (auto s = loadSprite(f)) out.push_back(std::move(s));
    return out;
}

}  // namespace engine
