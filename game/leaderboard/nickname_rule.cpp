/*
 * Judges a finished nickname against the length and character rules, and trims typed text to what
 * can pass the upper limit. Both paths decode UTF-8 step by step, share one test for forbidden
 * characters, and count code points after NFC, so the field and the check agree on what 16
 * characters are. Trimming leaves edge spaces and short names alone, so its result still has to go
 * through the check. A separate count in UTF-16 units ignores normalisation.
 */
#include "game/leaderboard/nickname_rule.hpp"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

#include "base/utf8.hpp"

namespace game {

namespace {

// Pasted text can be long; nothing past this many characters can survive the cut anyway
// (NFC at most merges a few code points into one).
constexpr size_t kTypedCharactersLooked = 256;

const utf8proc_uint8_t* bytes(std::string_view s) { return reinterpret_cast<const utf8proc_uint8_t*>(s.data()); }

// Control (Cc) and format (Cf) characters: the bidi overrides and isolates,
// zero-width joiners and marks, soft hyphens, byte order marks.
bool forbidden(utf8proc_int32_t cp) {
    const utf8proc_category_t c = utf8proc_category(cp);
    return c == UTF8PROC_CATEGORY_CC || c == UTF8PROC_CATEGORY_CF;
}

bool space(utf8proc_int32_t cp) { return utf8proc_category(cp) == UTF8PROC_CATEGORY_ZS; }

// The NFC form of valid UTF-8, or nothing when utf8proc refuses it.
bool nfc(std::string_view s, std::string& out) {
    utf8proc_uint8_t* mapped = nullptr;
    // The length is passed explicitly, so a zero byte does not end the text. utf8proc allocates
    // the result with malloc, hence the owner that releases it with free on every return.
    const utf8proc_ssize_t n = utf8proc_map(bytes(s), static_cast<utf8proc_ssize_t>(s.size()), &mapped,
                                            static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    if (n < 0 || !mapped) return false;
    out.assign(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
    return true;
}

// Needs valid UTF-8: a malformed byte decodes with length 0 and the loop would never advance.
size_t codePoints(std::string_view valid) {
    size_t n = 0;
    for (size_t i = 0; i < valid.size(); i += base::decodeUtf8(valid, i).length) ++n;
    return n;
}

}  // namespace

NicknameCheck checkNickname(std::string_view nickname) {
    NicknameCheck check;
    for (size_t i = 0; i < nickname.size();) {
        const base::Utf8Char d = base::decodeUtf8(nickname, i);
        if (d.length == 0) {
            check.fault = NicknameFault::InvalidUtf8;
            return check;
        }
        // Noted without returning, so a malformed byte further on still takes precedence, and the
        // normalized text and its count are filled in for a forbidden character too.
        if (forbidden(d.codePoint)) check.fault = NicknameFault::ForbiddenCharacter;
        i += d.length;
    }
    if (!nfc(nickname, check.normalized)) {
        check.fault = NicknameFault::InvalidUtf8;
        return check;
    }
    // Counting follows composition: "Zoe" plus a combining diaeresis is 4 code points as typed but
    // 3 as "Zoë", which is too short.
    check.characters = codePoints(check.normalized);
    if (check.fault != NicknameFault::None) return check;

    const std::string& n = check.normalized;
    if (!n.empty()) {
        // The last character may span several bytes (U+3000 takes three), so its start is found by
        // walking forward. Edge spaces are tested before length, so a lone space reports
        // EdgeSpace, while an empty nickname skips this and reports TooShort.
        size_t lastStart = 0;
        for (size_t i = 0; i < n.size(); i += base::decodeUtf8(n, i).length) lastStart = i;
        if (space(base::decodeUtf8(n, 0).codePoint) || space(base::decodeUtf8(n, lastStart).codePoint)) {
            check.fault = NicknameFault::EdgeSpace;
            return check;
        }
    }
    if (check.characters < kNicknameMinCharacters)
        check.fault = NicknameFault::TooShort;
    else if (check.characters > kNicknameMaxCharacters)
        check.fault = NicknameFault::TooLong;
    return check;
}

const char* nicknameFaultText(NicknameFault fault) {
    switch (fault) {
        case NicknameFault::None: return "valid";
        case NicknameFault::InvalidUtf8: return "not valid UTF-8";
        case NicknameFault::ForbiddenCharacter: return "holds a control, format or bidi character";
        case NicknameFault::EdgeSpace: return "starts or ends with a space";
        case NicknameFault::TooShort: return "shorter than 4 characters";
        case NicknameFault::TooLong: return "longer than 16 characters";
    }
    return "refused";
}

std::string typedNickname(std::string_view typed) {
    std::string clean;
    size_t kept = 0;
    // Only kept characters count towards the limit; dropped ones do not use it up.
    for (size_t i = 0; i < typed.size() && kept < kTypedCharactersLooked;) {
        const base::Utf8Char d = base::decodeUtf8(typed, i);
        if (d.length == 0) {
            ++i;  // a malformed byte: skip it and read on from the next
            continue;
        }
        if (!forbidden(d.codePoint)) {
            clean.append(typed.substr(i, d.length));
            ++kept;
        }
        i += d.length;
    }
    // The longest prefix, whole characters only, that the server still counts as at most 16.
    std::string normalized;
    // Marks the end of the last prefix that fitted. Each longer prefix is normalised afresh
    // because a new code point can merge with the one before: after 16 letters ending in "e", a
    // combining acute still gives 16 and is kept, while a 17th letter stops the loop. The text
    // returned keeps its typed form, not the NFC one.
    size_t end = 0;
    for (size_t i = 0; i < clean.size();) {
        const size_t next = i + base::decodeUtf8(clean, i).length;
        if (!nfc(std::string_view(clean).substr(0, next), normalized) ||
            codePoints(normalized) > kNicknameMaxCharacters)
            break;
        end = next;
        i = next;
    }
    clean.resize(end);
    return clean;
}

size_t utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        const base::Utf8Char d = base::decodeUtf8(s, i);
        if (d.length == 0) {
            ++units;
            ++i;
            continue;
        }
        // Code points above 0xFFFF need a surrogate pair, so "ab" plus one such emoji gives 4
        // units here but 3 characters in checkNickname.
        units += d.codePoint > 0xffff ? 2 : 1;
        i += d.length;
    }
    return units;
}

}  // namespace game
