// What the service reads from an HTTP request, and how it finds the
// operation: pure functions over the request's text, with no store behind
// them, so they can be tested and fuzzed on their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/document.hpp"
#include "server/store.hpp"

namespace server {

struct Request {
    std::string method;
    std::string path;  // without the query
    std::optional<std::string> orderBy;
    std::optional<std::string> limit;
    std::optional<std::string> authorization;
    std::string body;
    std::string address;  // the client's, for the per-address limit
    bool bodyTooLarge = false;
};

struct Response {
    int status = 200;
    std::string body;
    int retryAfterSeconds = 0;  // sent as Retry-After when not 0
};

enum class Operation { Health, Register, Update, Ranking, Rank };

struct Route {
    Operation operation;
    std::string deviceId;  // for Update and Rank
};

// The operation a method and path name: 404 for an unknown path, 405 for a
// known path with another method, 400 for a malformed device id.
[[nodiscard]] std::variant<Route, Refusal> route(std::string_view method, std::string_view path);

// The token of "Bearer <64 hex digits>", or nothing for any other header.
[[nodiscard]] std::optional<std::string> bearerToken(const std::optional<std::string>& header);

struct RankingQuery {
    RankingField field;
    int limit;
};

// orderBy=score|maxWave and limit=1..100, both required.
[[nodiscard]] std::variant<RankingQuery, Refusal> parseRankingQuery(const std::optional<std::string>& orderBy,
                                                                    const std::optional<std::string>& limit);

// The path as it may be written to a log: a device id is personal data and
// names the document its token unlocks, so it is replaced by its public id.
[[nodiscard]] std::string loggablePath(std::string_view path);

// An IPv4 or IPv6 address as inet_ntop writes it (an IPv4 address mapped
// into IPv6 as plain IPv4), or empty when the text is neither.
[[nodiscard]] std::string normalAddress(std::string_view text);

// The address a request's limits count against. Behind a balancer the
// connection comes from the balancer, which appends the client's address to
// X-Forwarded-For; only the rightmost entry is the balancer's own word (a
// client may send any others), and only a peer named trusted is believed.
// `forwardedFor` holds every X-Forwarded-For header line, in order.
[[nodiscard]] std::string clientAddress(const std::string& peer, const std::vector<std::string>& forwardedFor,
                                        const std::vector<std::string>& trustedProxies);

// {"error": reason}
[[nodiscard]] Response refusalResponse(const Refusal& r);

}  // namespace server
