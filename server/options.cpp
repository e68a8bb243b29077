/*
 * Turns the argument list into one command or into a sentence saying what was wrong with it. One
 * table of options drives both directions: parseCommandLine looks a flag up and lets its row check
 * and store the value, and help prints the same rows with defaults read from an untouched
 * ServeCommand. Options are stored in a ServeCommand whatever the command is; hide and backup then
 * take only its database name. Errors travel as text, where an empty string means success, and
 * parsing stops at the first one.
 */
#include "server/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "server/request.hpp"
#include "server/validation.hpp"

namespace server {
namespace {

// Shortens floating-point values with %g, which keeps six significant digits and drops trailing
// zeros: 0.001 prints as 0.001 and 1e9 as 1e+09, where std::to_string would give
// 1000000000.000000. It serves help and error texts only, so the rounding never reaches a setting.
template <typename T>
std::string text(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        char out[32];
        std::snprintf(out, sizeof out, "%g", v);
        return out;
    } else {
        return std::to_string(v);
    }
}

// Stores the value; returns what was wrong with it, or empty.
template <typename T>
std::string number(const std::string& v, T& out, T min, T max) {
    // T is deduced from the field and from both bounds, so the three must have the same type: a
    // double field needs bounds written as 1.0, not 1.
    T n{};
    const char* end = v.data() + v.size();
    // from_chars takes no leading blank or plus sign and stops at the first character that does
    // not fit, so "80x" and, for a whole number, "8.5" leave at short of end and are refused.
    // Empty text and overflow come back in ec.
    auto [at, ec] = std::from_chars(v.data(), end, n);
    const bool whole = std::is_integral_v<T>;
    // The range is tested as a negated "inside" because every comparison with NaN is false: "nan"
    // parses as a double and is refused here, while n < min || n > max would let it through.
    if (ec != std::errc{} || at != end || !(n >= min && n <= max)) {
        return std::string(whole ? "a whole number" : "a number") + " from " + text(min) + " to " + text(max);
    }
    // Reached only by a value that passed, so a refused one leaves the field as it was.
    out = n;
    return "";
}

// One row of the option table. The parser and the help text both work from it, so a new option
// needs a field to store into and a row, and no change to either function.
struct OptionSpec {
    const char* flag;
    const char* value;
    const char* what;
    std::function<std::string(const ServeCommand&)> shown;  // the default, as --help prints it
    // Returns empty when the value was stored, otherwise the words that complete "want ...", such
    // as "a whole number from 0 to 65535".
    std::function<std::string(ServeCommand&, const std::string&)> apply;
    bool forEveryCommand = false;  // also for hide and backup
};

// Built on the first call and kept until the process ends, so pointers to its rows stay valid. The
// order of the rows is the order in which help prints them.
const std::vector<OptionSpec>& options() {
    static const std::vector<OptionSpec> all = {
        {"--db", "FILE|URL", "the store: a SQLite file, or postgresql://... for PostgreSQL",
         [](const ServeCommand& c) { return c.db; },
         [](ServeCommand& c, const std::string& v) -> std::string {
             // An empty value can arrive through "--db=", which has the equals sign but nothing
             // after it.
             if (v.empty()) return "a file name or a postgresql:// URL";
             c.db = v;
             return "";
         },
         true},
        {"--listen", "ADDR", "the IPv4 or IPv6 address to listen on (:: for every address)",
         [](const ServeCommand& c) { return c.http.address; },
         [](ServeCommand& c, const std::string& v) -> std::string {
             // Only the check uses the normal form; the address is kept as it was typed.
             if (normalAddress(v).empty()) return "an IPv4 or IPv6 address";
             c.http.address = v;
             return "";
         }},
        {"--port", "N", "the TCP port; 0 takes a free one and prints it",
         [](const ServeCommand& c) { return text(c.http.port); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.http.port, 0, 65535); }},
        {"--threads", "N", "request threads, and connections to the store",
         [](const ServeCommand& c) { return text(c.http.threads); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.http.threads, 1, 256); }},
        {"--max-connections", "N", "open connections at once, from all clients",
         [](const ServeCommand& c) { return text(c.http.maxConnections); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.http.maxConnections, 1, 100000); }},
        {"--per-address-connections", "N", "open connections at once from one address (0: no limit of its own)",
         [](const ServeCommand& c) { return text(c.http.perAddressConnections); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.http.perAddressConnections, 0, 100000); }},
        {"--timeout", "SECONDS", "a connection idle this long is closed",
         [](const ServeCommand& c) { return text(c.http.idleTimeoutSeconds); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.http.idleTimeoutSeconds, 1, 3600); }},
        {"--token-burst", "N", "updates one device token may send at once",
         [](const ServeCommand& c) { return text(c.limits.tokenBurst); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.limits.tokenBurst, 1.0, 1e9); }},
        {"--token-rate", "PER_SECOND", "updates a second one device token may send after its burst",
         [](const ServeCommand& c) { return text(c.limits.tokenPerSecond); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.limits.tokenPerSecond, 0.001, 1e9); }},
        {"--address-burst", "N", "requests one client address may send at once",
         [](const ServeCommand& c) { return text(c.limits.addressBurst); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.limits.addressBurst, 1.0, 1e9); }},
        {"--address-rate", "PER_SECOND", "requests a second one client address may send after its burst",
         [](const ServeCommand& c) { return text(c.limits.addressPerSecond); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.limits.addressPerSecond, 0.001, 1e9); }},
        {"--request-deadline", "SECONDS", "a request's headers and body must arrive within this, however they trickle",
         [](const ServeCommand& c) { return text(c.http.requestDeadlineSeconds); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.http.requestDeadlineSeconds, 1, 3600); }},
        {"--registrations-per-day", "N", "new devices one client address may register in one UTC day",
         [](const ServeCommand& c) { return text(c.limits.registrationsPerAddressPerDay); },
         [](ServeCommand& c, const std::string& v) {
             return number(v, c.limits.registrationsPerAddressPerDay, 1, 1000000000);
         }},
        {"--forget-unused-after", "SECONDS", "a registration that sent no accepted update in this time is forgotten",
         [](const ServeCommand& c) { return text(c.limits.forgetUnusedAfterSeconds); },
         [](ServeCommand& c, const std::string& v) {
             // The upper bound is 31,536,000 seconds, or 365 days, and still fits an int.
             return number(v, c.limits.forgetUnusedAfterSeconds, 1, 365 * 24 * 3600);
         }},
        {"--kills-per-second", "N", "the most kills a device's total may grow by per second of play",
         [](const ServeCommand& c) { return text(c.limits.play.killsPerSecond); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.limits.play.killsPerSecond, 0.0, 1e12); }},
        {"--seconds-per-wave", "N", "the shortest time one wave takes, which bounds how fast the best wave grows",
         [](const ServeCommand& c) { return text(c.limits.play.secondsPerWave); },
         [](ServeCommand& c, const std::string& v) { return number(v, c.limits.play.secondsPerWave, 0.0, 86400.0); }},
        {"--trusted-proxy", "ADDR",
         "a balancer whose X-Forwarded-For names the client (may be given again; "
         "without it the header is ignored)",
         [](const ServeCommand&) { return std::string("none"); },
         [](ServeCommand& c, const std::string& v) -> std::string {
             // Kept in normal form, unlike the listen address, because HttpSettings holds its
             // proxies as normal address text. It is also appended rather than assigned: repeating
             // the flag adds a proxy, while repeating another option replaces the earlier value.
             const std::string address = normalAddress(v);
             if (address.empty()) return "an IPv4 or IPv6 address";
             c.http.trustedProxies.push_back(address);
             return "";
         }},
    };
    return all;
}

