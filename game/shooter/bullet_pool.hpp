// The shots a weapon has fired and got back. A bullet that dies is switched
// off and kept here instead of destroyed, and a later shot takes it again, so
// a long fight builds no objects, bodies or routines per shot.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

namespace game {

class BulletPool {
public:
    // A shot at this pose, as `make` builds it: one kept from before, laid out
    // and reset as a new one, or a new one when none is idle.
    engine::GameObject& take(const engine::Template& make, const engine::Vec3& position, const engine::Quat& rotation);
    // Switches the shot off and keeps it for a later take; false, and the
    // shot left as it is, when this pool did not make it or it is being
    // destroyed. A shot already back stays back.
    bool giveBack(engine::GameObject& shot);
    // Shots kept and waiting to be fired again.
    size_t idleCount() const;

private:
    // How the template left one object below the shot's root: what a reused
    // shot goes back to before it flies again.
    struct Part {
        engine::Handle<engine::GameObject> object;
        engine::Vec3 localPosition;
        engine::Quat localRotation;
        engine::Vec3 localScale;
        bool activeSelf;
    };
    struct Shot {
        engine::Handle<engine::GameObject> root;
        std::vector<Part> parts;
        bool idle = false;
    };

    void reset(Shot& shot, const engine::Vec3& position, const engine::Quat& rotation);

    std::vector<Shot> shots_;
};

}  // namespace game
