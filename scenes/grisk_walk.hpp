// How a Grisk walks the navmesh, read from a level's settings (griskSpeed,
// griskAcceleration, griskAngularSpeed, griskStoppingDistance, griskRadius)
// over a scene's own fallbacks, and handed to its navigation agent.
#pragma once

#include "engine/nav/nav_mesh_agent.hpp"
#include "scenes/level_file.hpp"

namespace scenes {

struct GriskWalk {
    float speed, acceleration, angularSpeed, stoppingDistance, radius;

    static GriskWalk from(const LevelSettings& settings, const GriskWalk& fallback) {
        return {settings.number("griskSpeed", fallback.speed, 0),
                settings.number("griskAcceleration", fallback.acceleration, 0),
                settings.number("griskAngularSpeed", fallback.angularSpeed, 0),
                settings.number("griskStoppingDistance", fallback.stoppingDistance, 0),
                settings.number("griskRadius", fallback.radius, 0.05f)};
    }

    void applyTo(engine::NavMeshAgent& agent) const {
        agent.speed = speed;
        agent.acceleration = acceleration;
        agent.angularSpeed = angularSpeed;
        agent.stoppingDistance = stoppingDistance;
        agent.radius = radius;
    }
};

}  // namespace scenes
