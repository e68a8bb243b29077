// Where the service keeps its documents: one interface over SQLite (one
// machine) and PostgreSQL (several service instances over one database).
// The service holds no state of its own beyond a short ranking cache, so
// everything that must agree between instances lives behind this.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/document.hpp"
#include "server/validation.hpp"

namespace server {

// A store that could not do its work (connection lost, disk full): the
// request fails with a 5xx and nothing was changed.
struct StoreError {
    std::string message;
};

template <typename T>
using StoreResult = std::variant<T, StoreError>;

enum class RankingField { Score, MaxWave };

// One ranking row. The public id stands in for the device id, which must
// never leave the service: it names the document that a token unlocks.
struct RankedDocument {
    std::string publicId;
    Document document;
};

enum class Registration { Created, AlreadyRegistered, TooManyFromAddress };

// One registration and the rules it is held to.
struct NewDevice {
    std::string deviceId;
    std::string publicId;
    std::string tokenHash;
    std::string addressKey;  // a hash of the client's address, never the address
    int64_t nowMs = 0;
    int perAddressPerDay = 0;  // registrations from one address in one UTC day
    // Registrations older than this that never sent an accepted update are
    // forgotten, so ids that were only registered do not pile up.
    int64_t forgetUnusedBeforeMs = 0;
};

// A token bucket: `burst` requests at once, then `perSecond` a second.
struct Allowance {
    double burst;
    double perSecond;
};

// The document a token unlocks, found by the token's hash.
struct TokenOwner {
    bool found = false;
    std::string deviceId;
};

// A player's places, from 1, in the two rankings; empty where the document
// is not in that ranking.
struct PlayerRank {
    bool found = false;
    std::optional<int64_t> score;
    std::optional<int64_t> maxWave;
};

class Store {
public:
    virtual ~Store() = default;

    // Creates the empty document of a device with the hash of its token,
    // unless its address has used up the day's registrations. An id that
    // exists keeps its document and its token.
    [[nodiscard]] virtual StoreResult<Registration> registerDevice(const NewDevice& device) = 0;

    [[nodiscard]] virtual StoreResult<TokenOwner> ownerOfToken(const std::string& tokenHash) = 0;

    // Checks the patch against the stored document and its timeline and
    // applies it, in one transaction, noting `nowMs` as the last accepted
    // update. Returns the stored document after the update, a refusal (404
    // for a missing document, 400 when the stored values forbid it), or a
    // failure; on anything but success the document is unchanged.
    [[nodiscard]] virtual std::variant<Document, Refusal, StoreError> update(const std::string& deviceId,
                                                                             const Patch& patch, int64_t nowMs,
                                                                             const PlayBounds& bounds) = 0;

    // Visible complete documents (nick, country, score and maxWave all
    // present), highest `field` first, ties in registration order.
    [[nodiscard]] virtual StoreResult<std::vector<RankedDocument>> ranking(RankingField field, int limit) = 0;

    // The document's places in both rankings, as the rankings order them.
    [[nodiscard]] virtual StoreResult<PlayerRank> rank(const std::string& deviceId) = 0;

    // Takes a document out of the rankings, named by its device id or by its
    // public id (which is what a moderator sees); false when there is none.
    [[nodiscard]] virtual StoreResult<bool> hide(const std::string& id) = 0;

    // Counts one request against the bucket `key` for the whole service, so
    // a client gets the same allowance from one instance or from many: 0
    // when it may go ahead, else the whole seconds until it may (Retry-After).
    [[nodiscard]] virtual StoreResult<int> take(const std::string& key, const Allowance& allowance) = 0;
};

// Opens the store a --db value names: "postgresql://..." (or "postgres://")
// for PostgreSQL, anything else a SQLite file. Makes or migrates the schema.
// `connections` is how many requests may use the store at once.
[[nodiscard]] std::variant<std::unique_ptr<Store>, StoreError> openStore(const std::string& db, int connections);

}  // namespace server
