/*
 * Turns a named PNG into RGBA bytes and shrinks those bytes into a mip chain. Reading passes
 * through three gates (content lookup, header, full decode), and failing one logs a line and
 * yields the checkered placeholder, so callers get a drawable image either way. Building the chain
 * is a separate step that works on pixels alone, halving the last level until both sides are 1.
 * Nothing is shared between calls except a constant byte-to-linear table.
 */
#include "engine/render/texture_image.hpp"

// The one place stb_image is compiled: textures here, the UI's pictures and the tests read through it.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/content.hpp"
#include "engine/core/debug.hpp"

namespace engine {

namespace {

// Textures above this side are refused: a phone cannot hold them, and a
// damaged header claiming more is caught before anything is allocated.
constexpr int kMaxSide = 8192;

// The sRGB curve is a straight line near black: bytes 0 to 10 take the division, 11 and up the
// power.
float toLinear(uint8_t v) {
    const float c = static_cast<float>(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The clamp comes before the cast, so a sum slightly over 1 cannot wrap round to a dark byte.
uint8_t fromLinear(float c) {
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
}

// Built on the first call and reused, which spares a pow for every sample read.
const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = toLinear(static_cast<uint8_t>(i));
        return t;
    }();
    return table;
}

TextureImage half(const TextureImage& src, bool srgb) {
    TextureImage out;
    out.width = std::max(1, src.width / 2);
    out.height = std::max(1, src.height / 2);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    const auto& lin = linearTable();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                int n = 0;
                // An odd side folds its last row or column into the one before.
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters once a side is down to 1: both samples then read the
                        // same row or column.
                        const int sx = std::min(x * 2 + dx, src.width - 1), sy = std::min(y * 2 + dy, src.height - 1);
                        const uint8_t v = src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4 + c];
                        // Alpha is averaged as stored even for sRGB. Two black and two white
                        // texels give 188 in linear light, against 128 by plain averaging.
                        sum += srgb && c < 3 ? lin[v] : static_cast<float>(v) / 255.0f;
                        ++n;
                    }
                const float avg = sum / static_cast<float>(n);
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] =
                    srgb && c < 3 ? fromLinear(avg) : static_cast<uint8_t>(std::lround(avg * 255.0f));
            }
    return out;
}

}  // namespace

// With folder "textures", "plaster" gives "textures/plaster.png", while "walls/brick" comes back
// as it is, with no extension added.
std::string texturePath(const std::string& folder, const std::string& name) {
    const std::filesystem::path p(name);
    if (p.extension() == ".png" || p.has_parent_path()) return name;
    return folder + "/" + name + ".png";
}

TextureImage placeholderTexture() {
    TextureImage t;
    t.width = t.height = 8;
    t.placeholder = true;
    t.rgba.resize(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Halving the coordinates makes squares of 2×2 pixels: (2,0) sums to 1 and is black,
            // (2,2) sums to 2 and is magenta.
            const bool on = ((x / 2) + (y / 2)) % 2 == 0;
            uint8_t* p = &t.rgba[static_cast<size_t>(y * 8 + x) * 4];
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
            p[3] = 255;
        }
    return t;
}

TextureImage readTexture(const std::string& name) {
    const auto file = Content::read(name);
    if (!file) {
        Debug::log("texture " + name + ": " + file.problem + "; drawn as a placeholder");
        return placeholderTexture();
    }
    const auto* bytes = reinterpret_cast<const stbi_uc*>(file.bytes.data());
    const int size = static_cast<int>(file.bytes.size());
    int w = 0, h = 0, channels = 0;
    // Parses the header only, so the size is checked before the decoder allocates pixels.
    if (!stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
        Debug::log("texture " + name + ": " + stbi_failure_reason() + "; drawn as a placeholder");
        return placeholderTexture();
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        Debug::log("texture " + name + ": " + std::to_string(w) + "x" + std::to_string(h) +
                   " is not a size it can use; drawn as a placeholder");
        return placeholderTexture();
    }
    // The final 4 forces RGBA output whatever the file holds; `channels` still reports the file's
    // own count.
    unsigned char* pixels = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    if (!pixels) {
        Debug::log("texture " + name + ": " + stbi_failure_reason() + "; drawn as a placeholder");
        return placeholderTexture();
    }
    TextureImage t;
    t.width = w;
    t.height = h;
    t.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return t;
}

// An invalid base gives an empty chain. An 8×2 base gives 8×2, 4×1, 2×1, 1×1; only level 0 keeps
// the placeholder flag.
std::vector<TextureImage> mipChain(const TextureImage& base, bool srgb) {
    std::vector<TextureImage> chain;
    if (!base.valid()) return chain;
    chain.push_back(base);
    while (chain.back().width > 1 || chain.back().height > 1) chain.push_back(half(chain.back(), srgb));
    return chain;
}

}  // namespace engine
