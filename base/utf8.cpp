/*
 * Decodes UTF-8 one character at a time, with length 0 as the sign of failure; the whole-string
 * check steps by those lengths, so both apply the same rules.
 */
#include "base/utf8.hpp"

namespace base {

Utf8Char decodeUtf8(std::string_view s, size_t at) {
    if (at >= s.size()) return {};
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(at);
    if (b < 0x80) return {b, 1};
    size_t n = 0;
    char32_t cp = 0;
    // 0xc0 and 0xc1 only ever start overlong forms, 0xf5 and up only code points past U+10FFFF.
    if (b >= 0xc2 && b <= 0xdf) {
        n = 2, cp = b & 0x1f;
    } else if (b >= 0xe0 && b <= 0xef) {
        n = 3, cp = b & 0x0f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        n = 4, cp = b & 0x07;
    } else {
        return {};
    }
    // `at` is below the size here, so the subtraction cannot wrap.
    if (s.size() - at < n) return {};
    for (size_t k = 1; k < n; ++k) {
        if ((byte(at + k) & 0xc0) != 0x80) return {};
        // Six bits join per continuation byte: e2 82 ac starts as 2, becomes 0x82, then 0x20ac.
        cp = (cp << 6) | (byte(at + k) & 0x3f);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return {};
    return {cp, n};
}

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = decodeUtf8(s, i).length;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace base
