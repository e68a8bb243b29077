// The game's content: weapon records and flag pictures, loaded once at start,
// the level files and their baked navmeshes, read each time a scene is built
// from one, and the baked sounds, read the first time a sound is asked for.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/sprite.hpp"
#include "game/shop/weapon_catalog.hpp"
#include "scenes/level_file.hpp"

namespace scenes {

struct GameContent {
    game::WeaponCatalog weapons;
    std::vector<std::shared_ptr<const engine::Sprite>> flags;

    // The shop's five records, in shop order (index 0 to 4).
    std::vector<game::WeaponRecord> shopWeapons() const;

    // The content root (engine::Content::root), for the few that need a folder.
    static std::filesystem::path directory();
    static const GameContent& get();
    // levels/<name>.json; read afresh, so a level edited between loads is picked up.
    static Level level(const std::string& name);
    // Hands navmesh/<name>.bin, baked by the build from levels/<name>.json, to
    // the navigation system for scene `s`, so its load needs no Recast. A
    // missing or damaged file only costs the build at load (one debug line).
    static void useBakedNavMesh(const engine::Scene& s, const std::string& name);
    // Points the engine's synthesized clips at sounds/, where the build bakes
    // those slow to make; the rest (and any missing) are made by code.
    static void useBakedSounds(engine::Engine& e);
};

}  // namespace scenes
