// libFuzzer target for what the service reads from a client before any
// store sees it: routing (the own-place path too), the bearer header, the
// forwarded client address, the ranking query and the update and
// registration bodies with their validation, and the rules that
// bound an update by the time passed. Besides not crashing, whatever is
// accepted must be something the store can keep and play can reach.
#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// An accepted nickname shows at least four characters that are neither
// spaces nor marks, no blank filler, and no pile of marks on one letter.
void checkVisible(const std::string& nick) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(nick.data());
    const auto n = static_cast<utf8proc_ssize_t>(nick.size());
    int visible = 0;
    int marks = 0;
    for (utf8proc_ssize_t at = 0; at < n;) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t step = utf8proc_iterate(bytes + at, n - at, &c);
        require(step > 0);
        at += step;
        require(c != 0x3164 && c != 0x2800 && c != 0x115F && c != 0x1160 && c != 0xFFA0);
        const auto k = utf8proc_category(c);
        if (k == UTF8PROC_CATEGORY_MN || k == UTF8PROC_CATEGORY_MC || k == UTF8PROC_CATEGORY_ME) {
            require(++marks <= 3);
            continue;
        }
        marks = 0;
        if (k != UTF8PROC_CATEGORY_ZS) ++visible;
    }
    require(visible >= 4);
}

void checkAccepted(const server::Patch& p) {
    require(p.nick || p.country || p.score || p.maxWave);
    if (p.nick) {
        // A stored nick is already normal: checking it again changes nothing.
        const auto again = server::normaliseNickname(*p.nick);
        require(std::holds_alternative<std::string>(again) && std::get<std::string>(again) == *p.nick);
        checkVisible(*p.nick);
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
        if (r->operation == server::Operation::Update || r->operation == server::Operation::Rank) {
            require(server::isDeviceId(r->deviceId));
            require((r->operation == server::Operation::Rank) == (method == "GET"));
        }
    } else {
        require(std::get<server::Refusal>(routed).status >= 400 && std::get<server::Refusal>(routed).status < 500);
    }
    const std::string logged = server::loggablePath(path);
    for (char c : logged) require(c > ' ' && c < 0x7f);

    if (auto token = server::bearerToken(std::string(header))) require(server::isTokenShape(*token));
    // The header as a balancer's X-Forwarded-For: a trusted peer's word gives
    // an address in its normal form or the peer itself, an untrusted one never counts.
    const std::string peer = "10.0.0.2";
    const std::string client = server::clientAddress(peer, {std::string(header)}, {peer});
    require(client == peer || server::normalAddress(client) == client);
    require(server::clientAddress(peer, {std::string(header)}, {}) == peer);
    const size_t amp = query.find('&');
    (void)server::parseRankingQuery(std::string(query.substr(0, amp)),
                                    amp == std::string_view::npos ? std::nullopt
                                                                  : std::optional<std::string>(query.substr(amp + 1)));

    // The header's bytes, read as numbers, also give the document's timeline.
    int32_t t[3] = {};
    if (!header.empty()) std::memcpy(t, header.data(), std::min(sizeof t, header.size()));
    const int64_t now = 1'800'000'000'000;
    const server::Timeline timeline{now - int64_t{t[0]} * 100,
                                    t[1] % 3 == 0 ? std::nullopt : std::optional<int64_t>(now - int64_t{t[1]} * 10),
                                    now};
    const server::PlayBounds bounds{(t[2] & 1) ? 10.0 : 0.0, (t[2] & 2) ? 10.0 : 0.0, (t[2] >> 2) & 1023, (t[2] >> 12) & 63};

    const auto patch = server::parsePatch(body);
    if (auto* p = std::get_if<server::Patch>(&patch)) {
        checkAccepted(*p);
        // Against a stored document made of the same input: a refusal is a
        // 400, an acceptance never lowers a result nor outruns play.
        const server::Document stored{std::nullopt, std::nullopt, p->maxWave, p->score};
        if (auto refusal = server::checkAgainstStored(stored, *p, timeline, bounds)) {
            require(refusal->status == 400);
        } else {
            const auto after = server::merged(stored, *p);
            if (stored.score) require(*after.score >= *stored.score);
            if (p->maxWave) require(server::killsToReach(*after.maxWave) <= after.score.value_or(0));
            const auto seconds = [&](int64_t ms) { return static_cast<double>(std::max<int64_t>(0, now - ms)) / 1000; };
            if (p->score && bounds.killsPerSecond > 0) {
                require(*after.score <= bounds.headStartKills + bounds.killsPerSecond * seconds(timeline.registeredMs));
                if (timeline.lastUpdateMs) {
                    require(*after.score - stored.score.value_or(0) <=
                            bounds.killsPerSecond * seconds(*timeline.lastUpdateMs));
                }
            }
            if (p->maxWave && bounds.secondsPerWave > 0) {
                require((*after.maxWave - 1 - bounds.headStartWaves) * bounds.secondsPerWave <=
                        seconds(timeline.registeredMs));
            }
        }
    } else {
        const int status = std::get<server::Refusal>(patch).status;
        require(status == 400 || status == 413);
    }
    const auto id = server::parseRegistration(body);
    if (auto* d = std::get_if<std::string>(&id)) require(server::isDeviceId(*d));
    return 0;
}
