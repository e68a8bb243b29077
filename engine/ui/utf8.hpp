// Cutting UTF-8 text typed by the player by characters (code points), so a
// limit never splits a multibyte character. Malformed bytes count as one
// character each instead of failing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The first `codePoints` characters of s (all of s when it is shorter).
std::string_view utf8Prefix(std::string_view s, size_t codePoints);
// Removes the last character; nothing happens to an empty string.
void utf8PopBack(std::string& s);

}  // namespace engine
