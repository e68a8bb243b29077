// Draws a flat picture in the world, facing the object's -Z (towards a camera
// looking along +Z at it), centred on the object.
#pragma once

#include <string>

#include "engine/core/math.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    std::string sprite;         // a sprite name; empty: nothing drawn
    Vec4 color{1, 1, 1, 1};     // tints the sprite, rgba 0..1
    Vec2 size{1, 1};            // in the object's units

    Aabb localBounds() const override { return Aabb::fromCenterSize(Vec3(0), Vec3(size.x, size.y, 0)); }
    bool hasGeometry() const override { return !sprite.empty(); }
};

}  // namespace engine
