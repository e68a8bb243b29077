// What makes a nickname one the leaderboard server keeps: valid UTF-8, 4 to 16
// characters counted after NFC normalisation, no control, format or bidi
// characters, no space at either end. The profile form checks with it before
// it stores or sends a nickname, so a refused one shows the field's error
// colour instead of vanishing on the server.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

inline constexpr size_t kNicknameMinCharacters = 4;
inline constexpr size_t kNicknameMaxCharacters = 16;

enum class NicknameFault { None, InvalidUtf8, ForbiddenCharacter, EdgeSpace, TooShort, TooLong };

struct NicknameCheck {
    NicknameFault fault = NicknameFault::None;
    std::string normalized;  // the NFC form the server stores; empty unless the text is valid UTF-8
    size_t characters = 0;   // code points of `normalized`
    bool ok() const { return fault == NicknameFault::None; }
};

[[nodiscard]] NicknameCheck checkNickname(std::string_view nickname);
// Why a nickname is refused, for a debug line.
const char* nicknameFaultText(NicknameFault fault);

// What the nickname field keeps of what was typed or pasted: malformed bytes
// and control and format characters dropped, then cut at the longest prefix
// that still has at most kNicknameMaxCharacters after NFC.
std::string typedNickname(std::string_view typed);

// The length as the profile form's first check counts it: in UTF-16 units,
// so a character outside the basic plane (most emoji) counts twice. A
// malformed byte counts as one, as it would after decoding.
size_t utf16Length(std::string_view text);

}  // namespace game
