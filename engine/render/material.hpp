// How a surface is drawn: a colour and a main texture with its placement.
// Shared between renderers through shared_ptr; Renderer::material() gives a
// renderer a copy of its own when one object must look different.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.hpp"

namespace engine {

struct Material {
    std::string name;
    Vec4 color{1, 1, 1, 1};  // rgba, 0..1
    std::string mainTexture;  // a texture name; empty: none
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    Vec3 emission{0, 0, 0};  // light of its own, added whatever lights the scene has (glowing eyes)

    static std::shared_ptr<Material> create(std::string name) {
        auto m = std::make_shared<Material>();
        m->name = std::move(name);
        return m;
    }
};

}  // namespace engine
