// Loads the weapon records from their data files (one JSON file a record,
// named by the asset name) and hands them out by asset name.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "game/shell/weapon_info.hpp"

namespace game {

class WeaponCatalog {
public:
    // Reads every *.json the content lists in `folder` ("weapons"). A bad file is reported and skipped.
    static WeaponCatalog load(const std::string& folder);
    // Parses one record; false (with `error` set) when a field is missing or of the wrong type.
    static bool parse(const std::string& assetName, const std::string& json, WeaponInfo& out, std::string& error);

    // The record with that asset name, or a blank record of that name (with an error line).
    WeaponRecord get(const std::string& assetName) const;
    size_t size() const { return records_.size(); }

private:
    std::map<std::string, WeaponRecord> records_;
};

}  // namespace game
