/*
 * Holds settings in one map whose values are either an int32_t or a string, and the getters check
 * which is held before returning it.
 */
#pragma once
// Preferences that live only as long as the object: for tests and for runs
// that must not touch the player's saved settings.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "platform/preferences.hpp"

namespace platform {

class MemoryPreferences final : public Preferences {
public:
    int32_t getInt(const std::string& key, int32_t def) override {
        // find, not operator[], so that reading a missing key does not add it and make hasKey
        // true.
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        // get_if gives null when the key holds a string, so after setString("volume", "7"),
        // getInt("volume", 3) returns 3.
        const auto* v = std::get_if<int32_t>(&it->second);
        return v ? *v : def;
    }
    // Assigning replaces the held type too, so a key has one type at a time.
    void setInt(const std::string& key, int32_t v) override { values_[key] = v; }
    std::string getString(const std::string& key, const std::string& def) override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        const auto* v = std::get_if<std::string>(&it->second);
        return v ? *v : def;
    }
    void setString(const std::string& key, const std::string& v) override { values_[key] = v; }
    bool hasKey(const std::string& key) override { return values_.count(key) != 0; }
    PreferenceType storedType(const std::string& key) override {
        auto it = values_.find(key);
        if (it == values_.end()) return PreferenceType::None;
        return std::holds_alternative<int32_t>(it->second) ? PreferenceType::Int : PreferenceType::String;
    }

    void flush() override {}

private:
    std::map<std::string, std::variant<int32_t, std::string>> values_;
};

}  // namespace platform
