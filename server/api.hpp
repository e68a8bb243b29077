// The leaderboard service's operations over a store: registering devices,
// authorising and checking updates, serving the rankings, and the rate
// limits. Knows nothing of HTTP's transport; the HTTP server hands it
// parsed requests from many threads at once.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
    // New devices from one client address in one UTC day: enough for a
    // carrier NAT's new players, few enough that one address cannot fill
    // the store with ids.
    int registrationsPerAddressPerDay = 50;
    // A registration that sent no accepted update in this time is forgotten
    // (its device registers again when it next has something to send).
    int forgetUnusedAfterSeconds = 24 * 60 * 60;
    PlayBounds play;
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
    // opening the menu at once costs the database one query a second; each
    // limit's answer is written once per snapshot and then only copied.
    struct RankingSnapshot {
        std::chrono::steady_clock::time_point at;
        std::vector<RankedDocument> rows;
        std::array<std::string, 101> bodies;  // by limit
        std::array<std::once_flag, 101> rendered;
    };
    StoreResult<std::shared_ptr<RankingSnapshot>> cachedRanking(RankingField field);

    // An outage is logged when it starts and when it ends, with the count of
    // failed requests between, not once per request. Reads and writes are
    // told apart: a full disk fails the writes while the reads go on.
    enum StoreUse { Reads, Writes };
    Response storeFailure(StoreUse use, const StoreError& e);
    void storeWorks(StoreUse use);

    // The limits are the store's, so instances over one database share them.
    std::optional<Response> overAllowance(const std::string& key, const Allowance& allowance);

    Store& store_;
    Limits limits_;
    Allowance perToken_;
    Allowance perAddress_;
    std::mutex cacheMutex_;
    std::shared_ptr<RankingSnapshot> cache_[2];
    std::mutex healthMutex_;
    std::atomic<bool> storeFailing_[2] = {false, false};
    long failedRequests_[2] = {0, 0};
};

}  // namespace server
