// Token buckets per key (a device token's hash, a client address): each key
// may make `burst` requests at once and then `perSecond` a second. Keys whose
// bucket is full again are forgotten, so memory follows the active clients.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double burst, double perSecond) : burst_(burst), perSecond_(perSecond) {}

    // 0 when the request may go ahead (and is counted); otherwise the whole
    // seconds until it would be allowed, for Retry-After.
    [[nodiscard]] int take(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };

    void forgetFullBuckets(Clock::time_point now);

    const double burst_;
    const double perSecond_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};

}  // namespace server
