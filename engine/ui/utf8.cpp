#include "engine/ui/utf8.hpp"

#include "base/utf8.hpp"

namespace engine {

namespace {
// The bytes of the character at s[i]: a malformed byte is one character.
size_t characterLength(std::string_view s, size_t i) {
    const size_t n = base::decodeUtf8(s, i).length;
    return n ? n : 1;
}
}  // namespace

std::string_view utf8Prefix(std::string_view s, size_t codePoints) {
    size_t i = 0;
    for (size_t seen = 0; seen < codePoints && i < s.size(); ++seen) i += characterLength(s, i);
    return s.substr(0, i);
}

void utf8PopBack(std::string& s) {
    size_t last = 0;
    for (size_t i = 0; i < s.size(); i += characterLength(s, i)) last = i;
    if (!s.empty()) s.erase(last);
}

}  // namespace engine
