/*
 * Makes arbitrary text fit for one log line by decoding it a character at a time and choosing,
 * from the character's Unicode category, between copying its bytes and writing an escape. The loop
 * steps by the decoded length, or by one byte where decoding fails.
 */
#include "game/leaderboard/escaped_text.hpp"

#include <cstdio>

#include <utf8proc.h>

#include "base/utf8.hpp"

namespace game {

namespace {

std::string hex(const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

std::string escapedForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const base::Utf8Char c = base::decodeUtf8(text, i);
        const auto cp = static_cast<utf8proc_int32_t>(c.codePoint);
        const size_t len = c.length;
        if (len == 0) {
            out += hex("\\x%02X", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        const utf8proc_category_t category = utf8proc_category(cp);
        if (cp == '\\')
            out += "\\\\";
        else if (cp == '\n')
            out += "\\n";
        else if (cp == '\r')
            out += "\\r";
        else if (cp == '\t')
            out += "\\t";
        else if (category == UTF8PROC_CATEGORY_CC)
            out += cp < 0x80 ? hex("\\x%02X", static_cast<unsigned>(cp)) : hex("\\u{%04X}", static_cast<unsigned>(cp));
        else if (category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_ZL ||
                 category == UTF8PROC_CATEGORY_ZP)
            out += hex("\\u{%04X}", static_cast<unsigned>(cp));
        else
            out.append(text.substr(i, static_cast<size_t>(len)));
        i += static_cast<size_t>(len);
    }
    return out;
}

}  // namespace game
