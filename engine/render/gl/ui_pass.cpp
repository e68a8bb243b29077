/*
 * Turns a UiDrawList into GL draws: the items are taken in list order, so later ones blend over
 * earlier ones, and each quad or text run refills one vertex buffer and makes one draw call.
 * Pictures are decoded when first drawn and kept by file name until dropPictures() or destruction.
 * Text comes from the font's atlas, which loadFont() has to fill before text runs are drawn.
 * Everything here, the constructor and destructor included, needs a current GL context.
 */
#include "engine/render/gl/ui_pass.hpp"

#include <stb_image.h>

#include <algorithm>
#include <variant>

#include "engine/core/content.hpp"
#include "engine/core/debug.hpp"

namespace engine::gl {

namespace {

// Two triangles sharing the x0,y0 to x1,y1 diagonal, six vertices in all, because drawTriangles()
// draws plain GL_TRIANGLES without an index buffer.
void pushQuad(std::vector<UiDrawList::Vertex>& v, const GlyphQuad& q) {
    v.insert(v.end(), {{q.x0, q.y0, q.u0, q.v0}, {q.x1, q.y0, q.u1, q.v0}, {q.x1, q.y1, q.u1, q.v1},
                       {q.x0, q.y0, q.u0, q.v0}, {q.x1, q.y1, q.u1, q.v1}, {q.x0, q.y1, q.u0, q.v1}});
}

// The halo under every label: dark and nearly opaque, so light text reads on
// a lit wall and on the night sky alike.
constexpr Vec4 kHaloColor{0.0f, 0.0f, 0.0f, 0.78f};

// Mipmapped, because UI pictures and the font are drawn well below the size
// they are made at (a 48-pixel glyph as a 14-pixel label, a 256-pixel icon
// on a small phone): plain linear filtering would skip texels and shimmer.
void setMipmappedClamped() {
    // Works on the bound texture and builds from its level 0, so the image has to be uploaded
    // before this is called.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLuint singleChannelTexture(const std::vector<unsigned char>& pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // One byte per pixel; rows are not padded to four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The mip chain made here rather than by GL, sharpened level by level.
    std::vector<unsigned char> level = pixels;
    // `pixels` must hold kAtlasSize squared bytes. The side halves at each step: a side of 8 would
    // give levels 0 to 3 at 8, 4, 2 and 1.
    int size = FontAtlas::kAtlasSize;
    for (int i = 0;; ++i) {
        glTexImage2D(GL_TEXTURE_2D, i, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
        // The chain has to reach 1x1: with a mipmapping filter GL treats a texture with missing
        // levels as incomplete and does not sample its image.
        if (size == 1) break;
        // Takes the side of the level being shrunk, so `size` is halved only afterwards.
        level = FontAtlas::nextMipLevel(level, size);
        size /= 2;
    }
    // Unpack alignment is context state, not the texture's; 4 is GL's default, put back for later
    // uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

UiPass::UiPass() {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so vbo_ is bound first. Later
    // glBufferData calls refill the same buffer, which keeps these pointers valid.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiDrawList::Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiDrawList::Vertex),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
}

UiPass::~UiPass() {
    for (auto& [file, t] : pictures_)
        if (t) glDeleteTextures(1, &t);
    glDeleteTextures(1, &fontTexture_);
    glDeleteTextures(1, &haloTexture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

GlResult UiPass::loadFont(const std::string& font) {
    std::string error;
    if (!font_.load(font, error)) return {{}, error + "; text is not drawn"};
    uploadFont();
    // The atlas has just been uploaded, so the change mark is consumed here; otherwise the first
    // text run would upload it again.
    font_.takeChanged();
    return {};
}

void UiPass::uploadFont() {
    glDeleteTextures(1, &fontTexture_);
    glDeleteTextures(1, &haloTexture_);
    fontTexture_ = singleChannelTexture(font_.bitmap());
    haloTexture_ = singleChannelTexture(font_.haloBitmap());
}

void UiPass::dropPictures() {
    for (auto& [file, t] : pictures_)
        if (t) glDeleteTextures(1, &t);
    // Failed pictures are forgotten too, so the next draw that names one tries its file again.
    pictures_.clear();
}

// Returns 0 for a picture that cannot be read or decoded. Loading binds the new texture to the
// active unit, which draw() keeps at unit 0.
GLuint UiPass::picture(const std::string& file) {
    if (auto it = pictures_.find(file); it != pictures_.end()) return it->second;
    int w = 0, h = 0, channels = 0;
    const auto read = Content::read(file);
    // The final 4 asks for RGBA whatever the file holds, matching the upload below and making each
    // row a multiple of four bytes.
    unsigned char* pixels = read ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(read.bytes.data()),
                                                         static_cast<int>(read.bytes.size()), &w, &h, &channels, 4)
                                 : nullptr;
    GLuint t = 0;
    if (!pixels) {
        Debug::log("renderer: cannot decode the sprite " + file + "; drawn as a plain rectangle");
    } else {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        setMipmappedClamped();
        stbi_image_free(pixels);
    }
    // A failure is stored as 0 as well, so a bad file is read and logged once rather than every
    // frame.
    pictures_[file] = t;
    return t;
}

// Expects draw() to have set the program, vertex array, buffer and active unit. `count` is in
// vertices: 12 add 4 to the triangle total.
void UiPass::drawTriangles(const UiDrawList::Vertex* vertices, size_t count, UiShade shade, GLuint texture,
                           Vec4 color, const UiProgram& program, RenderStats& stats) {
    if (count == 0) return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(UiDrawList::Vertex)), vertices,
                 GL_STREAM_DRAW);
    glUniform1i(program.mode, static_cast<GLint>(shade));
    glUniform4f(program.color, color.r, color.g, color.b, color.a);
    if (shade != UiShade::Flat) glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(count / 3);
}

void UiPass::draw(const UiDrawList& list, const UiProgram& program, int width, int height, RenderStats& stats) {
    if (list.items.empty()) return;
    glUseProgram(program.id);
    glUniform2f(program.screen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program.tex, 0);
    glUniform1i(program.halo, 1);
    // The halos wait on their own unit for every label of the list.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, haloTexture_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage accumulates: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);

    // Scissoring only where a clip is narrower than the screen, which is rare.
    const UiDrawList::Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
    // The clip now in force, so neighbouring items with equal clips cost no GL calls. Starting at
    // the full screen assumes the scissor test is off on entry.
    UiDrawList::Rect scissor = screen;
    auto clipTo = [&](const UiDrawList::Rect& clip) {
        if (clip == scissor) return;
        scissor = clip;
        if (clip == screen) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        // On a screen 720 high, a clip at y 100 with height 50 starts at row 720 - 100 - 50 = 570.
        // Negative sizes become 0, since glScissor rejects them; an empty clip hides the item.
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom.
        glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(static_cast<float>(height) - clip.y - clip.height),
                  static_cast<GLsizei>(std::max(clip.width, 0.0f)), static_cast<GLsizei>(std::max(clip.height, 0.0f)));
    };

    for (const UiDrawList::Item& item : list.items) {
        if (const auto* q = std::get_if<UiDrawList::Quad>(&item)) {
            // A range may end exactly at the last vertex: with 12 vertices, 6 from index 6 pass
            // and 6 from index 7 do not.
            if (q->firstVertex + q->vertexCount > list.vertices.size()) {
                Debug::log("renderer: a UI shape points past its vertices; left out");
                continue;
            }
            clipTo(q->clip);
            // Both an unnamed picture and a failed one give 0, and the shape is then filled with
            // its plain colour.
            const GLuint tex = q->pictureFile.empty() ? 0 : picture(q->pictureFile);
            drawTriangles(list.vertices.data() + q->firstVertex, q->vertexCount, tex ? UiShade::Picture : UiShade::Flat,
                          tex, q->color, program, stats);
        } else if (const auto* t = std::get_if<UiDrawList::TextRun>(&item); t && font_.loaded()) {
            clipTo(t->clip);
            // The size chosen here goes to both layout() and haloOf(), so glyphs and halos agree.
            const float size = t->fit ? font_.fittedSize(t->text, t->pixelSize, t->rect) : t->pixelSize;
            const std::vector<GlyphQuad> glyphs = font_.layout(t->text, size, t->rect, t->alignment);
            if (font_.takeChanged()) uploadFont();
            // One draw: every halo, then every glyph over them (drawn in
            // that order within the call), the glyphs' u negated.
            glyphVertices_.clear();
            // Halos go first so that a letter's halo cannot darken the letter beside it. Three
            // glyphs make six quads, 36 vertices.
            for (const GlyphQuad& g : glyphs) pushQuad(glyphVertices_, FontAtlas::haloOf(g, size));
            for (GlyphQuad g : glyphs) {
                g.u0 = -g.u0;
                g.u1 = -g.u1;
                pushQuad(glyphVertices_, g);
            }
            // The halo fades with its text: at a text alpha of 0.5 it is drawn at 0.78 * 0.5 =
            // 0.39.
            glUniform4f(program.haloColor, kHaloColor.r, kHaloColor.g, kHaloColor.b, kHaloColor.a * t->color.a);
            drawTriangles(glyphVertices_.data(), glyphVertices_.size(), UiShade::Outlined, fontTexture_, t->color,
                          program, stats);
        }
    }
    // Restores the state the next draw() starts from, whatever clip the last item used.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl
