// The checks every update passes before it may touch the store: the body's
// shape and types, the nickname and country rules, and the rules that tie
// an update to the stored document (results only grow, a best wave needs the
// kills that reaching it takes, and neither grows faster than play can).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/document.hpp"

namespace server {

// An update body is small; anything larger is refused unread.
inline constexpr size_t kMaxBodyBytes = 4096;

// Parses and checks an update body: a JSON object with a non-empty subset of
// "nick", "country", "score", "maxWave". The nickname comes back normalised.
[[nodiscard]] std::variant<Patch, Refusal> parsePatch(std::string_view body);

// Checks a registration body, {"id": "<device id>"}, and returns the id.
[[nodiscard]] std::variant<std::string, Refusal> parseRegistration(std::string_view body);

// 1..128 bytes of [A-Za-z0-9-].
[[nodiscard]] bool isDeviceId(std::string_view id);

// A nickname as it will be stored (NFC), or the reason it is refused.
[[nodiscard]] std::variant<std::string, Refusal> normaliseNickname(std::string_view nick);

// The kills a player has at least when reaching wave `wave`: waves 1 to
// wave-1 hold 10, 12, 14, ... Grisks.
[[nodiscard]] int64_t killsToReach(int64_t wave);

// The fastest a device can honestly gain kills and waves. The defaults are
// worked out from the weapons and the Grisks in the README ("What the rules
// can stop"), with room to spare: an honest player never meets them.
// 0 turns a bound off. A device registers with its first update, so what it
// played before is allowed once, on top of the time since it registered.
struct PlayBounds {
    double killsPerSecond = 10;
    double secondsPerWave = 10;
    int32_t headStartKills = 600;
    int32_t headStartWaves = 10;
};

// When the device registered and when its last update was accepted, and the
// time of the update being checked: milliseconds since the Unix epoch.
struct Timeline {
    int64_t registeredMs = 0;
    std::optional<int64_t> lastUpdateMs;
    int64_t nowMs = 0;
};

// Whether `patch` may be applied to `stored`: neither result goes down, the
// best wave is one the resulting kill total can have reached, and the kill
// total and the best wave have not grown faster than `bounds` allow, since
// the registration nor since the last accepted update.
[[nodiscard]] std::optional<Refusal> checkAgainstStored(const Document& stored, const Patch& patch,
                                                        const Timeline& time, const PlayBounds& bounds);

// The stored document after the update.
[[nodiscard]] Document merged(const Document& stored, const Patch& patch);

}  // namespace server
