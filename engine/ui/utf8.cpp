/*
 * Finds character borders from bytes alone: a byte of the form 10xxxxxx continues a character, any
 * other starts one.
 */
#include "engine/ui/utf8.hpp"

namespace engine {

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string_view utf8Prefix(std::string_view s, size_t codePoints) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // A stray continuation byte at the very start still counts as a character.
        if (i == 0 || !isContinuation(s[i])) {
            if (seen == codePoints) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

void utf8PopBack(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && isContinuation(s[i])) --i;
    s.erase(i);
}

}  // namespace engine
