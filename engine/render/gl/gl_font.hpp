// The UI's fonts: glyphs rasterised as text first needs them into a
// single-channel atlas, with a second atlas of the same layout holding each
// glyph's dark halo (the outline that lets a label read over a bright or busy
// 3D view), and the layout of UI text into textured quads in screen pixels
// (word wrap, line breaks, alignment). A code point the main font lacks comes
// from the first fallback font that has it (every other font the content
// lists under fonts/), so a nickname in any script draws. Shaping is kept to
// what a name needs of Arabic: letters in their joined forms, and runs of
// right-to-left letters turned round; no ligatures, no Indic reordering
// (each of those code points is drawn as its own glyph).
#pragma once

#include <stb_truetype.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/ui_draw_list.hpp"

namespace engine::gl {

struct GlyphQuad {
    float x0, y0, x1, y1;  // screen pixels
    float u0, v0, u1, v1;  // atlas
};

class FontAtlas {
public:
    static constexpr int kAtlasSize = 1024;
    static constexpr float kBakePixels = 48.0f;
    // The halo's reach around each stroke, in atlas pixels (so it grows with
    // the text: about a twelfth of the size). Glyphs are packed this far
    // apart twice over, plus room for the mip levels to blur into.
    static constexpr int kHaloPixels = 4;
    static constexpr int kPadding = 2 * kHaloPixels + 4;

    // False with `error` set when the main font is missing or not a font;
    // a fallback that cannot be used is left out with a debug line.
    // `ttf` is the main font's content name ("fonts/DejaVuSans.ttf").
    [[nodiscard]] bool load(const std::string& ttf, std::string& error);
    bool loaded() const { return !faces_.empty(); }
    const std::vector<unsigned char>& bitmap() const { return bitmap_; }
    // Coverage of the halo: 1 within kHaloPixels of a stroke, fading over one pixel.
    const std::vector<unsigned char>& haloBitmap() const { return halo_; }
    // True once after glyphs were added to the atlases (they need uploading again).
    bool takeChanged();

    // The glyph quads of `text` at `pixelSize`, wrapped to the rectangle's
    // width and aligned inside it. Rasterises the glyphs it meets first.
    std::vector<GlyphQuad> layout(const std::string& text, float pixelSize, const UiDrawList::Rect& rect,
                                  UiDrawList::Alignment alignment);
    // `pixelSize`, or smaller where the text on one line would be wider or
    // taller than the rectangle.
    float fittedSize(const std::string& text, float pixelSize, const UiDrawList::Rect& rect);
    // The next mip level of a square single-channel atlas of side `size`: each
    // texel the mean of four, then pushed away from grey, so a stroke thinner
    // than a texel keeps a solid core instead of fading into its background
    // (what makes small labels read as grey smudges).
    static std::vector<unsigned char> nextMipLevel(const std::vector<unsigned char>& level, int size);

    // The quad of a glyph's halo: the glyph's quad grown by the halo's reach,
    // on screen and in the atlas alike.
    static GlyphQuad haloOf(const GlyphQuad& glyph, float pixelSize);

private:
    struct Face {
        std::string name;
        std::vector<unsigned char> data;
        stbtt_fontinfo info{};
        float scale = 1;  // font units to atlas pixels, the same em size for every face
    };
    struct Glyph {
        float x0, y0, x1, y1, xoff, yoff, advance;
    };
    bool addFace(const std::string& name, std::string& error);
    // The first face with a glyph for `c` and its index there, reading the
    // fallbacks in order only as far as that takes; the main font's
    // missing-glyph box (index 0) when none has one.
    const Face& faceFor(char32_t c, int& index);
    const Glyph& glyph(char32_t c);
    // Rasterises a glyph into a free spot of the atlas; false when it is full.
    bool rasterise(const Face& face, int index, Glyph& out);
    void clearAtlas();
    float width(const std::u32string& s, float scale);

    std::vector<Face> faces_;           // the main font first, then the fallbacks read so far
    std::vector<std::string> unread_;  // the fallbacks not needed yet, in order
    std::vector<unsigned char> bitmap_;
    std::vector<unsigned char> halo_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    // Glyphs are placed on shelves, left to right, a shelf as tall as its tallest.
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    unsigned generation_ = 0;  // counts the times a full atlas was cleared
    bool changed_ = false;
    float ascent_ = 0, lineHeight_ = 0;
};

}  // namespace engine::gl
