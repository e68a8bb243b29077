/*
 * Turns a RenderList's batches into instanced GL draws, either in colour or as depth alone from a
 * light's view. uploadInstances() fills the buffers both paths read, so it has to run first in a
 * frame. A draw then binds the mesh's vertex array, points its instance attributes at the batch's
 * stretch of those buffers and draws a run of the mesh's indices. The colour path sets lights,
 * shadow maps and fog once for the list and the material per batch. The depth path has no use for
 * materials and joins neighbouring batches where it can.
 */
#include "engine/render/gl/mesh_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/material.hpp"

namespace engine::gl {

namespace {

// bindInstances() steps through the buffer by sizeof(Mat4) and finds column c at c * sizeof(Vec4);
// padding in the type would shift what the shader reads.
static_assert(sizeof(Mat4) == 16 * sizeof(float), "instance matrices are uploaded as packed floats");

// Texture units: the surface's two, then the two shadow maps, and the bones clear of them all.
constexpr GLint kMainUnit = 0, kNormalUnit = 1, kSpotShadowUnit = 2, kSunShadowUnit = 3;
constexpr GLuint kBoneUnit = 7;

// Copies the lights into one array per uniform, in list order and without gaps, so the shader's
// light i is the list's light i, the index that the shadow light numbers are compared with. Lights
// past kShaderMaxLights are dropped. The arrays go up at full length; slots past the count hold
// zeros and the shader stops before them.
void setLights(const RenderList& list, const MeshProgram& program) {
    GLint types[kShaderMaxLights] = {};
    float pos[kShaderMaxLights * 3] = {}, dir[kShaderMaxLights * 3] = {}, col[kShaderMaxLights * 3] = {};
    float range[kShaderMaxLights] = {}, cosHalf[kShaderMaxLights] = {}, cosInner[kShaderMaxLights] = {};
    int count = 0;
    for (const LightData& l : list.lights) {
        if (count == kShaderMaxLights) break;
        types[count] = static_cast<GLint>(shaderLightType(l.type));
        for (int k = 0; k < 3; ++k) {
            pos[count * 3 + k] = l.position[k];
            dir[count * 3 + k] = l.direction[k];
            col[count * 3 + k] = l.linearColor[k];
        }
        range[count] = l.range;
        cosHalf[count] = l.cosHalfAngle;
        // An edge of no width would make smoothstep undefined.
        cosInner[count] = std::max(l.cosInnerHalfAngle, l.cosHalfAngle + 1e-4f);
        ++count;
    }
    glUniform1i(program.lightCount, count);
    glUniform1iv(program.lightType, kShaderMaxLights, types);
    glUniform3fv(program.lightPos, kShaderMaxLights, pos);
    glUniform3fv(program.lightDir, kShaderMaxLights, dir);
    glUniform3fv(program.lightColor, kShaderMaxLights, col);
    glUniform1fv(program.lightRange, kShaderMaxLights, range);
    glUniform1fv(program.lightCosHalf, kShaderMaxLights, cosHalf);
    glUniform1fv(program.lightCosInner, kShaderMaxLights, cosInner);
}

// The shader applies a map to light i when i equals the number given here, so a number that
// matches no light leaves that map unused.
void setShadows(const ShadowMaps& maps, const MeshProgram& program) {
    glUniform1i(program.spotShadowLight, maps.spotLight);
    glUniform1i(program.sunShadowLight, maps.sunLight);
    glUniformMatrix4fv(program.spotShadowMatrix, 1, GL_FALSE, &maps.spotMatrix[0][0]);
    glUniformMatrix4fv(program.sunShadowMatrix, 1, GL_FALSE, &maps.sunMatrix[0][0]);
    glUniform1i(program.spotShadow, kSpotShadowUnit);
    glUniform1i(program.sunShadow, kSunShadowUnit);
    glActiveTexture(GL_TEXTURE0 + kSpotShadowUnit);
    glBindTexture(GL_TEXTURE_2D, maps.spotTexture);
    glActiveTexture(GL_TEXTURE0 + kSunShadowUnit);
    glBindTexture(GL_TEXTURE_2D, maps.sunTexture);
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Two opaque batches the depth pass may draw as one: the same indices of the same mesh, posed alike.
// Whether a batch is drawn into the shadow maps at all.
bool castsShadow(const RenderBatch& b) { return !b.transparent && (!b.material || b.material->castShadows); }

// Only `b` is tested for casting: `a` is the run drawDepth() is building, which passed that test
// when it was started. Whether the instances also adjoin is left to the caller.
bool sameDepthGeometry(const RenderBatch& a, const RenderBatch& b) {
    return castsShadow(b) && a.geometry == b.geometry && a.subMesh == b.subMesh && a.skinned == b.skinned;
}

// `b` is the sub-mesh after `lastSub` of `run`'s mesh, its indices straight
// after, for instances the same as `run`'s in the same order and poses.
bool sameInstancesNextSubMesh(const RenderList& list, const RenderBatch& run, size_t lastSub, const RenderBatch& b) {
    if (!castsShadow(b) || b.geometry != run.geometry || b.skinned != run.skinned ||
        b.subMesh != lastSub + 1 || b.subMesh >= run.mesh->subMeshes.size() || b.instanceCount != run.instanceCount)
        return false;
    const SubMesh& prev = run.mesh->subMeshes[lastSub];
    if (run.mesh->subMeshes[b.subMesh].firstIndex != prev.firstIndex + prev.indexCount) return false;
    const size_t n = run.instanceCount;
    return std::equal(list.instances.begin() + static_cast<std::ptrdiff_t>(run.firstInstance),
                      list.instances.begin() + static_cast<std::ptrdiff_t>(run.firstInstance + n),
                      list.instances.begin() + static_cast<std::ptrdiff_t>(b.firstInstance)) &&
           std::equal(list.palettes.begin() + static_cast<std::ptrdiff_t>(run.firstInstance),
                      list.palettes.begin() + static_cast<std::ptrdiff_t>(run.firstInstance + n),
                      list.palettes.begin() + static_cast<std::ptrdiff_t>(b.firstInstance));
}

}  // namespace

MeshPass::MeshPass() {
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &paletteVbo_);
}

MeshPass::~MeshPass() {
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &paletteVbo_);
}

