/*
 * Turns a routed request into a JSON answer, with refusals and store errors passed along as
 * variant values. handle() charges the client address's allowance, then picks the operation;
 * update() charges the token's as well and, like rank(), goes through notOwner() before it acts.
 * ranking() answers from snapshots that request threads share under cacheMutex_. Store errors end
 * in storeFailure(), which answers 503 and, together with storeWorks(), keeps the outage counts
 * under healthMutex_.
 */
#include "server/api.hpp"

#include <nlohmann/json.hpp>

#include "base/log.hpp"
#include "server/tokens.hpp"
#include "server/validation.hpp"

namespace server {
namespace {

using Json = nlohmann::json;

constexpr auto kRankingCacheFor = std::chrono::seconds(1);
// RankingSnapshot's two arrays have 101 entries, indexed by limit from 0 to 100, so raising this
// means growing them too.
constexpr int kRankingRowsCached = 100;  // the largest limit a query may ask

// A field never written is left out of the object, not sent as null.
Json documentJson(const Document& d) {
    Json j = Json::object();
    if (d.nick) j["nick"] = *d.nick;
    if (d.country) j["country"] = *d.country;
    if (d.score) j["score"] = *d.score;
    if (d.maxWave) j["maxWave"] = *d.maxWave;
    return j;
}

Response jsonResponse(int status, const Json& j) {
    // Stored text was checked on the way in; replacing keeps a bad row from
    // turning a ranking into an exception.
    return Response{status, j.dump(-1, ' ', false, Json::error_handler_t::replace), 0};
}

// libpq ends its messages with a line break and may hold more inside.
std::string oneLine(std::string text) {
    // Inner breaks become spaces so that a failure stays one line in the log: "a\nb\n" ends as "a
    // b".
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Wall-clock time, because it is handed to the store as registration and update times and also
// gives the UTC day. The ranking cache measures age with the steady clock instead, which clock
// changes don't move.
int64_t millisSinceEpoch() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr int64_t kMillisPerDay = 24 * 60 * 60 * 1000;

Response tooMany(int retryAfter) { return Response{429, R"({"error":"rate limited"})", retryAfter}; }

}  // namespace

// The store is held by reference and must outlive this object.
Api::Api(Store& store, Limits limits)
    : store_(store),
      limits_(limits),
      perToken_{limits.tokenBurst, limits.tokenPerSecond},
      perAddress_{limits.addressBurst, limits.addressPerSecond} {}

// The store answers with the seconds to wait, where 0 means the request may go on. Taking from a
// bucket counts as a write for the outage log.
std::optional<Response> Api::overAllowance(const std::string& key, const Allowance& allowance) {
    const auto wait = store_.take(key, allowance);
    if (auto* e = std::get_if<StoreError>(&wait)) return storeFailure(Writes, *e);
    storeWorks(Writes);
    if (int seconds = std::get<int>(wait)) return tooMany(seconds);
    return std::nullopt;
}

Response Api::handle(const Request& request) {
    const auto routed = route(request.method, request.path);
    if (auto* r = std::get_if<Refusal>(&routed)) return refusalResponse(*r);
    const Route& to = std::get<Route>(routed);
    // Answered before the store is touched, so a health check spends no allowance and still
    // succeeds during a store outage.
    if (to.operation == Operation::Health) return Response{200, R"({"ok":true})", 0};
    // Hashed like the token: the shared buckets never hold a client's address.
    if (auto refused = overAllowance("address:" + sha256Hex(request.address), perAddress_)) return *refused;
    // Checked after the address has been charged, so oversize requests use up allowance like the
    // others.
    if (request.bodyTooLarge) return refusalResponse(Refusal{413, "body too large"});
    switch (to.operation) {
        case Operation::Register: return registerDevice(request);
        case Operation::Update: return update(request, to.deviceId);
        case Operation::Ranking: return ranking(request);
        case Operation::Rank: return rank(request, to.deviceId);
        case Operation::Health: break;
    }
    return refusalResponse(Refusal{404, "no such resource"});
}

Response Api::registerDevice(const Request& request) {
    auto id = parseRegistration(request.body);
    if (auto* r = std::get_if<Refusal>(&id)) return refusalResponse(*r);
    const std::string& deviceId = std::get<std::string>(id);
    const std::string token = newToken();
    const int64_t now = millisSinceEpoch();
    const NewDevice device{deviceId,
                           publicId(deviceId),
                           tokenHash(token),
                           sha256Hex(request.address),
                           now,
                           limits_.registrationsPerAddressPerDay,
                           now - int64_t{limits_.forgetUnusedAfterSeconds} * 1000};
    const auto registered = store_.registerDevice(device);
    if (auto* e = std::get_if<StoreError>(&registered)) return storeFailure(Writes, *e);
    storeWorks(Writes);
    switch (std::get<Registration>(registered)) {
        case Registration::Created: break;
        // The token of a registered id went to its device once; handing out
        // another would let anyone who knows the id take its document over.
        case Registration::AlreadyRegistered: return refusalResponse(Refusal{409, "already registered"});
        case Registration::TooManyFromAddress: {
            Response r = refusalResponse(Refusal{429, "too many registrations from this address today"});
            // Seconds until the next UTC midnight. The division rounds down, so one is added to
            // land past it: at 23:59:59.500 the 500 ms left give 0 + 1 = 1.
            r.retryAfterSeconds = static_cast<int>((kMillisPerDay - now % kMillisPerDay) / 1000 + 1);
            return r;
        }
    }
    // The only answer that carries the token itself; the store was given just its hash.
    return jsonResponse(201, Json{{"token", token}});
}

Response Api::update(const Request& request, const std::string& deviceId) {
    const auto token = bearerToken(request.authorization);
    if (!token) return refusalResponse(Refusal{401, "missing or malformed token"});
    const std::string hash = tokenHash(*token);
    // Charged before the owner is looked up and the body parsed, so unknown tokens and bad patches
    // cost allowance too.
    if (auto refused = overAllowance("token:" + hash, perToken_)) return *refused;

    if (auto refused = notOwner(hash, deviceId)) return *refused;

    auto patch = parsePatch(request.body);
    if (auto* r = std::get_if<Refusal>(&patch)) return refusalResponse(*r);
    auto updated = store_.update(deviceId, std::get<Patch>(patch), millisSinceEpoch(), limits_.play);
    if (auto* e = std::get_if<StoreError>(&updated)) return storeFailure(Writes, *e);
    // A refusal below still means that the store answered, so the outage ends here for both
    // outcomes.
    storeWorks(Writes);
    if (auto* r = std::get_if<Refusal>(&updated)) return refusalResponse(*r);
    return jsonResponse(200, Json{{"document", documentJson(std::get<Document>(updated))}});
}

// The parameter is already a hash and hides the function of the same name in this body.
std::optional<Response> Api::notOwner(const std::string& tokenHash, const std::string& deviceId) {
    const auto owner = store_.ownerOfToken(tokenHash);
    if (auto* e = std::get_if<StoreError>(&owner)) return storeFailure(Reads, *e);
    storeWorks(Reads);
    const TokenOwner& o = std::get<TokenOwner>(owner);
    if (!o.found) return refusalResponse(Refusal{401, "unknown token"});
    // A token is found by its hash, a lookup that tells nothing about the
    // secret; the owner's id is compared without an early exit all the same.
    if (!sameSecret(o.deviceId, deviceId)) return refusalResponse(Refusal{403, "token of another device"});
    return std::nullopt;
}

// A place tells how far the rest of the field is ahead, so only the device
// itself may ask for its own; reads cost no update allowance.
Response Api::rank(const Request& request, const std::string& deviceId) {
    const auto token = bearerToken(request.authorization);
    if (!token) return refusalResponse(Refusal{401, "missing or malformed token"});
    if (auto refused = notOwner(tokenHash(*token), deviceId)) return *refused;
    const auto places = store_.rank(deviceId);
    if (auto* e = std::get_if<StoreError>(&places)) return storeFailure(Reads, *e);
    const PlayerRank& p = std::get<PlayerRank>(places);
    if (!p.found) return refusalResponse(Refusal{404, "no such document"});
    // Both keys are sent even when a field has no place; that one is null.
    const auto place = [](const std::optional<int64_t>& v) { return v ? Json(*v) : Json(nullptr); };
    return jsonResponse(200, Json{{"score", place(p.score)}, {"maxWave", place(p.maxWave)}});
}

Response Api::ranking(const Request& request) {
    const auto query = parseRankingQuery(request.orderBy, request.limit);
    if (auto* r = std::get_if<Refusal>(&query)) return refusalResponse(*r);
    const RankingQuery& q = std::get<RankingQuery>(query);
    const auto cached = cachedRanking(q.field);
    if (auto* e = std::get_if<StoreError>(&cached)) return storeFailure(Reads, *e);
    // The shared pointer in cached keeps this snapshot alive until the answer is copied, even if
    // another thread replaces it in the cache meanwhile.
    RankingSnapshot& snapshot = *std::get<std::shared_ptr<RankingSnapshot>>(cached);
    const auto limit = static_cast<size_t>(q.limit);
    // The first request for a limit renders its body while others for the same limit wait; later
    // ones skip straight to the copy. Nothing writes that entry again, so it is read without a
    // lock.
    std::call_once(snapshot.rendered[limit], [&] {
        Json documents = Json::array();
        for (const auto& row : snapshot.rows) {
            // With 100 rows and limit 10 this stops after ten; with only three rows the loop ends
            // by itself at three.
            if (documents.size() == limit) break;
            Json d = documentJson(row.document);
            d["id"] = row.publicId;
            documents.push_back(std::move(d));
        }
        snapshot.bodies[limit] = jsonResponse(200, Json{{"documents", std::move(documents)}}).body;
    });
    return Response{200, snapshot.bodies[limit], 0};
}

StoreResult<std::shared_ptr<Api::RankingSnapshot>> Api::cachedRanking(RankingField field) {
    const auto now = std::chrono::steady_clock::now();
    // Only picks the slot; the pointer in it is read and replaced under cacheMutex_.
    std::shared_ptr<RankingSnapshot>& slot = cache_[field == RankingField::Score ? 0 : 1];
    {
        std::lock_guard lock(cacheMutex_);
        if (slot && now - slot->at < kRankingCacheFor) return slot;
    }
    // Asked without the lock, so a slow query does not hold up requests that the cache can answer.
    // On failure the old snapshot stays in its slot but is not served in place of the error.
    auto fresh = store_.ranking(field, kRankingRowsCached);
    if (auto* e = std::get_if<StoreError>(&fresh)) return *e;
    // Reached only after a real query; a cache hit says nothing about the store's health.
    storeWorks(Reads);
    auto snapshot = std::make_shared<RankingSnapshot>();
    // The time from before the query, so the time it took counts towards the snapshot's age.
    snapshot->at = now;
    snapshot->rows = std::get<std::vector<RankedDocument>>(std::move(fresh));
    std::lock_guard lock(cacheMutex_);
    slot = snapshot;
    return snapshot;
}

Response Api::storeFailure(StoreUse use, const StoreError& e) {
    {
        std::lock_guard lock(healthMutex_);
        // Only the first failure of an outage logs; the rest just raise the count that
        // storeWorks() reports.
        if (failedRequests_[use]++ == 0) {
            storeFailing_[use] = true;
            base::log(base::Level::Error, std::string("store: ") + (use == Reads ? "reads" : "writes") + " fail (" +
                                              oneLine(e.message) + "); requests get 503 until they work again");
        }
    }
    // The store's own message goes to the log only; the client gets a fixed text.
    return Response{503, R"({"error":"store unavailable"})", 0};
}

void Api::storeWorks(StoreUse use) {
    // Keeps the usual case, a working store, free of the mutex. A stale value here only delays the
    // recovery message to a later call.
    if (!storeFailing_[use].load(std::memory_order_relaxed)) return;
    std::lock_guard lock(healthMutex_);
    // Several threads may pass the flag check together; the first resets the count and the others
    // stop here, so recovery is logged once.
    if (failedRequests_[use] == 0) return;
    base::log(base::Level::Info, std::string("store: ") + (use == Reads ? "reads" : "writes") + " work again after " +
                                     std::to_string(failedRequests_[use]) + " failed requests");
    failedRequests_[use] = 0;
    storeFailing_[use] = false;
}

}  // namespace server
