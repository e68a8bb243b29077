// A font baked once into a single-channel atlas, and the layout of UI text
// into textured quads in screen pixels (word wrap, line breaks, alignment).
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

    // False with `error` set when the file is missing or not a font.
    [[nodiscard]] bool load(const std::filesystem::path& ttf, std::string& error);
    bool loaded() const { return !bitmap_.empty(); }
    const std::vector<unsigned char>& bitmap() const { return bitmap_; }

    // The glyph quads of `text` at `pixelSize`, wrapped to the rectangle's
    // width and aligned inside it.
    std::vector<GlyphQuad> layout(const std::string& text, float pixelSize, const UiDrawList::Rect& rect,
                                  UiDrawList::Alignment alignment) const;

private:
    struct Glyph {
        float x0, y0, x1, y1, xoff, yoff, advance;
    };
    const Glyph* glyph(char32_t c) const;
    float width(const std::u32string& s, float scale) const;

    std::vector<unsigned char> bitmap_;
    std::vector<Glyph> glyphs_;  // code points kFirst.. in order
    float ascent_ = 0, lineHeight_ = 0;
};

}  // namespace engine::gl
