// A font baked once into a single-channel atlas, with a second atlas of the
// same layout holding each glyph's dark halo (the outline that lets a label
// read over a bright or busy 3D view), and the layout of UI text into
// textured quads in screen pixels (word wrap, line breaks, alignment).
#pragma once

#include <filesystem>
#include <string>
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

    // False with `error` set when the file is missing or not a font.
    // `ttf` is the font's content name ("fonts/DejaVuSans.ttf").
    [[nodiscard]] bool load(const std::string& ttf, std::string& error);
    bool loaded() const { return !bitmap_.empty(); }
    const std::vector<unsigned char>& bitmap() const { return bitmap_; }
    // Coverage of the halo: 1 within kHaloPixels of a stroke, fading over one pixel.
    const std::vector<unsigned char>& haloBitmap() const { return halo_; }

    // The glyph quads of `text` at `pixelSize`, wrapped to the rectangle's
    // width and aligned inside it.
    std::vector<GlyphQuad> layout(const std::string& text, float pixelSize, const UiDrawList::Rect& rect,
                                  UiDrawList::Alignment alignment) const;
    // The next mip level of a square single-channel atlas of side `size`: each
    // texel the mean of four, then pushed away from grey, so a stroke thinner
    // than a texel keeps a solid core instead of fading into its background
    // (what makes small labels read as grey smudges).
    static std::vector<unsigned char> nextMipLevel(const std::vector<unsigned char>& level, int size);

    // The quad of a glyph's halo: the glyph's quad grown by the halo's reach,
    // on screen and in the atlas alike.
    static GlyphQuad haloOf(const GlyphQuad& glyph, float pixelSize);

private:
    struct Glyph {
        float x0, y0, x1, y1, xoff, yoff, advance;
    };
    const Glyph* glyph(char32_t c) const;
    float width(const std::u32string& s, float scale) const;

    std::vector<unsigned char> bitmap_;
    std::vector<unsigned char> halo_;
    std::vector<Glyph> glyphs_;  // code points kFirst.. in order
    float ascent_ = 0, lineHeight_ = 0;
};

}  // namespace engine::gl
