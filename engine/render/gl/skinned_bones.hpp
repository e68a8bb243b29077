// The bone matrices of a frame's skinned instances on the GPU: a float
// texture the mesh shader reads with texelFetch, three texels (the rows of an
// affine matrix) per bone, kWidth texels a row. One texture serves every
// skinned instance, so a whole crowd of one mesh is one instanced draw; a
// uniform array would hold only a handful of poses on GLES 3's minimum limits.
#pragma once

#include <GLES3/gl3.h>

#include <vector>

#include "engine/core/math.hpp"

namespace engine::gl {

class SkinnedBones {
public:
    static constexpr GLint kWidth = 1024;  // texels a row; the shader's source is built with it

    SkinnedBones();
    ~SkinnedBones();
    SkinnedBones(const SkinnedBones&) = delete;
    SkinnedBones& operator=(const SkinnedBones&) = delete;

    // Uploads the frame's matrices (nothing when there are none).
    void upload(const std::vector<Mat4>& bones);
    // Binds the texture to `unit`.
    void bind(GLuint unit) const;

private:
    GLuint texture_ = 0;
    GLint rows_ = 0;
    std::vector<Vec4> texels_;
};

// The three rows of each matrix's affine part, packed as SkinnedBones lays them out.
void packBoneRows(const std::vector<Mat4>& bones, std::vector<Vec4>& out);

}  // namespace engine::gl
