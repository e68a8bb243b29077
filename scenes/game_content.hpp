// The game's content: weapon records and flag pictures, loaded once at start,
// and the level files and their baked navmeshes, read each time a scene is
// built from one.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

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

    // From $GRISK_CONTENT_DIR, else the content folder next to the build.
    static std::filesystem::path directory();
    static const GameContent& get();
    // levels/<name>.json; read afresh, so a level edited between loads is picked up.
    static Level level(const std::string& name);
    // Hands navmesh/<name>.bin, baked by the build from levels/<name>.json, to
    // the navigation system for scene `s`, so its load needs no Recast. A
    // missing or damaged file only costs the build at load (one debug line).
    static void useBakedNavMesh(const engine::Scene& s, const std::string& name);
};

}  // namespace scenes
