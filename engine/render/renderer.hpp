// Base of the components that draw something in the 3D world. A renderer is
// drawn, and can be seen by cameras, while it is enabled, its object is
// active and it has something to draw. VisibilitySystem keeps isVisible() and
// sends onBecameVisible / onBecameInvisible to its object. While enabled on an
// active object it is listed in its engine's RenderRegistry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/aabb.hpp"
#include "engine/render/material.hpp"

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    // Material slots; a slot may be shared with other renderers.
    std::vector<std::shared_ptr<Material>> materials;

    // Slot 0 as shared, or null.
    std::shared_ptr<Material> sharedMaterial() const { return materials.empty() ? nullptr : materials.front(); }
    // The slot's material made this renderer's own: the first call puts a copy
    // in the slot, so changing it leaves the other users alone. Null, with a
    // debug line, for a missing or empty slot.
    Material* material(size_t slot = 0);

    // Bounds of what it draws, in its own space.
    virtual Aabb localBounds() const = 0;
    // False while there is nothing to draw (no mesh, no sprite).
    virtual bool hasGeometry() const = 0;
    // localBounds() through the object's world matrix.
    Aabb bounds() const;
    // Brings what it draws up to date (a skinned mesh's pose). The visibility
    // system calls it for every renderer a camera sees, once a frame, so that
    // work is spent on those alone and the same headless as in the window.
    virtual void prepareToDraw() {}

    // Whether a camera saw it at the last render stage.
    bool isVisible() const { return visible_; }

    // List it with its engine's RenderRegistry while it is enabled.
    void onEnable() final;
    void onDisable() final;

private:
    friend class VisibilitySystem;

    std::vector<const Material*> ownCopies_;  // copies material() made, so they are not copied again
    bool visible_ = false;
    uint64_t seenStamp_ = 0;
};

}  // namespace engine