// Flags match whole and exactly, with no abbreviations; null means there is no such option.
const OptionSpec* find(const std::string& flag) {
    for (const OptionSpec& o : options()) {
        if (flag == o.flag) return &o;
    }
    return nullptr;
}

}  // namespace

std::string usage() {
    return "usage: grisk-server [OPTION...]              serve the leaderboard\n"
           "       grisk-server hide ID [--db FILE|URL]   take a document out of the rankings (device or public id)\n"
           "       grisk-server backup FILE [--db FILE]   copy a SQLite store, also while it serves\n"
           "       grisk-server --help                    describe every option\n";
}

std::string help() {
    std::string out = usage() + "\nOptions (--opt VALUE or --opt=VALUE):\n";
    // A fresh command carries the defaults of the structs' own initialisers, so the help text
    // follows when one of those changes.
    const ServeCommand defaults;
    for (const OptionSpec& o : options()) {
        std::string left = std::string("  ") + o.flag + " " + o.value;
        // Pads the flag and its value name to column 34 so that the descriptions line up. A left
        // part of 34 characters or more is not cut, but then runs straight into its description.
        if (left.size() < 34) left.resize(34, ' ');
        out += left + o.what + " (default " + o.shown(defaults) + ")\n";
    }
    return out + "  --help                          print this and exit\n";
}

// Expects the arguments without the program name. The command word counts only in first place;
// after it and its operand, the rest are options read from left to right, so the first problem or
// the first --help decides the result.
std::variant<ServeCommand, HideCommand, BackupCommand, HelpCommand, std::string> parseCommandLine(
    const std::vector<std::string>& args) {
    ServeCommand serve;
    enum class Kind { Serve, Hide, Backup } kind = Kind::Serve;
    std::string operand;
    size_t i = 0;
    if (!args.empty() && (args[0] == "hide" || args[0] == "backup")) {
        kind = args[0] == "hide" ? Kind::Hide : Kind::Backup;
        // The operand must directly follow the command word. Something starting with a dash is
        // taken for an option, so "hide --help" asks for an id instead of printing the help.
        if (args.size() < 2 || args[1].starts_with("-")) {
            return args[0] + (kind == Kind::Hide ? " needs a device id or a public id" : " needs a file to write");
        }
        operand = args[1];
        if (kind == Kind::Hide && !isDeviceId(operand)) return "hide: not a device id or a public id: " + operand;
        i = 2;
    }
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return HelpCommand{};
        if (!a.starts_with("-")) return "unexpected argument " + a;
        const size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
        const std::string flag = a.substr(0, eq);
        const OptionSpec* o = find(flag);
        if (!o) return "unknown option " + flag;
        // The message names --db itself, so it has to change if another row gets forEveryCommand.
        if (kind != Kind::Serve && !o->forEveryCommand) return std::string(args[0]) + " takes only --db, not " + flag;
        std::string value;
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else {
            if (i + 1 >= args.size()) return flag + " needs a value (" + o->value + ")";
            // Takes the next argument whatever it looks like and steps past it; "--port -1"
            // therefore fails on the range and not as an unknown option.
            value = args[++i];
        }
        if (std::string want = o->apply(serve, value); !want.empty()) {
            return "bad value for " + flag + ": '" + value + "' (want " + want + ")";
        }
    }
    if (kind == Kind::Hide) return HideCommand{serve.db, operand};
    if (kind == Kind::Backup) {
        // Tested after the loop because --db may stand anywhere behind the operand and may be
        // repeated; only its last value counts.
        if (serve.db.starts_with("postgres://") || serve.db.starts_with("postgresql://")) {
            return "backup copies a SQLite store; for PostgreSQL use pg_dump";
        }
        return BackupCommand{serve.db, operand};
    }
    return serve;
}

}  // namespace server
