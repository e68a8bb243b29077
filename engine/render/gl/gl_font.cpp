#include "engine/render/gl/gl_font.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include <stb_truetype.h>

#include "base/utf8.hpp"
#include "engine/core/content.hpp"
#include "engine/core/debug.hpp"

namespace engine::gl {

namespace {

constexpr char32_t kFirst = 32;

// A malformed byte draws as '?' and the next one is read afresh.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const base::Utf8Char c = base::decodeUtf8(s, i);
        out += c.length ? c.codePoint : U'?';
        i += c.length ? c.length : 1;
    }
    return out;
}

// Distances to the nearest stroke pixel by a two-pass chamfer (3 along an
// axis, 4 along a diagonal: within a few percent of the true distance, in
// one sweep each way); then coverage where it is within the reach. Over one
// glyph's cell of the atlas, which holds its halo.
void haloAround(const std::vector<unsigned char>& glyphs, std::vector<unsigned char>& halo, int x0, int y0, int w,
                int h) {
    constexpr int n = FontAtlas::kAtlasSize;
    constexpr int kFar = 1 << 20;
    std::vector<int> d(static_cast<size_t>(w) * h, kFar);
    auto ink = [&](int x, int y) { return glyphs[static_cast<size_t>(y0 + y) * n + static_cast<size_t>(x0 + x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink(x, y) >= 128) d[static_cast<size_t>(y) * w + x] = 0;
    auto at = [&](int x, int y) -> int& { return d[static_cast<size_t>(y) * w + static_cast<size_t>(x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = at(x, y);
            if (x > 0) v = std::min(v, at(x - 1, y) + 3);
            if (y > 0) v = std::min(v, at(x, y - 1) + 3);
            if (x > 0 && y > 0) v = std::min(v, at(x - 1, y - 1) + 4);
            if (x + 1 < w && y > 0) v = std::min(v, at(x + 1, y - 1) + 4);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = at(x, y);
            if (x + 1 < w) v = std::min(v, at(x + 1, y) + 3);
            if (y + 1 < h) v = std::min(v, at(x, y + 1) + 3);
            if (x + 1 < w && y + 1 < h) v = std::min(v, at(x + 1, y + 1) + 4);
            if (x > 0 && y + 1 < h) v = std::min(v, at(x - 1, y + 1) + 4);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float distance = static_cast<float>(at(x, y)) / 3.0f;
            const float reach = std::clamp(static_cast<float>(FontAtlas::kHaloPixels) + 1.0f - distance, 0.0f, 1.0f);
            halo[static_cast<size_t>(y0 + y) * n + static_cast<size_t>(x0 + x)] =
                std::max(ink(x, y), static_cast<unsigned char>(std::lround(reach * 255.0f)));
        }
}

// Arabic letters take one of up to four shapes by whether they join the
// letter before and after; the fonts hold those shapes as the presentation
// forms (U+FE70-U+FEFF: isolated, final, initial, medial in a row). Right-
// joining letters have only the first two. The letters U+0621-U+064A:
// the isolated form, or 0 for one that does not change; 'D' joins both ways.
struct ArabicLetter {
    char16_t isolated;
    char joins;
};
constexpr ArabicLetter kArabic[] = {
    {0xFE80, 'U'}, {0xFE81, 'R'}, {0xFE83, 'R'}, {0xFE85, 'R'}, {0xFE87, 'R'}, {0xFE89, 'D'}, {0xFE8D, 'R'},
    {0xFE8F, 'D'}, {0xFE93, 'R'}, {0xFE95, 'D'}, {0xFE99, 'D'}, {0xFE9D, 'D'}, {0xFEA1, 'D'}, {0xFEA5, 'D'},
    {0xFEA9, 'R'}, {0xFEAB, 'R'}, {0xFEAD, 'R'}, {0xFEAF, 'R'}, {0xFEB1, 'D'}, {0xFEB5, 'D'}, {0xFEB9, 'D'},
    {0xFEBD, 'D'}, {0xFEC1, 'D'}, {0xFEC5, 'D'}, {0xFEC9, 'D'}, {0xFECD, 'D'}, {0, 'U'},      {0, 'U'},
    {0, 'U'},      {0, 'U'},      {0, 'U'},      {0, 'D'} /* tatweel */,   {0xFED1, 'D'}, {0xFED5, 'D'},
    {0xFED9, 'D'}, {0xFEDD, 'D'}, {0xFEE1, 'D'}, {0xFEE5, 'D'}, {0xFEE9, 'D'}, {0xFEED, 'R'}, {0xFEEF, 'R'},
    {0xFEF1, 'D'},
};
constexpr char32_t kArabicFirst = 0x0621;

char joiningOf(char32_t c) {
    if (c >= kArabicFirst && c < kArabicFirst + std::size(kArabic)) return kArabic[c - kArabicFirst].joins;
    return 0;
}
// The vowel marks sit on a letter and leave its joining alone.
bool transparent(char32_t c) { return c >= 0x064B && c <= 0x065F; }

// Each Arabic letter in its joined shape (no ligatures: lam-alef stays two letters).
std::u32string joinArabic(const std::u32string& s) {
    std::u32string out = s;
    auto neighbour = [&](size_t i, int step) -> char {
        for (auto j = static_cast<std::ptrdiff_t>(i) + step; j >= 0 && j < static_cast<std::ptrdiff_t>(s.size());
             j += step)
            if (!transparent(s[static_cast<size_t>(j)])) return joiningOf(s[static_cast<size_t>(j)]);
        return 0;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char self = joiningOf(s[i]);
        if (!self || self == 'U' || !kArabic[s[i] - kArabicFirst].isolated) continue;
        const bool before = neighbour(i, -1) == 'D';
        const char next = neighbour(i, +1);
        const bool after = self == 'D' && (next == 'D' || next == 'R');
        const int form = before && after ? 3 : after ? 2 : before ? 1 : 0;
        out[i] = kArabic[s[i] - kArabicFirst].isolated + static_cast<char32_t>(form);
    }
    return out;
}

bool rightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// A line in the order it is drawn: each run of right-to-left letters (with
// the spaces between them) turned round, the rest as it is.
std::u32string visualOrder(std::u32string line) {
    for (size_t i = 0; i < line.size();) {
        if (!rightToLeft(line[i])) {
            ++i;
            continue;
        }
        size_t end = i + 1, last = i;
        while (end < line.size() && (rightToLeft(line[end]) || line[end] == U' ' || transparent(line[end]))) {
            if (rightToLeft(line[end])) last = end;
            ++end;
        }
        std::reverse(line.begin() + static_cast<std::ptrdiff_t>(i), line.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        i = last + 1;
    }
    return line;
}

int unitsPerEm(const stbtt_fontinfo& info) {
    // The head table's unitsPerEm, at byte 18: what one em measures in the font's own units.
    const int units = info.data[info.head + 18] * 256 + info.data[info.head + 19];
    return units > 0 ? units : 2048;
}

}  // namespace

std::vector<unsigned char> FontAtlas::nextMipLevel(const std::vector<unsigned char>& level, int size) {
    const int half = std::max(1, size / 2);
    std::vector<unsigned char> out(static_cast<size_t>(half) * half);
    // Clamping to the last row and column lets a level of side 1 be read as four equal texels.
    auto at = [&](int x, int y) {
        return static_cast<float>(level[static_cast<size_t>(std::min(y, size - 1)) * size + std::min(x, size - 1)]);
    };
    // Gain about the middle grey: enough to keep a core solid, not so much
    // that edges lose their anti-aliasing.
    constexpr float kGain = 1.5f;
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            const float mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
            // A mean of 200 becomes 236.25. A mean of 40 would fall to 0, and the next step holds
            // it at 20, half the mean.
            const float sharpened = std::clamp((mean - 127.5f) * kGain + 127.5f, 0.0f, 255.0f);
            // Never below the plain mean where there is ink: faint edges stay.
            const float v = mean > 0 ? std::max(sharpened, mean * 0.5f) : 0.0f;
            out[static_cast<size_t>(y) * half + x] = static_cast<unsigned char>(std::lround(v));
        }
    return out;
}

GlyphQuad FontAtlas::haloOf(const GlyphQuad& g, float pixelSize) {
    // The reach is fixed in atlas pixels, so on screen it scales with the text: 4 pixels at size
    // 48, 2 at size 24.
    const float screen = static_cast<float>(kHaloPixels) * pixelSize / kBakePixels;
    const float atlas = static_cast<float>(kHaloPixels) / static_cast<float>(kAtlasSize);
    return {g.x0 - screen, g.y0 - screen, g.x1 + screen, g.y1 + screen,
            g.u0 - atlas,  g.v0 - atlas,  g.u1 + atlas,  g.v1 + atlas};
}

bool FontAtlas::addFace(const std::string& name, std::string& error) {
    const auto file = Content::read(name);
    if (!file) return error = "cannot read the font " + name + ": " + file.problem, false;
    Face f;
    f.name = name;
    f.data.assign(file.bytes.begin(), file.bytes.end());
    const int offset = f.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) return error = "not a TrueType font: " + name, false;
    if (faces_.empty()) {
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
        f.scale = stbtt_ScaleForPixelHeight(&f.info, kBakePixels);
        ascent_ = static_cast<float>(ascent) * f.scale;
        lineHeight_ = static_cast<float>(ascent - descent + gap) * f.scale;
    } else {
        // A fallback's letters at the main font's em size, so mixed text keeps one size.
        const float em = faces_.front().scale * static_cast<float>(unitsPerEm(faces_.front().info));
        f.scale = stbtt_ScaleForMappingEmToPixels(&f.info, em);
    }
    faces_.push_back(std::move(f));
    return true;
}

bool FontAtlas::load(const std::string& ttf, std::string& error) {
    faces_.clear();
    if (!addFace(ttf, error)) return false;
    // The fallbacks are read when a letter first needs them: most runs never do.
    unread_.clear();
    for (const auto& name : Content::list("fonts", ".ttf"))
        if (name != ttf) unread_.push_back(name);
    clearAtlas();
    // The printable ASCII at once: nearly every label needs only these.
    for (char32_t c = kFirst; c < 127; ++c) glyph(c);
    return true;
}

void FontAtlas::clearAtlas() {
    bitmap_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    halo_.assign(bitmap_.size(), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++generation_;
    changed_ = true;
}

bool FontAtlas::takeChanged() { return std::exchange(changed_, false); }

const FontAtlas::Face& FontAtlas::faceFor(char32_t c, int& index) {
    for (size_t i = 0;; ++i) {
        while (i == faces_.size() && !unread_.empty()) {
            const std::string name = unread_.front();
            unread_.erase(unread_.begin());
            std::string why;
            if (!addFace(name, why)) Debug::log("fallback font left out: " + why);
        }
        if (i == faces_.size()) break;
        if ((index = stbtt_FindGlyphIndex(&faces_[i].info, static_cast<int>(c))) != 0) return faces_[i];
    }
    index = 0;
    return faces_.front();
}

bool FontAtlas::rasterise(const Face& face, int index, Glyph& out) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
    stbtt_GetGlyphBitmapBox(&face.info, index, face.scale, face.scale, &x0, &y0, &x1, &y1);
    stbtt_GetGlyphHMetrics(&face.info, index, &advance, &bearing);
    const int w = x1 - x0, h = y1 - y0;
    // Each glyph sits in a cell with room around it for its halo and the mip levels.
    const int cellW = w + kPadding, cellH = h + kPadding;
    if (shelfX_ + cellW > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (shelfY_ + cellH > kAtlasSize || cellW > kAtlasSize) return false;
    const int gx = shelfX_ + kPadding / 2, gy = shelfY_ + kPadding / 2;
    if (w > 0 && h > 0) {
        stbtt_MakeGlyphBitmap(&face.info, &bitmap_[static_cast<size_t>(gy) * kAtlasSize + gx], w, h, kAtlasSize,
                              face.scale, face.scale, index);
        haloAround(bitmap_, halo_, shelfX_, shelfY_, cellW, cellH);
    }
    out = {static_cast<float>(gx),     static_cast<float>(gy),     static_cast<float>(gx + w),
           static_cast<float>(gy + h), static_cast<float>(x0),     static_cast<float>(y0),
           static_cast<float>(advance) * face.scale};
    shelfX_ += cellW;
    shelfHeight_ = std::max(shelfHeight_, cellH);
    changed_ = true;
    return true;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t c) {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    int index = 0;
    const Face* face = &faceFor(c, index);
    Glyph g{};
    if (!rasterise(*face, index, g)) {
        // A full atlas starts again with what the text now on screen asks for.
        clearAtlas();
        if (!rasterise(*face, index, g)) g = {};
    }
    return glyphs_[c] = g;
}

float FontAtlas::width(const std::u32string& s, float scale) {
    float w = 0;
    for (char32_t c : s) w += glyph(c).advance * scale;
    return w;
}

float FontAtlas::fittedSize(const std::string& text, float pixelSize, const UiDrawList::Rect& rect) {
    if (!loaded() || pixelSize <= 0) return pixelSize;
    const float scale = pixelSize / kBakePixels;
    const float wide = width(joinArabic(decode(text)), scale), tall = lineHeight_ * scale;
    float fit = 1.0f;
    if (wide > rect.width && wide > 0) fit = std::min(fit, rect.width / wide);
    if (tall > rect.height && tall > 0) fit = std::min(fit, rect.height / tall);
    return pixelSize * fit;
}

std::vector<GlyphQuad> FontAtlas::layout(const std::string& text, float pixelSize, const UiDrawList::Rect& rect,
                                         UiDrawList::Alignment alignment) {
    std::vector<GlyphQuad> quads;
    if (!loaded() || pixelSize <= 0 || text.empty()) return quads;
    const float scale = pixelSize / kBakePixels;
    const std::u32string all = joinArabic(decode(text));
    // Every glyph in the atlas before any quad is made: should the atlas fill
    // and start again midway, the text's glyphs are placed once more, together.
    for (int pass = 0; pass < 2; ++pass) {
        const unsigned before = generation_;
        for (char32_t c : all) glyph(c);
        if (generation_ == before) break;
    }

    // Greedy word wrap: a word that does not fit on the line starts the next one.
    std::vector<std::u32string> lines;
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
        for (char32_t c : visualOrder(l)) {
            const Glyph& g = glyph(c);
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
