/*
 * Packs bone matrices into rows of texels and keeps them in one float texture that grows but never
 * shrinks. upload() must run before the draws that read the poses, and bind() then puts the
 * texture on the shader's unit.
 */
#include "engine/render/gl/skinned_bones.hpp"

#include <algorithm>

namespace engine::gl {

void packBoneRows(const std::vector<Mat4>& bones, std::vector<Vec4>& out) {
    out.clear();
    out.reserve(bones.size() * 3);
    for (const Mat4& m : bones)
        for (int r = 0; r < 3; ++r) out.emplace_back(m[0][r], m[1][r], m[2][r], m[3][r]);
}

SkinnedBones::SkinnedBones() { glGenTextures(1, &texture_); }

SkinnedBones::~SkinnedBones() { glDeleteTextures(1, &texture_); }

void SkinnedBones::upload(const std::vector<Mat4>& bones) {
    if (bones.empty()) return;
    packBoneRows(bones, texels_);
    // Rounded up to whole rows: 400 bones make 1200 texels, so 2 rows. The padding to 2048 that
    // follows keeps glTexSubImage2D from reading past the end of the vector.
    const auto needed = static_cast<GLint>((texels_.size() + kWidth - 1) / kWidth);
    texels_.resize(static_cast<size_t>(needed) * kWidth, Vec4(0));
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (needed > rows_) {
        // Grown in steps of doubling so a swelling crowd reallocates only a few times.
        rows_ = std::max(needed, rows_ * 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, rows_, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, needed, GL_RGBA, GL_FLOAT, texels_.data());
}

void SkinnedBones::bind(GLuint unit) const {
    // Unit 0 is made active again afterwards, so later texture binds do not land on this unit.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::gl
