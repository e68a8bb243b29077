// The secrets that let a device update its own document, and the ids that
// stand for a device in public. Only a token's hash is ever stored.
#pragma once

#include <string>
#include <string_view>

namespace server {

// 32 random bytes from the kernel's generator (libsodium), as 64 hex digits.
[[nodiscard]] std::string newToken();

// SHA-256 of the text, as 64 hex digits.
[[nodiscard]] std::string sha256Hex(std::string_view text);

// What the store keeps of a token.
[[nodiscard]] inline std::string tokenHash(std::string_view token) { return sha256Hex(token); }

// A stable id for a device that does not reveal it: the first 16 hex digits
// of SHA-256 of the device id.
[[nodiscard]] inline std::string publicId(std::string_view deviceId) { return sha256Hex(deviceId).substr(0, 16); }

// 64 lower-case hex digits: the only shape a token has.
[[nodiscard]] bool isTokenShape(std::string_view token);

// Equality that takes the same time wherever the texts differ.
[[nodiscard]] bool sameSecret(std::string_view a, std::string_view b);

// Must run once before any of the above; false when libsodium cannot start.
[[nodiscard]] bool initTokens();

}  // namespace server
