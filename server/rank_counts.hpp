// A player's own place in a ranking without counting everyone above: the
// stores keep how many ranked documents fall in each bucket of a ranking's
// order (value descending, then registration order), at four widths, and a
// place is the sum of at most a few hundred bucket rows per width plus a
// count of at most 1024 index entries. Shared by both stores so the buckets
// mean the same in each.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "server/document.hpp"
#include "server/store.hpp"

namespace server {

// Where a ranked document stands: its value in the ranking and its
// registration number, which breaks ties.
struct RankKey {
    int32_t value;
    int64_t seq;
};

// Width 0 holds values in steps of 2^16, 1 in steps of 2^8, 2 each value,
// 3 each value's registrations in steps of kSeqStep.
inline constexpr int kRankLevels = 4;
inline constexpr int64_t kSeqStep = 1024;

inline int fieldNumber(RankingField f) { return f == RankingField::Score ? 0 : 1; }

inline int64_t bucketOf(int level, const RankKey& k) {
    switch (level) {
        case 0: return k.value >> 16;
        case 1: return k.value >> 8;
        case 2: return k.value;
        default: return (static_cast<int64_t>(k.value) << 32) | (k.seq / kSeqStep);
    }
}

// The same rows as the ranking queries' WHERE clauses: visible complete
// documents.
inline std::optional<RankKey> rankKey(const Document& d, bool hidden, int64_t seq, RankingField f) {
    if (hidden || !d.nick || !d.country || !d.score || !d.maxWave) return std::nullopt;
    return RankKey{f == RankingField::Score ? *d.score : *d.maxWave, seq};
}

struct CountChange {
    int field;
    int level;
    int64_t bucket;
    int delta;
    auto operator<=>(const CountChange&) const = default;
};

// The bucket counts a document's move from `before` to `after` changes in
// both rankings, in one fixed order: writers that take the bucket rows in
// the same order cannot deadlock on them.
inline std::vector<CountChange> countChanges(const Document& before, bool hiddenBefore, const Document& after,
                                             bool hiddenAfter, int64_t seq) {
    std::vector<CountChange> out;
    for (RankingField f : {RankingField::Score, RankingField::MaxWave}) {
        const auto from = rankKey(before, hiddenBefore, seq, f);
        const auto to = rankKey(after, hiddenAfter, seq, f);
        for (int level = 0; level < kRankLevels; ++level) {
            const auto a = from ? std::optional(bucketOf(level, *from)) : std::nullopt;
            const auto b = to ? std::optional(bucketOf(level, *to)) : std::nullopt;
            if (a == b) continue;
            if (a) out.push_back(CountChange{fieldNumber(f), level, *a, -1});
            if (b) out.push_back(CountChange{fieldNumber(f), level, *b, +1});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The bucket ranges that hold the documents ahead of `k`: level i's range is
// [from, to) of bucket numbers, and after them the documents of k's value
// registered in [tailFrom, k.seq) are counted one by one.
struct RankRanges {
    int64_t from[kRankLevels];
    int64_t to[kRankLevels];
    int64_t tailFrom;
};

inline RankRanges rankRanges(const RankKey& k) {
    RankRanges r{};
    // Higher buckets come first in the ranking, within the parent bucket.
    r.from[0] = bucketOf(0, k) + 1;
    r.to[0] = INT64_MAX;
    r.from[1] = bucketOf(1, k) + 1;
    r.to[1] = (bucketOf(0, k) + 1) << 8;
    r.from[2] = static_cast<int64_t>(k.value) + 1;
    r.to[2] = (bucketOf(1, k) + 1) << 8;
    // Within one value the earlier registrations come first.
    r.from[3] = static_cast<int64_t>(k.value) << 32;
    r.to[3] = bucketOf(3, k);
    r.tailFrom = (k.seq / kSeqStep) * kSeqStep;
    return r;
}

// A ranked document's places in both rankings; `placeOf(field, key)` gives
// one place (or the store's failure).
template <class PlaceOf>
StoreResult<PlayerRank> placesOf(const Document& d, bool hidden, int64_t seq, PlaceOf&& placeOf) {
    PlayerRank out{true, std::nullopt, std::nullopt};
    for (RankingField f : {RankingField::Score, RankingField::MaxWave}) {
        const auto key = rankKey(d, hidden, seq, f);
        if (!key) continue;
        StoreResult<int64_t> place = placeOf(f, *key);
        if (auto* e = std::get_if<StoreError>(&place)) return *e;
        (f == RankingField::Score ? out.score : out.maxWave) = std::get<int64_t>(place);
    }
    return out;
}

}  // namespace server
