/*
 * Turns a folder of JSON files into weapon records keyed by file name without extension. load()
 * reads each file and hands its text to parse(), which checks it field by field; a file that fails
 * is logged and skipped, so one bad record does not stop the others. get() then looks records up
 * by that name.
 */
#include "game/shop/weapon_catalog.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/content.hpp"
#include "engine/core/debug.hpp"

namespace game {

using nlohmann::json;

namespace {

// Returns whether parsing may go on. An absent optional field counts as success and leaves out at
// its default, but one present with the wrong type, null included, fails like a required one.
template <class T>
bool read(const json& j, const char* key, T& out, std::string& error, bool required = true) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) error = std::string("missing field \"") + key + "\"";
        return !required;
    }
    try {
        out = it->get<T>();
    } catch (const json::exception&) {
        error = std::string("field \"") + key + "\" has the wrong type";
        return false;
    }
    return true;
}

}  // namespace

// Fills a local record and moves it to out only at the end, so a failed parse leaves the caller's
// record untouched.
bool WeaponCatalog::parse(const std::string& assetName, const std::string& text, WeaponInfo& out, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    WeaponInfo w;
    w.assetName = assetName;
    int32_t type = 0;
    // The chain stops at the first failure, so error names the first bad field in this order.
    const bool ok = read(j, "weaponName", w.weaponName, error) && read(j, "price", w.price, error) &&
                    read(j, "type", type, error) && read(j, "damage", w.damage, error) &&
                    read(j, "bulletsInHolder", w.bulletsInHolder, error) &&
                    read(j, "holdersCount", w.holdersCount, error) && read(j, "fireRate", w.fireRate, error) &&
                    read(j, "fireDistance", w.fireDistance, error) &&
                    read(j, "spreadIncreaseBy", w.spreadIncreaseBy, error) &&
                    read(j, "maxSpread", w.maxSpread, error) && read(j, "vibroForce", w.vibroForce, error) &&
                    read(j, "reloadSpeed", w.reloadSpeed, error) &&
                    read(j, "holdToFire", w.holdToFire, error, false) &&
                    read(j, "hasScope", w.hasScope, error, false) &&
                    read(j, "scopePower", w.scopePower, error, false);
    if (!ok) return false;
    // Checked before the cast, so a number such as -1 never becomes a WeaponType.
    if (type < 0 || type > static_cast<int32_t>(WeaponType::Other)) {
        error = "unknown weapon type " + std::to_string(type);
        return false;
    }
    w.type = static_cast<WeaponType>(type);
    out = std::move(w);
    return true;
}

WeaponCatalog WeaponCatalog::load(const std::string& folder) {
    WeaponCatalog c;
    for (const auto& file : engine::Content::list(folder, ".json")) {
        const auto read = engine::Content::read(file);
        if (!read) {
            engine::Debug::logError("weapon record " + file + ": " + read.problem);
            continue;
        }
        WeaponInfo w;
        std::string error;
        const std::string name = std::filesystem::path(file).stem().string();
        if (!parse(name, read.bytes, w, error)) {
            engine::Debug::logError("weapon record " + file + ": " + error);
            continue;
        }
        // Stored under the stem, so "ak.json" is found as "ak"; of two files with the same stem
        // the later one listed wins.
        c.records_[name] = std::make_shared<const WeaponInfo>(std::move(w));
    }
    if (c.records_.empty()) engine::Debug::logError("weapon records: none listed under " + folder);
    return c;
}

// Does not return null: an unknown name gives a fresh default record carrying that name. It is not
// added to records_, so every such lookup logs again.
WeaponRecord WeaponCatalog::get(const std::string& assetName) const {
    auto it = records_.find(assetName);
    if (it != records_.end()) return it->second;
    engine::Debug::logError("no weapon record \"" + assetName + "\"");
    auto blank = std::make_shared<WeaponInfo>();
    blank->assetName = assetName;
    return blank;
}

}  // namespace game
