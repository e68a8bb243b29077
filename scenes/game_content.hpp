// The game's content, loaded once at start: weapon records and flag pictures.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/ui/sprite.hpp"
#include "game/shop/weapon_catalog.hpp"

namespace scenes {

struct GameContent {
    game::WeaponCatalog weapons;
    std::vector<std::shared_ptr<const engine::Sprite>> flags;

    // The shop's five records, in shop order (index 0 to 4).
    std::vector<game::WeaponRecord> shopWeapons() const;

    // From $GRISK_CONTENT_DIR, else the content folder next to the build.
    static std::filesystem::path directory();
    static const GameContent& get();
};

}  // namespace scenes
