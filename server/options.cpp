#include "server/options.hpp"

#include <charconv>

#include "server/validation.hpp"

namespace server {

const char* const kUsage =
    "usage: grisk-server [--db FILE|postgresql://...] [--listen ADDR] [--port N] [--threads N]\n"
    "                    [--max-connections N] [--per-address-connections N] [--timeout SECONDS]\n"
    "                    [--token-burst N] [--token-rate PER_SECOND]\n"
    "                    [--address-burst N] [--address-rate PER_SECOND]\n"
    "                    [--request-deadline SECONDS] [--registrations-per-day N]\n"
    "                    [--forget-unused-after SECONDS] [--kills-per-second N] [--seconds-per-wave N]\n"
    "       grisk-server hide DEVICE_ID|PUBLIC_ID [--db ...]\n"
    "       grisk-server --help\n";

namespace {

template <typename T>
bool number(const std::string& text, T& out, T min, T max) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && at == end && out >= min && out <= max;
}

}  // namespace

std::variant<ServeCommand, HideCommand, HelpCommand, std::string> parseCommandLine(
    const std::vector<std::string>& args) {
    ServeCommand serve;
    std::optional<std::string> hideId;
    size_t i = 0;
    if (!args.empty() && args[0] == "hide") {
        if (args.size() < 2 || !isDeviceId(args[1])) return std::string("hide needs a device id or a public id");
        hideId = args[1];
        i = 2;
    }
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return HelpCommand{};
        if (i + 1 >= args.size()) return a + " needs a value (or is unknown)";
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "--db") {
            serve.db = v;
        } else if (hideId) {
            return "hide takes only --db, not " + a;
        } else if (a == "--listen") {
            serve.http.address = v;
        } else if (a == "--port") {
            ok = number(v, serve.http.port, 0, 65535);
        } else if (a == "--threads") {
            ok = number(v, serve.http.threads, 1, 256);
        } else if (a == "--max-connections") {
            ok = number(v, serve.http.maxConnections, 1, 100000);
        } else if (a == "--per-address-connections") {
            ok = number(v, serve.http.perAddressConnections, 0, 100000);
        } else if (a == "--timeout") {
            ok = number(v, serve.http.idleTimeoutSeconds, 1, 3600);
        } else if (a == "--token-burst") {
            ok = number(v, serve.limits.tokenBurst, 1.0, 1e9);
        } else if (a == "--token-rate") {
            ok = number(v, serve.limits.tokenPerSecond, 0.001, 1e9);
        } else if (a == "--address-burst") {
            ok = number(v, serve.limits.addressBurst, 1.0, 1e9);
        } else if (a == "--address-rate") {
            ok = number(v, serve.limits.addressPerSecond, 0.001, 1e9);
        } else if (a == "--request-deadline") {
            ok = number(v, serve.http.requestDeadlineSeconds, 1, 3600);
        } else if (a == "--registrations-per-day") {
            ok = number(v, serve.limits.registrationsPerAddressPerDay, 1, 1000000000);
        } else if (a == "--forget-unused-after") {
            ok = number(v, serve.limits.forgetUnusedAfterSeconds, 1, 365 * 24 * 3600);
        } else if (a == "--kills-per-second") {
            ok = number(v, serve.limits.play.killsPerSecond, 0.0, 1e12);
        } else if (a == "--seconds-per-wave") {
            ok = number(v, serve.limits.play.secondsPerWave, 0.0, 86400.0);
        } else {
            return "unknown option " + a;
        }
        if (!ok) return "bad value for " + a + ": " + v;
    }
    if (hideId) return HideCommand{serve.db, *hideId};
    return serve;
}

}  // namespace server