// Matrices and palettes are both addressed by a batch's firstInstance, so entry n of each array
// must belong to the same instance.
void MeshPass::uploadInstances(const RenderList& list) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.instances.size() * sizeof(Mat4)),
                 list.instances.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, paletteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.palettes.size() * sizeof(float)),
                 list.palettes.data(), GL_STREAM_DRAW);
    bones_.upload(list.bones);
}

// OpenGL ES 3.0 has no base-instance draw, so the start of the run goes into the attribute's byte
// offset: firstInstance 10 gives 40. The pointer is recorded in the bound vertex array, which
// therefore has to be the mesh's own before this is called.
void MeshPass::bindSkinning(const RenderBatch& b, GLint skinnedUniform) const {
    glUniform1i(skinnedUniform, b.skinned ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, paletteVbo_);
    glVertexAttribPointer(GeometryCache::kPalette, 1, GL_FLOAT, GL_FALSE, sizeof(float),
                          reinterpret_cast<const void*>(b.firstInstance * sizeof(float)));
}

void MeshPass::drawBatch(const RenderBatch& b, RenderStats& stats) {
    const Geometry& geo = geometries_.get(b.geometry, *b.mesh);
    // A sub-mesh draws its run of the indices; the built-in shapes have one run, all of them.
    GLsizei count = geo.indexCount;
    size_t first = 0;
    // Held to the indices that were uploaded: with 300 of them, a sub-mesh from 240 with 100
    // indices draws 60, and one that starts at 400 draws none.
    if (b.mesh->hasVertices() && b.subMesh < b.mesh->subMeshes.size()) {
        const SubMesh& sub = b.mesh->subMeshes[b.subMesh];
        first = std::min<size_t>(sub.firstIndex, static_cast<size_t>(geo.indexCount));
        count = static_cast<GLsizei>(std::min<size_t>(sub.indexCount, static_cast<size_t>(geo.indexCount) - first));
    }
    drawIndices(first, count, static_cast<GLsizei>(b.instanceCount), stats);
}

// `first` counts indices, while GL wants a byte offset into the vertex array's index buffer: 36
// becomes 144. The triangle figure counts each instance, so 36 indices for 5 instances add 60; the
// cast comes before the product to keep it in 64 bits.
void MeshPass::drawIndices(size_t first, GLsizei count, GLsizei instances, RenderStats& stats) {
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(first * sizeof(uint32_t)),
                            instances);
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(count / 3) * instances;
}

// A mat4 attribute fills four locations, one per column. For firstInstance 3 the columns start at
// bytes 192, 208, 224 and 240, and the stride of a whole matrix leads to the next instance.
void MeshPass::bindInstances(const RenderBatch& b) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t offset = b.firstInstance * sizeof(Mat4);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(GeometryCache::kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<const void*>(offset + c * sizeof(Vec4)));
}

