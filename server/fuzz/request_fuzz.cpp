// libFuzzer target for what the service reads from a client before any
// store sees it: routing, the bearer header, the ranking query and the
// update and registration bodies with their validation. Besides not
// crashing, whatever is accepted must be something the store can keep.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/request.hpp"
#include "server/tokens.hpp"
#include "server/validation.hpp"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// Splits the input at the first few NUL bytes into the request's parts.
std::string_view next(std::string_view& rest) {
    const size_t at = rest.find('\0');
    const std::string_view part = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
    return part;
}

void checkAccepted(const server::Patch& p) {
    require(p.nick || p.country || p.score || p.maxWave);
    if (p.nick) {
        // A stored nick is already normal: checking it again changes nothing.
        const auto again = server::normaliseNickname(*p.nick);
        require(std::holds_alternative<std::string>(again) && std::get<std::string>(again) == *p.nick);
    }
    if (p.score) require(*p.score >= 0);
    if (p.maxWave) require(*p.maxWave >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    require(server::initTokens());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view method = next(rest);
    const std::string_view path = next(rest);
    const std::string_view header = next(rest);
    const std::string_view query = next(rest);
    const std::string_view body = rest;

    const auto routed = server::route(method, path);
    if (auto* r = std::get_if<server::Route>(&routed)) {
        if (r->operation == server::Operation::Update) require(server::isDeviceId(r->deviceId));
    } else {
        require(std::get<server::Refusal>(routed).status >= 400 && std::get<server::Refusal>(routed).status < 500);
    }
    const std::string logged = server::loggablePath(path);
    for (char c : logged) require(c > ' ' && c < 0x7f);

    if (auto token = server::bearerToken(std::string(header))) require(server::isTokenShape(*token));
    const size_t amp = query.find('&');
    (void)server::parseRankingQuery(std::string(query.substr(0, amp)),
                                    amp == std::string_view::npos ? std::nullopt
                                                                  : std::optional<std::string>(query.substr(amp + 1)));

    const auto patch = server::parsePatch(body);
    if (auto* p = std::get_if<server::Patch>(&patch)) {
        checkAccepted(*p);
        // Against a stored document made of the same input: a refusal is a
        // 400, an acceptance never lowers a result.
        const server::Document stored{std::nullopt, std::nullopt, p->maxWave, p->score};
        if (auto refusal = server::checkAgainstStored(stored, *p)) {
            require(refusal->status == 400);
        } else {
            const auto after = server::merged(stored, *p);
            if (stored.score) require(*after.score >= *stored.score);
            if (p->maxWave) require(server::killsToReach(*after.maxWave) <= after.score.value_or(0));
        }
    } else {
        const int status = std::get<server::Refusal>(patch).status;
        require(status == 400 || status == 413);
    }
    const auto id = server::parseRegistration(body);
    if (auto* d = std::get_if<std::string>(&id)) require(server::isDeviceId(*d));
    return 0;
}
