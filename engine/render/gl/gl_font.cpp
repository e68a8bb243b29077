#include "engine/render/gl/gl_font.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "engine/core/content.hpp"

namespace engine::gl {

namespace {

constexpr char32_t kFirst = 32;
constexpr int kCount = 480;  // Latin, Latin-1 and Latin Extended-A/B: the country names

std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out += U'?';
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out += cp;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Distances to the nearest stroke pixel by a two-pass chamfer (3 along an
// axis, 4 along a diagonal: within a few percent of the true distance, in
// one sweep each way); then coverage where it is within the reach.
std::vector<unsigned char> haloAround(const std::vector<unsigned char>& glyphs) {
    constexpr int n = FontAtlas::kAtlasSize;
    constexpr int kFar = 1 << 20;
    std::vector<int> d(glyphs.size(), kFar);
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] >= 128) d[i] = 0;
    auto at = [&](int x, int y) -> int& { return d[static_cast<size_t>(y) * n + static_cast<size_t>(x)]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int& v = at(x, y);
            if (x > 0) v = std::min(v, at(x - 1, y) + 3);
            if (y > 0) v = std::min(v, at(x, y - 1) + 3);
            if (x > 0 && y > 0) v = std::min(v, at(x - 1, y - 1) + 4);
            if (x + 1 < n && y > 0) v = std::min(v, at(x + 1, y - 1) + 4);
        }
    for (int y = n - 1; y >= 0; --y)
        for (int x = n - 1; x >= 0; --x) {
            int& v = at(x, y);
            if (x + 1 < n) v = std::min(v, at(x + 1, y) + 3);
            if (y + 1 < n) v = std::min(v, at(x, y + 1) + 3);
            if (x + 1 < n && y + 1 < n) v = std::min(v, at(x + 1, y + 1) + 4);
            if (x > 0 && y + 1 < n) v = std::min(v, at(x - 1, y + 1) + 4);
        }
    std::vector<unsigned char> halo(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const float distance = static_cast<float>(d[i]) / 3.0f;
        const float reach = std::clamp(static_cast<float>(FontAtlas::kHaloPixels) + 1.0f - distance, 0.0f, 1.0f);
        halo[i] = std::max(glyphs[i], static_cast<unsigned char>(std::lround(reach * 255.0f)));
    }
    return halo;
}

}  // namespace

std::vector<unsigned char> FontAtlas::nextMipLevel(const std::vector<unsigned char>& level, int size) {
    const int half = std::max(1, size / 2);
    std::vector<unsigned char> out(static_cast<size_t>(half) * half);
    auto at = [&](int x, int y) {
        return static_cast<float>(level[static_cast<size_t>(std::min(y, size - 1)) * size + std::min(x, size - 1)]);
    };
    // Gain about the middle grey: enough to keep a core solid, not so much
    // that edges lose their anti-aliasing.
    constexpr float kGain = 1.5f;
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            const float mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
            const float sharpened = std::clamp((mean - 127.5f) * kGain + 127.5f, 0.0f, 255.0f);
            // Never below the plain mean where there is ink: faint edges stay.
            const float v = mean > 0 ? std::max(sharpened, mean * 0.5f) : 0.0f;
            out[static_cast<size_t>(y) * half + x] = static_cast<unsigned char>(std::lround(v));
        }
    return out;
}

GlyphQuad FontAtlas::haloOf(const GlyphQuad& g, float pixelSize) {
    const float screen = static_cast<float>(kHaloPixels) * pixelSize / kBakePixels;
    const float atlas = static_cast<float>(kHaloPixels) / static_cast<float>(kAtlasSize);
    return {g.x0 - screen, g.y0 - screen, g.x1 + screen, g.y1 + screen,
            g.u0 - atlas,  g.v0 - atlas,  g.u1 + atlas,  g.v1 + atlas};
}

