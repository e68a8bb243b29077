// Draws a UiDrawList over the picture: plain and pictured shapes, and text
// from the baked font over its dark halo, blended in list order.
#pragma once

#include <GLES3/gl3.h>

#include <map>
#include <string>
#include <vector>

#include "engine/render/gl/gl_font.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace engine::gl {

class UiPass {
public:
    UiPass();
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // Loads the fonts (the main one named, the fallbacks beside it); without
    // the main one text is left out, and the warning says so.
    GlResult loadFont(const std::string& font);

    void draw(const UiDrawList& list, const UiProgram& program, int width, int height, RenderStats& stats);
    // Deletes the decoded pictures; each is decoded again when next drawn.
    void dropPictures();

private:
    // The picture in a file, decoded the first time; 0 when it cannot be (drawn plain then).
    GLuint picture(const std::string& file);
    // The font's atlases as textures again, after glyphs were added.
    void uploadFont();
    void drawTriangles(const UiDrawList::Vertex* vertices, size_t count, UiShade shade, GLuint texture, Vec4 color,
                       const UiProgram& program, RenderStats& stats);

    GLuint vao_ = 0, vbo_ = 0;
    GLuint fontTexture_ = 0, haloTexture_ = 0;
    FontAtlas font_;
    std::map<std::string, GLuint> pictures_;
    std::vector<UiDrawList::Vertex> glyphVertices_;
};

}  // namespace engine::gl
