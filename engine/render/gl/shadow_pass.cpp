/*
 * Picks at most one spot light and one directional light and draws the scene's depth from each
 * into its own depth texture. render() asks choose() for the lights and their matrices, sizes the
 * needed targets with prepare(), and lets the mesh pass draw the casters. The returned ShadowMaps
 * carries the same matrices the maps were drawn with, so the mesh shader looks up the texels that
 * were written.
 */
#include "engine/render/gl/shadow_pass.hpp"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/render/gl/mesh_pass.hpp"

namespace engine::gl {

namespace {

// A view matrix cannot be built when up runs along the view direction. Within about 18 degrees of
// vertical the x axis is used instead; expects a unit vector.
Vec3 upFor(const Vec3& direction) {
    return std::abs(direction.y) > 0.95f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
}

// A 60 degree cone gets a 68 degree view, and the cap keeps it below 180, where a perspective
// breaks down. The far plane stays at 0.1 or more, beyond the near plane at 0.05. The NO
// projections give depth from -1 to 1, which the shader's * 0.5 + 0.5 expects.
Mat4 spotMatrix(const LightData& l) {
    const Vec3 dir = glm::normalize(l.direction);
    const Mat4 view = glm::lookAtLH(l.position, l.position + dir, upFor(dir));
    // A little wider than the cone, so its soft edge is inside the map.
    const float fov = glm::radians(std::min(l.spotAngle * 1.1f + 2.0f, 170.0f));
    const Mat4 proj = glm::perspectiveLH_NO(fov, 1.0f, 0.05f, std::max(l.range, 0.1f));
    return proj * view;
}

Mat4 sunMatrix(const LightData& l, const RenderList& list) {
    const Vec3 dir = glm::normalize(l.direction);
    // Centred ahead of the eye, where what is seen is.
    const Vec3 centre = list.eye + list.viewDirection * (ShadowPass::kSunReach * 0.5f);
    const float r = ShadowPass::kSunReach;
    // With a reach of 18 the light's eye sits 54 back from the centre and the far plane lies at
    // 108, so casters well outside the 36 wide box's middle still count in depth.
    const Mat4 view = glm::lookAtLH(centre - dir * (r * 3), centre, upFor(dir));
    const Mat4 proj = glm::orthoLH_NO(-r, r, -r, r, 0.1f, r * 6);
    return proj * view;
}

}  // namespace

ShadowPass::ShadowPass() {
    // Both maps exist from the start so their samplers are always bound to a depth texture.
    prepare(spot_, 1);
    prepare(sun_, 1);
}

ShadowPass::~ShadowPass() {
    for (Target* t : {&spot_, &sun_}) {
        glDeleteFramebuffers(1, &t->fbo);
        glDeleteTextures(1, &t->texture);
    }
}

ShadowMaps ShadowPass::choose(const RenderList& list) {
    ShadowMaps maps;
    float nearest = 0;
    // Lights past kShaderMaxLights are skipped because the mesh shader's loop could never reach
    // their index.
    for (size_t i = 0; i < list.lights.size() && i < static_cast<size_t>(kShaderMaxLights); ++i) {
        const LightData& l = list.lights[i];
        if (!l.shadows || l.range <= 0 || glm::length(l.color) <= 0) continue;
        if (l.type == Light::Type::Spot) {
            const float d = glm::length(l.position - list.eye);
            if (maps.spotLight < 0 || d < nearest) {
                maps.spotLight = static_cast<int>(i);
                nearest = d;
            }
        } else if (l.type == Light::Type::Directional && maps.sunLight < 0) {
            maps.sunLight = static_cast<int>(i);
        }
    }
    if (maps.spotLight >= 0) maps.spotMatrix = spotMatrix(list.lights[static_cast<size_t>(maps.spotLight)]);
    if (maps.sunLight >= 0) maps.sunMatrix = sunMatrix(list.lights[static_cast<size_t>(maps.sunLight)], list);
    return maps;
}

void ShadowPass::prepare(Target& t, int size) {
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.texture);
    }
    // The storage is made again only when the size changes, so calling this each frame is cheap.
    if (t.size == size) return;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of the depth comparison, as sampler2DShadow requires;
    // linear filtering then blends those results, not the depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    t.size = size;
}

ShadowMaps ShadowPass::render(const RenderList& list, MeshPass& meshes, const ShadowProgram& program, int size,
                              RenderStats& stats) {
    ShadowMaps maps;
    if (size > 0) maps = choose(list);
    maps.spotTexture = spot_.texture;
    maps.sunTexture = sun_.texture;
    if ((maps.spotLight < 0 && maps.sunLight < 0) || list.batches.empty()) return maps;

    // Pushes the casters' depth back a little, so a lit surface does not shadow itself.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    auto draw = [&](Target& t, const Mat4& matrix) {
        // Has to come before the bind, since a resize leaves framebuffer 0 bound.
        prepare(t, size);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, size, size);
        glClearDepthf(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        meshes.drawDepth(list, matrix, program, stats);
        ++stats.shadowMaps;
    };
    if (maps.spotLight >= 0) draw(spot_, maps.spotMatrix);
    if (maps.sunLight >= 0) draw(sun_, maps.sunMatrix);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return maps;
}

}  // namespace engine::gl
