#include "engine/render/gl/mesh_pass.hpp"

#include <algorithm>

#include "engine/render/material.hpp"

namespace engine::gl {

namespace {

static_assert(sizeof(Mat4) == 16 * sizeof(float), "instance matrices are uploaded as packed floats");

void setLights(const RenderList& list, const MeshProgram& program) {
    GLint types[kShaderMaxLights] = {};
    float pos[kShaderMaxLights * 3] = {}, dir[kShaderMaxLights * 3] = {}, col[kShaderMaxLights * 3] = {};
    float range[kShaderMaxLights] = {}, cosHalf[kShaderMaxLights] = {};
    int count = 0;
    for (const LightData& l : list.lights) {
        if (count == kShaderMaxLights) break;
        types[count] = static_cast<GLint>(shaderLightType(l.type));
        for (int k = 0; k < 3; ++k) {
            pos[count * 3 + k] = l.position[k];
            dir[count * 3 + k] = l.direction[k];
            col[count * 3 + k] = l.color[k];
        }
        range[count] = l.range;
        cosHalf[count] = l.cosHalfAngle;
        ++count;
    }
    glUniform1i(program.lightCount, count);
    glUniform1iv(program.lightType, kShaderMaxLights, types);
    glUniform3fv(program.lightPos, kShaderMaxLights, pos);
    glUniform3fv(program.lightDir, kShaderMaxLights, dir);
    glUniform3fv(program.lightColor, kShaderMaxLights, col);
    glUniform1fv(program.lightRange, kShaderMaxLights, range);
    glUniform1fv(program.lightCosHalf, kShaderMaxLights, cosHalf);
}

}  // namespace

// The bone texture's unit, clear of the units the material textures take.
constexpr GLuint kBoneUnit = 7;

MeshPass::MeshPass() {
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &paletteVbo_);
}

MeshPass::~MeshPass() {
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &paletteVbo_);
}

void MeshPass::bindSkinning(const RenderBatch& b, const MeshProgram& program) const {
    glUniform1i(program.skinned, b.skinned ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, paletteVbo_);
    glVertexAttribPointer(GeometryCache::kPalette, 1, GL_FLOAT, GL_FALSE, sizeof(float),
                          reinterpret_cast<const void*>(b.firstInstance * sizeof(float)));
}

void MeshPass::draw(const RenderList& list, const MeshProgram& program, RenderStats& stats) {
    if (list.batches.empty()) return;
    // All instances' matrices in one upload; each batch points its attributes at its own run.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.instances.size() * sizeof(Mat4)),
                 list.instances.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, paletteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.palettes.size() * sizeof(float)),
                 list.palettes.data(), GL_STREAM_DRAW);
    bones_.upload(list.bones);
    bones_.bind(kBoneUnit);

    glUseProgram(program.id);
    glUniform1i(program.bones, static_cast<GLint>(kBoneUnit));
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, &list.viewProjection[0][0]);
    glUniform3f(program.eye, list.eye.x, list.eye.y, list.eye.z);
    glUniform3f(program.ambient, list.ambient.r, list.ambient.g, list.ambient.b);
    setLights(list, program);
    glUniform1i(program.fog, list.fog ? 1 : 0);
    glUniform3f(program.fogColor, list.fogColor.r, list.fogColor.g, list.fogColor.b);
    glUniform1f(program.fogStart, list.fogStart);
    glUniform1f(program.fogEnd, list.fogEnd);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    for (const RenderBatch& b : list.batches) {
        if (b.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        const Geometry& geo = geometries_.get(b.geometry, *b.mesh);
        glBindVertexArray(geo.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const size_t offset = b.firstInstance * sizeof(Mat4);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(GeometryCache::kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  reinterpret_cast<const void*>(offset + c * sizeof(Vec4)));
        bindSkinning(b, program);
        const Vec4 mc = b.material->color;
        glUniform4f(program.color, mc.r, mc.g, mc.b, mc.a);
        const Vec3 me = b.material->emission;
        glUniform3f(program.emission, me.r, me.g, me.b);
        const auto instances = static_cast<GLsizei>(b.instanceCount);
        // A sub-mesh draws its run of the indices; the built-in shapes have one run, all of them.
        GLsizei count = geo.indexCount;
        size_t first = 0;
        if (b.mesh->hasVertices() && b.subMesh < b.mesh->subMeshes.size()) {
            const SubMesh& sub = b.mesh->subMeshes[b.subMesh];
            first = std::min<size_t>(sub.firstIndex, static_cast<size_t>(geo.indexCount));
            count = static_cast<GLsizei>(std::min<size_t>(sub.indexCount, static_cast<size_t>(geo.indexCount) - first));
        }
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(first * sizeof(uint32_t)), instances);
        ++stats.drawCalls;
        stats.triangles += static_cast<int64_t>(count / 3) * instances;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl
