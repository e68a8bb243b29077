/*
 * Passes an agent's calls on to the installed NavigationSystem, which does the work and writes the
 * results back into the agent's private fields. The system is looked up afresh on each call and
 * may be absent: setDestination and warp then log and return false, while the queries answer as
 * for an idle agent.
 */
#include "engine/nav/nav_mesh_agent.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/nav/navigation_system.hpp"

namespace engine {

namespace {
NavigationSystem* navigationFor(const NavMeshAgent& a, const char* what) {
    NavigationSystem* nav = NavigationSystem::get();
    if (!nav) Debug::logError("navmesh agent " + a.gameObject().path() + ": cannot " + what + ": no NavigationSystem is installed");
    return nav;
}
}  // namespace

bool NavMeshAgent::setDestination(const Vec3& target) {
    NavigationSystem* nav = navigationFor(*this, "take a destination");
    return nav && nav->setDestination(*this, target);
}

void NavMeshAgent::resetPath() {
    // Stays silent with no system: there is no path to forget.
    if (NavigationSystem* nav = NavigationSystem::get()) nav->resetPath(*this);
}

bool NavMeshAgent::hasPath() const {
    NavigationSystem* nav = NavigationSystem::get();
    return nav && nav->hasPath(*this);
}

bool NavMeshAgent::pathPending() const {
    NavigationSystem* nav = NavigationSystem::get();
    return nav && nav->pathPending(*this);
}

float NavMeshAgent::remainingDistance() const {
    NavigationSystem* nav = NavigationSystem::get();
    return nav ? nav->remainingDistance(*this) : 0.0f;
}

Vec3 NavMeshAgent::velocity() const {
    NavigationSystem* nav = NavigationSystem::get();
    return nav ? nav->velocity(*this) : Vec3(0, 0, 0);
}

bool NavMeshAgent::warp(const Vec3& position) {
    NavigationSystem* nav = navigationFor(*this, "warp");
    return nav && nav->warp(*this, position);
}

// Without a system the agent stays unattached; NavigationSystem::install attaches the enabled
// agents it finds in the scene.
void NavMeshAgent::onEnable() {
    if (NavigationSystem* nav = NavigationSystem::get()) nav->attach(*this);
}

void NavMeshAgent::onDisable() {
    if (NavigationSystem* nav = NavigationSystem::get()) nav->detach(*this);
}

// Harmless after onDisable: detach returns at once for an agent that is no longer attached.
void NavMeshAgent::onDestroy() {
    if (NavigationSystem* nav = NavigationSystem::get()) nav->detach(*this);
}

}  // namespace engine
