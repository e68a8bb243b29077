#include "engine/render/gl/gl_font.hpp"

#include <fstream>
#include <iterator>

#include <stb_truetype.h>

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

}  // namespace

bool FontAtlas::load(const std::filesystem::path& ttf, std::string& error) {
    std::ifstream in(ttf, std::ios::binary);
    if (!in) return error = "cannot read the font " + ttf.string(), false;
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        return error = "not a TrueType font: " + ttf.string(), false;

    std::vector<unsigned char> bitmap(static_cast<size_t>(kAtlasSize) * kAtlasSize);
    std::vector<stbtt_bakedchar> baked(kCount);
    if (stbtt_BakeFontBitmap(data.data(), 0, kBakePixels, bitmap.data(), kAtlasSize, kAtlasSize,
                             static_cast<int>(kFirst), kCount, baked.data()) == 0)
        return error = "the font does not fit its atlas: " + ttf.string(), false;

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    ascent_ = static_cast<float>(ascent) * scale;
    lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
    glyphs_.clear();
    for (const auto& b : baked)
        glyphs_.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                           static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance});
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
