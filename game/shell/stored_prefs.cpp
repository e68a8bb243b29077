/*
 * Each call fetches the store again through services() and keeps no copy, so it uses whatever
 * store is set at that moment.
 */
#include "game/shell/stored_prefs.hpp"

#include "engine/core/debug.hpp"
#include "platform/preferences.hpp"
#include "game/shell/services.hpp"

namespace game::stored {

// Null without a store, so callers check the result; the error is logged once per access, not once
// per run.
static platform::Preferences* store() {
    auto* p = game::services().preferences;
    if (!p) engine::Debug::logError("no preference store: using defaults");
    return p;
}

int32_t getInt(const std::string& key, int32_t def) {
    auto* p = store();
    return p ? p->getInt(key, def) : def;
}

void setInt(const std::string& key, int32_t value) {
    if (auto* p = store()) p->setInt(key, value);
}

std::string getString(const std::string& key, const std::string& def) {
    auto* p = store();
    return p ? p->getString(key, def) : def;
}

void setString(const std::string& key, const std::string& value) {
    if (auto* p = store()) p->setString(key, value);
}

bool has(const std::string& key) {
    auto* p = store();
    // Tells a missing key from a stored 0, which getInt with default 0 cannot.
    return p && p->storedType(key) != platform::PreferenceType::None;
}

bool isInt(const std::string& key) {
    auto* p = store();
    return p && p->storedType(key) == platform::PreferenceType::Int;
}

void flush() {
    if (auto* p = store()) p->flush();
}

}  // namespace game::stored
