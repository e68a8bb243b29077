/*
 * Draws the list's world sprites one by one as tinted quads that all share a single static vertex
 * buffer. draw() sets the camera and fog once, then changes only texture, matrix, size and colour
 * per sprite. Sprites are blended in list order without sorting, so that order decides how
 * overlapping ones mix.
 */
#include "engine/render/gl/sprite_pass.hpp"

namespace engine::gl {

SpritePass::SpritePass() {
    // Two triangles over the unit square centred on the origin.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

SpritePass::~SpritePass() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void SpritePass::draw(const RenderList& list, const SpriteProgram& program, TextureCache& textures,
                      RenderStats& stats) {
    if (list.sprites.empty()) return;
    glUseProgram(program.id);
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, &list.viewProjection[0][0]);
    glUniform3f(program.eye, list.eye.x, list.eye.y, list.eye.z);
    glUniform1i(program.tex, 0);
    glUniform1i(program.fog, list.fog ? 1 : 0);
    glUniform3f(program.fogColor, list.fogColor.r, list.fogColor.g, list.fogColor.b);
    glUniform1f(program.fogStart, list.fogStart);
    glUniform1f(program.fogEnd, list.fogEnd);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Sprites are tested against the depth already drawn but write none, so the clear parts of a
    // quad cannot hide a sprite drawn after it.
    glDepthMask(GL_FALSE);
    // A sprite is visible from behind too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A circle painted on the floor lies on it: pulled a hair towards the eye so it never flickers into it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    for (const SpriteDraw& s : list.sprites) {
        glBindTexture(GL_TEXTURE_2D, textures.get(*s.sprite, TextureCache::Kind::Color));
        glUniformMatrix4fv(program.model, 1, GL_FALSE, &s.world[0][0]);
        glUniform2f(program.size, s.size.x, s.size.y);
        glUniform4f(program.color, s.color.r, s.color.g, s.color.b, s.color.a);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++stats.drawCalls;
        stats.triangles += 2;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Must be switched back on: glClear obeys the depth mask, so a later depth clear, such as the
    // one in ShadowPass::render(), would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl
