/*
 * Finds the content directory and loads from it: weapons and flags once for the whole run, levels
 * and navmeshes again on each call.
 */
#include "scenes/game_content.hpp"

#include <cstdlib>

#include "engine/audio/audio_system.hpp"
#include "engine/nav/navigation_system.hpp"

namespace scenes {

std::filesystem::path GameContent::directory() {
    // A variable set to an empty string counts as unset and leaves the built-in path in force.
    if (const char* dir = std::getenv("GRISK_CONTENT_DIR"); dir && *dir) return dir;
    return GRISK_CONTENT_DIR;
}

const GameContent& GameContent::get() {
    // Runs on the first call and is kept until exit, so later edits to these files or to the
    // variable do not reach weapons and flags.
    static const GameContent content = [] {
        GameContent c;
        c.weapons = game::WeaponCatalog::load(directory() / "weapons");
        c.flags = engine::loadSpritesFromFolder(directory() / "flags");
        return c;
    }();
    return content;
}

Level GameContent::level(const std::string& name) { return loadLevel(directory() / "levels" / (name + ".json")); }

void GameContent::useBakedNavMesh(const engine::Scene& s, const std::string& name) {
    auto* navigation = engine::NavigationSystem::get();
    if (!navigation) return;
    if (auto baked = engine::BakedNavMesh::read(directory() / "navmesh" / (name + ".bin")))
        navigation->useBakedNavMesh(s.buildIndex(), std::move(*baked));
}

void GameContent::useBakedSounds(engine::Engine& e) {
    engine::AudioSystem::install(e).synthClips().setBakedFolder(directory() / "sounds");
}

std::vector<game::WeaponRecord> GameContent::shopWeapons() const {
    // The position in this list is the shop index, so reordering it changes which weapon an index
    // means.
    return {weapons.get("pistol"), weapons.get("uzi"), weapons.get("xm"), weapons.get("ak"),
            weapons.get("machine_gun")};
}

}  // namespace scenes
