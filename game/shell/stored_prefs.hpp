// Access to the platform's stored preferences for the accessor classes below;
// flush() is also for the code that ends a group of their writes.
// Without a store (some tests) reads give the defaults and writes are dropped.
#pragma once

#include <cstdint>
#include <string>

namespace game::stored {

int32_t getInt(const std::string& key, int32_t def);
void setInt(const std::string& key, int32_t value);
std::string getString(const std::string& key, const std::string& def);
void setString(const std::string& key, const std::string& value);
// Whether anything is stored under the key, and whether it is an int.
bool has(const std::string& key);
bool isInt(const std::string& key);
// The values written so far belong together (a purchase, a game's results):
// the store saves them now, as one, without the caller waiting for the disk.
void flush();

}  // namespace game::stored