void MeshPass::setSurface(const Material& m, const MeshProgram& program, TextureCache& textures) {
    glUniform4f(program.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform3f(program.emission, m.emission.r, m.emission.g, m.emission.b);
    glActiveTexture(GL_TEXTURE0 + kMainUnit);
    glBindTexture(GL_TEXTURE_2D, textures.get(m.mainTexture, TextureCache::Kind::Color));
    glActiveTexture(GL_TEXTURE0 + kNormalUnit);
    glBindTexture(GL_TEXTURE_2D, textures.get(m.normalMap, TextureCache::Kind::Normal));
    glUniform1i(program.hasNormalMap, m.normalMap.empty() ? 0 : 1);
    // A drifting offset is read each frame, so a game that moves it sees it move.
    glUniform4f(program.uvTransform, finiteOr(m.mainTextureScale.x, 1), finiteOr(m.mainTextureScale.y, 1),
                finiteOr(m.mainTextureOffset.x, 0), finiteOr(m.mainTextureOffset.y, 0));
    // Zero tells the shader to use the mesh's own coordinates, so negative and non-finite values
    // end up there.
    glUniform1f(program.worldTiling, std::max(finiteOr(m.worldTiling, 0), 0.0f));
    glUniform1f(program.roughness, std::clamp(finiteOr(m.roughness, 1), 0.0f, 1.0f));
}

void MeshPass::draw(const RenderList& list, const MeshProgram& program, TextureCache& textures,
                    const ShadowMaps& shadows, RenderStats& stats) {
    if (list.batches.empty()) return;
    glUseProgram(program.id);
    bones_.bind(kBoneUnit);
    glUniform1i(program.bones, static_cast<GLint>(kBoneUnit));
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, &list.viewProjection[0][0]);
    glUniform3f(program.eye, list.eye.x, list.eye.y, list.eye.z);
    glUniform3f(program.ambient, list.ambient.r, list.ambient.g, list.ambient.b);
    setLights(list, program);
    setShadows(shadows, program);
    glUniform1i(program.mainTex, kMainUnit);
    glUniform1i(program.normalMap, kNormalUnit);
    glUniform1i(program.fog, list.fog ? 1 : 0);
    glUniform3f(program.fogColor, list.fogColor.r, list.fogColor.g, list.fogColor.b);
    glUniform1f(program.fogStart, list.fogStart);
    glUniform1f(program.fogEnd, list.fogEnd);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    for (const RenderBatch& b : list.batches) {
        // See-through batches are tested against depth but do not write it, or they would hide
        // what is drawn behind them later. The loop keeps the list's order and sorts nothing, so
        // the blending is as right as that order.
        if (b.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        glBindVertexArray(geometries_.get(b.geometry, *b.mesh).vao);
        bindInstances(b);
        bindSkinning(b, program.skinned);
        setSurface(*b.material, program, textures);
        drawBatch(b, stats);
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    // glClear obeys the depth mask, so leaving it off after a see-through batch would keep the
    // next depth clear from doing anything.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// Draws into the framebuffer and viewport the caller has set up. Each round starts a run, widens
// it by instances or by sub-meshes, and draws it once.
void MeshPass::drawDepth(const RenderList& list, const Mat4& viewProj, const ShadowProgram& program,
                         RenderStats& stats) {
    glUseProgram(program.id);
    bones_.bind(kBoneUnit);
    glUniform1i(program.bones, static_cast<GLint>(kBoneUnit));
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Depth knows no materials: what the colour pass draws apart only for
    // them is drawn here at once. Batches of one sub-mesh that follow each
    // other hold neighbouring instances; a mesh's sub-meshes, drawn for the
    // very same instances, are one run of its indices.
    const std::vector<RenderBatch>& batches = list.batches;
    for (size_t i = 0; i < batches.size();) {
        const RenderBatch& b = batches[i];
        // See-through surfaces let the light through; small things near the
        // ground (ferns, grass) are not worth a draw in every shadow map.
        if (!castsShadow(b)) {
            ++i;
            continue;
        }
        // A copy, because its instanceCount grows while batches join: 4 instances from 0 and then
        // 3 from 4 become one draw of 7.
        RenderBatch run = b;
        size_t next = i + 1;
        while (next < batches.size() && sameDepthGeometry(run, batches[next]) &&
               batches[next].firstInstance == run.firstInstance + run.instanceCount) {
            run.instanceCount += batches[next].instanceCount;
            ++next;
        }
        const Geometry& geo = geometries_.get(run.geometry, *run.mesh);
        glBindVertexArray(geo.vao);
        bindInstances(run);
        // The Grisk's shadow moves with its pose.
        bindSkinning(run, program.skinned);
        size_t lastSub = run.subMesh;
        // Only a run that is still a single batch is widened by sub-meshes, since the comparison
        // needs a batch with exactly the run's instances.
        if (next == i + 1 && run.mesh->hasVertices() && run.subMesh < run.mesh->subMeshes.size()) {
            while (next < batches.size() && sameInstancesNextSubMesh(list, run, lastSub, batches[next])) {
                ++lastSub;
                ++next;
            }
        }
        if (lastSub == run.subMesh) {
            drawBatch(run, stats);
        } else {
            // Sub-meshes of 36 and 24 indices starting at 0 and 36 give first 0 and end 60: one
            // draw instead of two. Both ends are held to the uploaded count, and the sum is made
            // in size_t so it cannot wrap at 32 bits.
            const SubMesh& a = run.mesh->subMeshes[run.subMesh];
            const SubMesh& z = run.mesh->subMeshes[lastSub];
            const size_t first = std::min<size_t>(a.firstIndex, static_cast<size_t>(geo.indexCount));
            const size_t end = std::min<size_t>(static_cast<size_t>(z.firstIndex) + z.indexCount,
                                                static_cast<size_t>(geo.indexCount));
            drawIndices(first, static_cast<GLsizei>(end - first), static_cast<GLsizei>(run.instanceCount), stats);
        }
        i = next;
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace engine::gl
