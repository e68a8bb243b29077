/*
 * Buckets refill lazily from the time since their last use, so no timer runs; one mutex covers
 * both the lookup and the occasional sweep inside take.
 */
#include "server/rate_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace server {
namespace {

// How often the map is swept of keys that have gone quiet.
constexpr auto kSweepEvery = std::chrono::seconds(10);

}  // namespace

int RateLimiter::take(const std::string& key, double burst, double perSecond, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ > kSweepEvery) forgetFullBuckets(now);
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst, now, burst, perSecond});
    Bucket& b = it->second;
    b.burst = burst;
    b.perSecond = perSecond;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(burst, b.tokens + elapsed * perSecond);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    // With no tokens left and perSecond 0.5 the wait is ceil(1 / 0.5) = 2 seconds; perSecond must
    // be above zero.
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond)));
}

// Needs mutex_ held. Dropping a full bucket loses nothing, since take starts an unknown key at
// full burst.
void RateLimiter::forgetFullBuckets(Clock::time_point now) {
    lastSweep_ = now;
    std::erase_if(buckets_, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.at).count();
        return entry.second.tokens + elapsed * entry.second.perSecond >= entry.second.burst;
    });
}

}  // namespace server
