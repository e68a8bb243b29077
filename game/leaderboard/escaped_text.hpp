// Text from other players (nicknames, countries read from the leaderboard) as
// it goes into a debug line: printable characters stay as they are, anything
// that could break the line, forge another one or reorder what a reader sees
// (control, format and bidi characters, malformed bytes, the backslash
// itself) is written as an escape.
#pragma once

#include <string>
#include <string_view>

namespace game {

// "\\" for a backslash, \n \r \t, \xHH for another control byte or a malformed
// byte, \u{HHHH} for a format or bidi character. Plain text comes back unchanged.
std::string escapedForLog(std::string_view text);

}  // namespace game
