#pragma once
// Player settings (volume, sensitivity, unlocked items...) as typed key/value pairs.

#include <cstdint>
#include <string>

namespace platform {

// What a key holds. Other is a value this game never writes (a wider integer,
// a real, a blob put there by hand): it reads as the default through both getters.
enum class PreferenceType { None, Int, String, Other };

// A value stored with one type reads as the default through the other type's
// getter, so a renamed or repurposed key never yields a garbled setting.
class Preferences {
public:
    virtual ~Preferences();

    virtual int32_t getInt(const std::string& key, int32_t def) = 0;
    virtual void setInt(const std::string& key, int32_t v) = 0;
    virtual std::string getString(const std::string& key, const std::string& def) = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;
    virtual bool hasKey(const std::string& key) = 0;
    virtual PreferenceType storedType(const std::string& key) = 0;
    // The values set so far matter together (a purchase, a game's results):
    // a store that saves later saves them now, as one. Never waits for it.
    virtual void flush() = 0;
};

}  // namespace platform
