// Token buckets per key (a device token's hash, a client address) in this
// process's memory, for a store that one process serves: each key may make
// `burst` requests at once and then `perSecond` a second. Keys whose bucket
// is full again are forgotten, so memory follows the active clients.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // 0 when the request may go ahead (and is counted); otherwise the whole
    // seconds until it would be allowed, for Retry-After.
    [[nodiscard]] int take(const std::string& key, double burst, double perSecond, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
        double burst;
        double perSecond;
    };

    void forgetFullBuckets(Clock::time_point now);

    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};

}  // namespace server
