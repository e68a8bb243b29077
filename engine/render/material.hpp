// How a surface is drawn: a colour and a main texture with its placement, a
// normal map for the bumps of plaster, wood or bark, and how rough it is.
// Shared between renderers through shared_ptr; Renderer::material() gives a
// renderer a copy of its own when one object must look different.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.hpp"

namespace engine {

struct Material {
    std::string name;
    Vec4 color{1, 1, 1, 1};  // rgba, 0..1, sRGB as a painter picks it
    // Texture names: a name from the renderer's texture folder ("plaster"), or
    // a path to a PNG file. Empty: none. A texture that cannot be read is drawn
    // as a placeholder, with one debug line.
    std::string mainTexture;
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    std::string normalMap;  // tangent-space normals, not sRGB
    // 0 (polished, a sharp highlight) .. 1 (chalk, no highlight).
    float roughness = 1;
    // Above 0: the textures repeat every this many metres, laid on the surface
    // from its world position, so a long wall is not one stretched picture.
    // 0: the mesh's own texture coordinates (a TV screen, a poster).
    float worldTiling = 0;
    Vec3 emission{0, 0, 0};  // light of its own, added whatever lights the scene has (glowing eyes)
    // Off: the shadow maps leave it out (ground cover, whose shadows would
    // cost a draw per map and show as nothing but speckle).
    bool castShadows = true;

    static std::shared_ptr<Material> create(std::string name) {
        auto m = std::make_shared<Material>();
        m->name = std::move(name);
        return m;
    }
};

}  // namespace engine
