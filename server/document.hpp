// One leaderboard document as the service stores it, and the fields a
// device may send to change it. A field that was never written is empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct Document {
    std::optional<std::string> nick;
    std::optional<std::string> country;
    std::optional<int32_t> score;
    std::optional<int32_t> maxWave;
};

// The fields an update sets; the others keep their stored values.
using Patch = Document;

// A refusal of a request: the HTTP status and a short reason for the caller.
struct Refusal {
    int status = 400;
    std::string reason;
};

}  // namespace server