bool FontAtlas::load(const std::string& ttf, std::string& error) {
    const auto file = Content::read(ttf);
    if (!file) return error = "cannot read the font " + ttf + ": " + file.problem, false;
    std::vector<unsigned char> data(file.bytes.begin(), file.bytes.end());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        return error = "not a TrueType font: " + ttf, false;

    std::vector<unsigned char> bitmap(static_cast<size_t>(kAtlasSize) * kAtlasSize);
    std::vector<stbtt_packedchar> packed(kCount);
    stbtt_pack_context pack;
    // The packer leaves its padding only after each glyph; packing into the
    // atlas less a margin gives the first row and column room for a halo too.
    constexpr int kMargin = kHaloPixels + 2;
    unsigned char* inner = bitmap.data() + static_cast<size_t>(kMargin) * kAtlasSize + kMargin;
    if (!stbtt_PackBegin(&pack, inner, kAtlasSize - kMargin, kAtlasSize - kMargin, kAtlasSize, kPadding, nullptr))
        return error = "cannot start packing the font " + ttf, false;
    const bool fits =
        stbtt_PackFontRange(&pack, data.data(), 0, kBakePixels, static_cast<int>(kFirst), kCount, packed.data()) != 0;
    stbtt_PackEnd(&pack);
    if (!fits) return error = "the font does not fit its atlas: " + ttf, false;

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    ascent_ = static_cast<float>(ascent) * scale;
    lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
    glyphs_.clear();
    for (const auto& b : packed)
        glyphs_.push_back({static_cast<float>(b.x0 + kMargin), static_cast<float>(b.y0 + kMargin),
                           static_cast<float>(b.x1 + kMargin), static_cast<float>(b.y1 + kMargin), b.xoff, b.yoff,
                           b.xadvance});
    halo_ = haloAround(bitmap);
    bitmap_ = std::move(bitmap);
    return true;
}

const FontAtlas::Glyph* FontAtlas::glyph(char32_t c) const {
    if (c < kFirst || c >= kFirst + static_cast<char32_t>(glyphs_.size())) c = U'?';
    return &glyphs_[c - kFirst];
}

float FontAtlas::width(const std::u32string& s, float scale) const {
    float w = 0;
    for (char32_t c : s) w += glyph(c)->advance * scale;
    return w;
}

std::vector<GlyphQuad> FontAtlas::layout(const std::string& text, float pixelSize, const UiDrawList::Rect& rect,
                                         UiDrawList::Alignment alignment) const {
    std::vector<GlyphQuad> quads;
    if (!loaded() || pixelSize <= 0 || text.empty()) return quads;
    const float scale = pixelSize / kBakePixels;

    // Greedy word wrap: a word that does not fit on the line starts the next one.
    std::vector<std::u32string> lines;
    const std::u32string all = decode(text);
    std::u32string line, word;
    auto flushWord = [&] {
        if (!line.empty() && width(line + word, scale) > rect.width + 0.5f) {
            while (!line.empty() && line.back() == U' ') line.pop_back();
            lines.push_back(line);
            line.clear();
            while (!word.empty() && word.front() == U' ') word.erase(word.begin());
        }
        line += word;
        word.clear();
    };
    for (char32_t c : all) {
        if (c == U'\n') {
            flushWord();
            lines.push_back(line);
            line.clear();
            continue;
        }
        if (c == U' ' && !word.empty() && word.back() != U' ') flushWord();
        word += c;
    }
    flushWord();
    lines.push_back(line);

    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float blockHeight = lineHeight_ * scale * static_cast<float>(lines.size());
    float y = rect.y + (row == 0 ? 0 : row == 1 ? (rect.height - blockHeight) * 0.5f : rect.height - blockHeight);
    const float inv = 1.0f / kAtlasSize;
    for (const auto& l : lines) {
        const float w = width(l, scale);
        float x = rect.x + (column == 0 ? 0 : column == 1 ? (rect.width - w) * 0.5f : rect.width - w);
        const float baseline = y + ascent_ * scale;
        for (char32_t c : l) {
            const Glyph& g = *glyph(c);
            if (g.x1 > g.x0) {
                const float gx = x + g.xoff * scale, gy = baseline + g.yoff * scale;
                quads.push_back({gx, gy, gx + (g.x1 - g.x0) * scale, gy + (g.y1 - g.y0) * scale, g.x0 * inv,
                                 g.y0 * inv, g.x1 * inv, g.y1 * inv});
            }
            x += g.advance * scale;
        }
        y += lineHeight_ * scale;
    }
    return quads;
}

}  // namespace engine::gl
