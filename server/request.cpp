/*
 * Turns request text into checked values, or into a Refusal that refusalResponse writes as a JSON
 * error. Routing, the bearer token and the ranking query are parsed separately and share no state.
 * The address helpers reduce different spellings of one client to a single text, and loggablePath
 * works on paths that route may have refused.
 */
#include "server/request.hpp"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "server/tokens.hpp"
#include "server/validation.hpp"

namespace server {
namespace {

constexpr std::string_view kUsersPrefix = "/v1/users/";
constexpr std::string_view kRankSuffix = "/rank";
constexpr int kMaxRankingLimit = 100;

}  // namespace

std::variant<Route, Refusal> route(std::string_view method, std::string_view path) {
    // Called once the path has matched, so a wrong method on a known path gives 405 and not 404.
    const auto only = [&](std::string_view allowed, Route r) -> std::variant<Route, Refusal> {
        if (method != allowed) return Refusal{405, "method not allowed"};
        return r;
    };
    if (path == "/v1/health") return only("GET", Route{Operation::Health, {}});
    if (path == "/v1/devices") return only("POST", Route{Operation::Register, {}});
    if (path == "/v1/users") return only("GET", Route{Operation::Ranking, {}});
    if (path.starts_with(kUsersPrefix)) {
        std::string_view id = path.substr(kUsersPrefix.size());
        const bool rank = id.ends_with(kRankSuffix);
        if (rank) id.remove_suffix(kRankSuffix.size());
        // The id is checked before the method, so a malformed id gives 400 whatever the method.
        if (!isDeviceId(id)) return Refusal{400, "malformed device id"};
        if (rank) return only("GET", Route{Operation::Rank, std::string(id)});
        return only("PATCH", Route{Operation::Update, std::string(id)});
    }
    return Refusal{404, "no such resource"};
}

std::optional<std::string> bearerToken(const std::optional<std::string>& header) {
    constexpr std::string_view kScheme = "Bearer ";
    // The match is exact: "bearer" in lower case is refused, and a second space would stay in the
    // token for the shape check.
    if (!header || !header->starts_with(kScheme)) return std::nullopt;
    std::string token = header->substr(kScheme.size());
    if (!isTokenShape(token)) return std::nullopt;
    return token;
}

std::variant<RankingQuery, Refusal> parseRankingQuery(const std::optional<std::string>& orderBy,
                                                      const std::optional<std::string>& limit) {
    RankingQuery q{};
    // An empty optional equals no string, so a missing orderBy falls through to the refusal.
    if (orderBy == "score") {
        q.field = RankingField::Score;
    } else if (orderBy == "maxWave") {
        q.field = RankingField::MaxWave;
    } else {
        return Refusal{400, "orderBy must be score or maxWave"};
    }
    if (!limit) return Refusal{400, "limit must be 1 to 100"};
    const char* end = limit->data() + limit->size();
    auto [at, ec] = std::from_chars(limit->data(), end, q.limit);
    // from_chars stops at the first non-digit, so "10x" parses as 10 and only at != end refuses
    // it; ec catches empty text and numbers too large for int.
    if (ec != std::errc{} || at != end || q.limit < 1 || q.limit > kMaxRankingLimit) {
        return Refusal{400, "limit must be 1 to 100"};
    }
    return q;
}

std::string loggablePath(std::string_view path) {
    // Anything a client sends may hold line breaks or escapes meant for a
    // terminal; the log keeps one printable line per request.
    constexpr size_t kMaxLoggedBytes = 200;
    if (path.starts_with(kUsersPrefix)) {
        std::string_view id = path.substr(kUsersPrefix.size());
        const bool rank = id.ends_with(kRankSuffix);
        if (rank) id.remove_suffix(kRankSuffix.size());
        return std::string(kUsersPrefix) + "~" + publicId(id) + (rank ? std::string(kRankSuffix) : "");
    }
    std::string out;
    // Bytes outside ASCII fail this test whether char is signed or not, and a space becomes '?'
    // too, so the path stays one word in the log line.
    for (char c : path.substr(0, kMaxLoggedBytes)) out += (c >= 0x21 && c <= 0x7e) ? c : '?';
    return out;
}

std::string normalAddress(std::string_view text) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string t(text);
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, t.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6{};
    if (inet_pton(AF_INET6, t.c_str(), &v6) != 1) return "";
    // A mapped address carries its IPv4 form in bytes 12 to 15, already in network order, so they
    // are copied without swapping.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string clientAddress(const std::string& peer, const std::vector<std::string>& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    // The peer is compared as text, so trustedProxies must spell addresses the way the peer is
    // spelled.
    if (forwardedFor.empty() || std::ranges::find(trustedProxies, peer) == trustedProxies.end()) return peer;
    const std::string& last = forwardedFor.back();
    const size_t comma = last.rfind(',');
    // From "a, b" this takes " b", which the loops below trim to "b"; without a comma the whole
    // line is the entry.
    std::string_view entry = std::string_view(last).substr(comma == std::string::npos ? 0 : comma + 1);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    // A balancer that wrote something else is misconfigured; its own address
    // then stands for all its clients, which limits them together, never apart.
    const std::string address = normalAddress(entry);
    return address.empty() ? peer : address;
}

Response refusalResponse(const Refusal& r) {
    // dump() escapes quotes in the reason, and the final 0 means no Retry-After.
    return Response{r.status, nlohmann::json{{"error", r.reason}}.dump(), 0};
}

}  // namespace server
