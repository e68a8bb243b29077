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
    // Takes a shot, or a pellet of one, out of the game at the end of the
    // frame, as a destroy would: until then it stays in the world. A shot put
    // away waits for a later take. False, and nothing done, when the object
    // is not of a shot this pool made, or it is being destroyed.
    bool retire(engine::GameObject& object);
    // Puts away what was retired: switched off, the shots made idle. The
    // weapon calls it as the last thing of its frame.
    void putAwayRetired();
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

    Shot* shotOf(const engine::GameObject& root);

    std::vector<Shot> shots_;
    std::vector<engine::Handle<engine::GameObject>> retired_;
};

}  // namespace game
