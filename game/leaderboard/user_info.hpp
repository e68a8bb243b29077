// One entry of the online leaderboard: who, from where, and their results.
#pragma once

#include <cstdint>
#include <string>

namespace game {

class UserInfo {
public:
    std::string nickname;
    std::string country;
    int32_t score = 0;  // total kills over all shooter games
    int32_t maxWave = 0;

    bool operator==(const UserInfo&) const = default;
};

}  // namespace game
