/*
 * Loads the weapon table and flag pictures on first use and shares them afterwards, turns a
 * level's bare name into its file path, and points the navigation and audio systems at baked
 * files.
 */
#include "scenes/game_content.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/content.hpp"
#include "engine/nav/navigation_system.hpp"

namespace scenes {

std::filesystem::path GameContent::directory() { return engine::Content::root(); }

const GameContent& GameContent::get() {
    // The lambda runs on the first call only, and later or concurrent callers share its result, so
    // weapons or flags edited afterwards are not seen.
    static const GameContent content = [] {
        GameContent c;
        c.weapons = game::WeaponCatalog::load("weapons");
        c.flags = engine::loadSpritesFromFolder("flags");
        return c;
    }();
    return content;
}

Level GameContent::level(const std::string& name) { return loadLevel("levels/" + name + ".json"); }

void GameContent::useBakedNavMesh(const engine::Scene& s, const std::string& name) {
    auto* navigation = engine::NavigationSystem::get();
    if (!navigation) return;
    // Filed under the scene's build index, so `s` must already carry it.
    if (auto baked = engine::BakedNavMesh::read("navmesh/" + name + ".bin"))
        navigation->useBakedNavMesh(s.buildIndex(), std::move(*baked));
}

void GameContent::useBakedSounds(engine::Engine& e) {
    engine::AudioSystem::install(e).synthClips().setBakedFolder("sounds");
}

std::vector<game::WeaponRecord> GameContent::shopWeapons() const {
    return {weapons.get("pistol"), weapons.get("uzi"), weapons.get("xm"), weapons.get("ak"),
            weapons.get("machine_gun")};
}

}  // namespace scenes
