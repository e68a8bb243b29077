// The one UTF-8 decoder of the tree: every reader of text that may hold any
// bytes (the driver's printed lines, the font, typed text, nicknames, the
// server's checks) decodes it here, so they all agree on what is well formed.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// One character read at a position: its code point and how many bytes it
// took. A malformed sequence has length 0: a continuation byte where a
// character should start, a lead byte without all its continuation bytes,
// an overlong form, a surrogate, or a code point past U+10FFFF.
struct Utf8Char {
    char32_t codePoint = 0;
    size_t length = 0;
};

Utf8Char decodeUtf8(std::string_view s, size_t at);
// Whether the whole of s is well formed.
bool isValidUtf8(std::string_view s);

}  // namespace base
