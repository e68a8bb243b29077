/*
 * Makes sprite records from PNG files by reading only the fixed 24 bytes at their start.
 * loadSprite checks those bytes and takes the size from them; loadSpritesFromFolder runs it over a
 * content listing, keeping the listing's order and dropping the nulls.
 */
#include "engine/ui/sprite.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>

#include "engine/core/content.hpp"
#include "engine/core/debug.hpp"

namespace engine {

namespace {

// Signature, then the first chunk, which the PNG format requires to be IHDR:
// length 13, type, width and height as big-endian 32-bit numbers.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;
constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Each byte is widened before its shift, since a plain byte would become a signed int and 0x80 or
// more would reach the sign bit. Bytes 0, 0, 1, 0 give 256.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

std::shared_ptr<const Sprite> loadSprite(const std::string& file) {
    const auto read = Content::read(file);
    std::array<unsigned char, kHeaderBytes> h{};
    // The length check must come before the copy below, which takes 24 bytes unconditionally.
    if (!read || read.bytes.size() < h.size()) {
        Debug::log("sprite skipped, cannot read a PNG header: " + file);
        return nullptr;
    }
    std::copy_n(read.bytes.begin(), h.size(), h.begin());
    const bool pngSignature = std::equal(kSignature.begin(), kSignature.end(), h.begin());
    // Bytes 0 to 7 are the signature, 8 to 11 the chunk length, 12 to 15 its type, 16 to 19 the
    // width and 20 to 23 the height.
    const bool ihdr = bigEndian32(&h[8]) == 13 && h[12] == 'I' && h[13] == 'H' && h[14] == 'D' && h[15] == 'R';
    const uint32_t w = bigEndian32(&h[16]);
    const uint32_t ht = bigEndian32(&h[20]);
    // The format caps both sides at 2^31 - 1 and forbids zero.
    if (!pngSignature || !ihdr || w == 0 || ht == 0 || w > 0x7FFFFFFFu || ht > 0x7FFFFFFFu) {
        Debug::log("sprite skipped, not a PNG: " + file);
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = std::filesystem::path(file).stem().string();
    s->file = file;
    // Both sides fit an int, as larger values were turned away above.
    s->width = static_cast<int>(w);
    s->height = static_cast<int>(ht);
    return s;
}

std::vector<std::shared_ptr<const Sprite>> loadSpritesFromFolder(const std::string& folder) {
    std::vector<std::shared_ptr<const Sprite>> out;
    const auto files = Content::list(folder, ".png");
    if (files.empty()) Debug::log("no sprites listed in the content's folder " + folder);
    for (const auto& f : files)
        if (auto s = loadSprite(f)) out.push_back(std::move(s));
    return out;
}

}  // namespace engine
