// The leaderboard service's operations over a store: registering devices,
// authorising and checking updates, serving the rankings, and the rate
// limits. Knows nothing of HTTP's transport; the HTTP server hands it
// parsed requests from many threads at once.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "server/request.hpp"
#include "server/store.hpp"

namespace server {

struct Limits {
    // Per device token, on updates: a game sends one at each death and each
    // profile save, so a handful at once is already generous.
    double tokenBurst = 10;
    double tokenPerSecond = 1;
    // Per client address, on every request. Players behind one carrier NAT
    // share an address, so this is far above what one device sends.
    double addressBurst = 600;
    double addressPerSecond = 100;
};

class Api {
public:
    Api(Store& store, Limits limits);

    [[nodiscard]] Response handle(const Request& request);

private:
    Response registerDevice(const Request& request);
    Response update(const Request& request, const std::string& deviceId);
    Response ranking(const Request& request);
    Response rank(const Request& request, const std::string& deviceId);

    // Nothing when the request carries the device's own token; else the refusal.
    std::optional<Response> notOwner(const std::string& tokenHash, const std::string& deviceId);

    // The top rows of one ranking, kept for at most a second so a crowd
    // opening the menu at once costs the database one query a second.
    struct CachedRanking {
        std::chrono::steady_clock::time_point at{};
        bool valid = false;
        std::vector<RankedDocument> rows;
    };
    StoreResult<std::vector<RankedDocument>> cachedRanking(RankingField field);

    // The limits are the store's, so instances over one database share them.
    std::optional<Response> overAllowance(const std::string& key, const Allowance& allowance);

    Store& store_;
    Allowance perToken_;
    Allowance perAddress_;
    std::mutex cacheMutex_;
    CachedRanking cache_[2];
};

}  // namespace server
