// grisk-server under load on loopback, 50 concurrent keep-alive clients each
// from an address of its own: the top-10 and top-5 rankings, updates and a
// player's own place (throughput and p99) on SQLite and, when
// GRISK_TEST_PG_URL names a cluster (scripts/with-postgres), on PostgreSQL;
// next to the same top-10 read from a Redis sorted set (ZREVRANGE) by the
// same 50 clients, with the ratio printed at the end. --players=N fills the
// stores with N players instead of 5,000 (--players=1000000 for a million)
// and prints what the query planner does with the rankings' queries.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "server/rank_counts.hpp"
#include "server/store.hpp"
#include "server/tokens.hpp"
#include "server/validation.hpp"

namespace {

constexpr int kClients = 50;
constexpr int kRequestsPerClient = 400;  // bounded: 20,000 requests a measurement
// Set once in main, before a benchmark runs, and never below kClients, so that each client has at
// least one player of its own.
int players = 5000;                      // --players=N

using Clock = std::chrono::steady_clock;

// The port is left at 0 for the kernel to choose, then read back. The socket is closed before
// returning so that the server started next can bind the port itself.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// One persistent loopback connection, from 127.0.0.1 or from `from`.
class Connection {
public:
    explicit Connection(int port, const std::string& from = "") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Requests are small and each waits for its reply, so Nagle's algorithm must not hold them
        // back and add to the measured times.
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Binding before connecting fixes the source address; the source port stays 0, for the
        // kernel to pick.
        if (!from.empty()) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from.c_str(), &local.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A server just spawned may not listen yet: 100 tries 20 ms apart give it about two
        // seconds. Running out of tries is not reported here; readUntil then returns an empty
        // reply.
        for (int i = 0; i < 100 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Writing to a closed connection would raise SIGPIPE and end the whole bench; with the flag it
    // is only an error, which shows up as an empty reply in readUntil.
    void send(const std::string& s) { (void)::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }

    // Reads until `complete` says the buffer holds a whole reply; returns it.
    std::string readUntil(const std::function<size_t(const std::string&)>& complete) {
        while (true) {
            // The buffer is tested before receiving, since the last read may already have brought
            // the next reply; waiting for more bytes then could block for good. `complete` returns
            // the reply's length, or 0 while it is unfinished.
            if (size_t n = complete(buf_)) {
                std::string reply = buf_.substr(0, n);
                buf_.erase(0, n);
                return reply;
            }
            char chunk[16384];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            // A closed connection or an error gives an empty string, which load() counts as a
            // failure.
            if (n <= 0) return {};
            buf_.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string buf_;
};

// The length of the first whole HTTP reply in the buffer, headers and body, or 0 while bytes are
// still to come.
size_t httpComplete(const std::string& b) {
    const size_t end = b.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    size_t at = b.find("Content-Length: ");
    // The header name is tried in two spellings, and a match past the blank line belongs to the
    // body, not the headers.
    if (at == std::string::npos || at > end) at = b.find("content-length: ");
    // 16 is the length of the name with its colon and space. npos is not below `end`, so a reply
    // without the header counts as having no body. With the blank line at 100 and a length of 25,
    // the reply is 100 + 4 + 25 = 129 bytes.
    const size_t length = at < end ? std::stoul(b.substr(at + 16)) : 0;
    return b.size() >= end + 4 + length ? end + 4 + length : 0;
}

// A RESP array reply of bulk strings (ZREVRANGE ... WITHSCORES), or a simple reply.
size_t respComplete(const std::string& b) {
    const size_t first = b.find("\r\n");
    if (first == std::string::npos) return 0;
    // Anything but an array is taken as one line, such as the `:1` that answers a ZADD.
    if (b[0] != '*') return first + 2;
    const int items = std::stoi(b.substr(1, first - 1));
    size_t at = first + 2;
    for (int i = 0; i < items; ++i) {
        const size_t line = b.find("\r\n", at);
        if (line == std::string::npos) return 0;
        // Each item is a `$` line with its length, that many bytes, and a line break. In `*1`,
        // `$8`, `player-1`, the item starts at 4 and its line break is at 6, so the next would
        // start at 6 + 2 + 8 + 2 = 18, the end of the reply.
        at = line + 2 + std::stoul(b.substr(at + 1, line - at - 1)) + 2;
        if (at > b.size()) return 0;
    }
    return at;
}

// Encodes a Redis command as an array of bulk strings: {"ZADD"} becomes `*1`, `$4`, `ZADD`, each
// ended by CR LF. The lengths go ahead of the bytes, so arguments need no escaping.
std::string resp(const std::vector<std::string>& args) {
    std::string out = "*" + std::to_string(args.size()) + "\r\n";
    for (const auto& a : args) out += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
    return out;
}

struct Figures {
    double perSecond = 0;
    double p50Millis = 0;
    double p99Millis = 0;
};

// kClients threads, each on its own connection from an address of its own,
// each sending its requests one after another; `request(client, i)` is the
// text of request i.
Figures load(int port, const std::function<std::string(int, int)>& request,
             const std::function<size_t(const std::string&)>& complete) {
    // One list per client, all made before the threads start: each thread touches only its own, so
    // no lock is needed. Only the failure count is shared, and it is atomic.
    std::vector<std::vector<double>> millis(kClients);
    std::atomic<int> failures = 0;
    // Taken before the threads connect, so connecting lowers the throughput but is not part of any
    // request's own time.
    const auto started = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Clients 0 to 49 take the last octets 1 to 50.
            Connection conn(port, "127.0.2." + std::to_string(c + 1));
            millis[c].reserve(kRequestsPerClient);
            for (int i = 0; i < kRequestsPerClient; ++i) {
                const auto t0 = Clock::now();
                conn.send(request(c, i));
                const std::string reply = conn.readUntil(complete);
                if (reply.empty() || reply.starts_with("HTTP/1.1 5") || reply.starts_with("HTTP/1.1 4")) ++failures;
                // A failed request still adds its time, so the percentiles and the throughput
                // cover failures too; the message on stderr tells when there were some.
                millis[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        });
    }
    for (auto& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    for (auto& m : millis) all.insert(all.end(), m.begin(), m.end());
    std::sort(all.begin(), all.end());
    if (failures) std::fprintf(stderr, "bench: %d requests failed\n", failures.load());
    // With 50 clients of 400 requests there are 20,000 sorted times: p50 is the one at index
    // 10,000 and p99 the one at 19,800.
    return Figures{static_cast<double>(all.size()) / seconds, all[all.size() / 2], all[all.size() * 99 / 100]};
}

// Starts a program, looked up on the PATH when its name has no slash, with both its output streams
// in the file `out`. The caller owns the process and must pass the pid to stop().
pid_t spawn(std::vector<std::string> args, const std::string& out) {
    const pid_t pid = ::fork();
    // The child either becomes the program or leaves through _exit, which skips the exit handlers
    // and stdio buffers it inherited from the bench.
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    // Waiting reaps the child and makes sure it has let go of its files and connections before the
    // caller removes them.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Made on the first call and the same for the rest of the run; the random number keeps two runs
// apart. main removes it at the end.
std::filesystem::path workDir() {
    static const std::filesystem::path dir = [] {
        std::random_device rd;
        auto d = std::filesystem::temp_directory_path() / ("grisk-bench-server-" + std::to_string(rd()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Player i of the filled store: what the fill writes and what the clients
// send, made from i alone, so the clients know every player's token.
std::string playerId(int i) { return "player-" + std::to_string(i); }
// The clients send this token itself, while the stores are filled with only its hash.
std::string playerToken(int i) { return server::sha256Hex("bench-token-" + std::to_string(i)); }
// Scatters the scores over 0 to 999,999: player 1 gets 435,761. The multiplier shares no factor
// with 1,000,000, so the first million players all have different scores. The product needs 64
// bits.
int32_t playerScore(int i) { return static_cast<int32_t>((static_cast<uint64_t>(i) * 2654435761u) % 1000000); }
// A best wave the kills allow, many players sharing each: the waves ranking is all ties.
int32_t playerWave(int i) {
    const int32_t kills = playerScore(i);
    // Starts at 1, so the modulus below is never 0, and stops at 60 at the latest; the result lies
    // between 1 and `most`.
    int32_t most = 1;
    while (server::killsToReach(most + 1) <= kills && most < 60) ++most;
    return 1 + static_cast<int32_t>(static_cast<uint64_t>(i) * 40503u % static_cast<uint64_t>(most));
}
server::Document playerDocument(int i) {
    // Nicknames repeat after 10,000 players, so only the id tells players apart.
    return server::Document{"player" + std::to_string(i % 10000), "Germany", playerScore(i), playerWave(i)};
}

// The rank counts of the whole fill, as the stores keep them.
std::map<std::tuple<int, int, int64_t>, int64_t> rankCounts() {
    std::map<std::tuple<int, int, int64_t>, int64_t> counts;
    for (int i = 0; i < players; ++i) {
        // Each player is counted as a change from an empty document to a full one. The last
        // argument, i + 1, must be the seq that both fills give the player, or the counts would
        // not match the rows.
        for (const auto& c : server::countChanges(server::Document{}, false, playerDocument(i), false, i + 1)) {
            counts[{c.field, c.level, c.bucket}] += c.delta;
        }
    }
    return counts;
}

// Fills an empty, migrated SQLite store in one transaction; rows straight
// into the tables, since a million updates through the service would take
// the bench's whole time.
void fillSqlite(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Without this, each insert would be a transaction of its own and wait for the disk.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO users(seq, id, public_id, token_hash, nick, country, score, max_wave, "
                       "registered_at, last_update_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 0)",
                       -1, &s, nullptr);
    for (int i = 0; i < players; ++i) {
        const server::Document d = playerDocument(i);
        // These strings end with each round of the loop, hence SQLITE_TRANSIENT below: SQLite
        // takes its own copy.
        const std::string id = playerId(i), pub = server::publicId(id), hash = server::tokenHash(playerToken(i));
        // seq breaks ties in the rankings, so among equal scores or waves the lower player number
        // comes first.
        sqlite3_bind_int64(s, 1, i + 1);
        sqlite3_bind_text(s, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, pub.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, hash.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, d.nick->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 6, d.country->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 7, *d.score);
        sqlite3_bind_int(s, 8, *d.maxWave);
        sqlite3_step(s);
        // A statement that has been stepped must be reset before it takes new values.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "INSERT INTO rank_counts(field, level, bucket, n) VALUES(?1, ?2, ?3, ?4)", -1, &s, nullptr);
    for (const auto& [key, n] : rankCounts()) {
        sqlite3_bind_int(s, 1, std::get<0>(key));
        sqlite3_bind_int(s, 2, std::get<1>(key));
        sqlite3_bind_int64(s, 3, std::get<2>(key));
        sqlite3_bind_int64(s, 4, n);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    // ANALYZE comes after the rows are in, since the planner picks its indexes by the statistics
    // it gathers, both for the plans printed here and for the server later.
    sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
    std::printf("sqlite, %d players: the plans\n", players);
    for (const char* q :
         {"SELECT public_id FROM users WHERE hidden = 0 AND nick IS NOT NULL AND country IS NOT NULL AND score IS NOT "
          "NULL AND max_wave IS NOT NULL ORDER BY score DESC, seq LIMIT 100",
          "SELECT count(*) FROM users WHERE hidden = 0 AND nick IS NOT NULL AND country IS NOT NULL AND score IS NOT "
          "NULL AND max_wave IS NOT NULL AND max_wave = 5 AND seq >= 1024 AND seq < 2000",
          "SELECT coalesce(sum(n), 0) FROM rank_counts WHERE field = 0 AND level = 2 AND bucket >= 5 AND bucket < 256"}) {
        // EXPLAIN QUERY PLAN describes the query without running it; column 3 holds the readable
        // text of each step.
        sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + q).c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) std::printf("  %s\n", sqlite3_column_text(s, 3));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

// Fills an empty, migrated PostgreSQL store with COPY.
void fillPostgres(const std::string& url) {
    PGconn* c = PQconnectdb(url.c_str());
    // The order of the columns here must match the order of the fields in each line built below.
    PQclear(PQexec(c, "COPY users(seq, id, public_id, token_hash, nick, country, score, max_wave, registered_at, "
                      "last_update_at) FROM STDIN"));
    std::string chunk;
    for (int i = 0; i < players; ++i) {
        const server::Document d = playerDocument(i);
        const std::string id = playerId(i);
        // COPY's text format: tabs between fields, a newline after each row. The ids, nicknames
        // and country made here hold no tab, newline or backslash, so nothing is escaped.
        chunk += std::to_string(i + 1) + "\t" + id + "\t" + server::publicId(id) + "\t" +
                 server::tokenHash(playerToken(i)) + "\t" + *d.nick + "\t" + *d.country + "\t" +
                 std::to_string(*d.score) + "\t" + std::to_string(*d.maxWave) + "\t0\t0\n";
        // Sent in pieces of about 1 MiB, so a million rows are never in memory at once. The last
        // row always sends and clears the chunk, which leaves it empty for the second COPY below.
        if (chunk.size() > (1 << 20) || i + 1 == players) {
            PQputCopyData(c, chunk.data(), static_cast<int>(chunk.size()));
            chunk.clear();
        }
    }
    PQputCopyEnd(c, nullptr);
    // The outcome of a COPY arrives as a result of its own, to be fetched before the next command.
    PQclear(PQgetResult(c));
    // Rows that bring their own seq do not advance the sequence; without this the next registered
    // player would be given a seq already in use.
    PQclear(PQexec(c, ("SELECT setval('users_seq_seq', " + std::to_string(players) + ")").c_str()));
    PQclear(PQexec(c, "COPY rank_counts(field, level, bucket, n) FROM STDIN"));
    for (const auto& [key, n] : rankCounts()) {
        chunk += std::to_string(std::get<0>(key)) + "\t" + std::to_string(std::get<1>(key)) + "\t" +
                 std::to_string(std::get<2>(key)) + "\t" + std::to_string(n) + "\n";
    }
    PQputCopyData(c, chunk.data(), static_cast<int>(chunk.size()));
    PQputCopyEnd(c, nullptr);
    PQclear(PQgetResult(c));
    // ANALYZE gathers the planner's statistics; VACUUM also marks pages as visible to all, which
    // lets index-only scans skip the table.
    PQclear(PQexec(c, "VACUUM ANALYZE"));
    std::printf("postgres, %d players: the plans\n", players);
    for (const char* q :
         {"SELECT public_id FROM users WHERE NOT hidden AND nick IS NOT NULL AND country IS NOT NULL AND score IS NOT "
          "NULL AND max_wave IS NOT NULL ORDER BY max_wave DESC, seq LIMIT 100",
          "SELECT count(*) FROM users WHERE NOT hidden AND nick IS NOT NULL AND country IS NOT NULL AND score IS NOT "
          "NULL AND max_wave IS NOT NULL AND max_wave = 5 AND seq >= 1024 AND seq < 2000",
          "SELECT coalesce(sum(n), 0) FROM rank_counts WHERE field = 0 AND level = 2 AND bucket >= 5 AND bucket < 256"}) {
        // Unlike SQLite's plan, this one runs the query, so the lines show real row counts; costs
        // and timings per node are left out.
        PGresult* r = PQexec(c, (std::string("EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) ") + q).c_str());
        for (int i = 0; i < PQntuples(r); ++i) std::printf("  %s\n", PQgetvalue(r, i, 0));
        PQclear(r);
    }
    PQfinish(c);
}

// A filled store served by a grisk-server of its own.
struct RunningServer {
    // Fills the store before the server starts, so the server never sees it half full, and returns
    // once the server answers or the probes run out.
    explicit RunningServer(const std::string& db, bool postgres) {
        // Made empty and migrated by the store itself, then filled.
        (void)server::openStore(db, 1);
        const auto t0 = Clock::now();
        postgres ? fillPostgres(db) : fillSqlite(db);
        std::printf("filled %d players in %.1f s\n", players, std::chrono::duration<double>(Clock::now() - t0).count());
        port = freePort();
        // Limits of a billion are far above the 20,000 requests of a measurement, so the figures
        // show the work of answering and not refusals.
        pid = spawn({GRISK_SERVER_PATH, "--db", db, "--port", std::to_string(port), "--threads", "8",
                     "--token-burst", "1000000000", "--address-burst", "1000000000", "--address-rate", "1000000000",
                     "--token-rate", "1000000000",
                     // Each client gains a kill a request, far faster than play, so
                     // the kill bound is off (it is a few comparisons either way).
                     "--kills-per-second", "0"},
                    (workDir() / "server.log").string());
        // The loop needs no sleep of its own: each probe's connection already waits while the port
        // is closed. Measuring starts after the first 200 reply, so start-up time stays out of the
        // figures.
        for (int i = 0; i < 200; ++i) {
            Connection probe(port);
            probe.send("GET /v1/health HTTP/1.1\r\nHost: b\r\n\r\n");
            if (probe.readUntil(httpComplete).starts_with("HTTP/1.1 200")) break;
        }
    }
    // Runs when serverBench returns, so the server is gone before its database is dropped or its
    // directory removed.
    ~RunningServer() { stop(pid); }
    int port = 0;
    pid_t pid = -1;
};

// Filled by report() and read by main after all benchmarks, under keys such as "redis top-10"; the
// comparison there depends on these exact names.
std::map<std::string, Figures> results;

const std::string kTop10 = "GET /v1/users?orderBy=score&limit=10 HTTP/1.1\r\nHost: b\r\n\r\n";
const std::string kTop5 = "GET /v1/users?orderBy=maxWave&limit=5 HTTP/1.1\r\nHost: b\r\n\r\n";

void report(benchmark::State& state, const std::string& name, const Figures& f) {
    results[name] = f;
    // The counter drops the store's name, which the benchmark's own line already shows: "sqlite
    // top-10" becomes "top-10 p99_ms".
    state.counters[name.substr(name.find(' ') + 1) + " p99_ms"] = f.p99Millis;
}

// The player client c asks about in its request i: spread over the whole
// store, and never the same for two clients.
int playerFor(int c, int i) {
    const int perClient = std::max(1, players / kClients);
    // The result modulo kClients is always c, which keeps the clients apart. With 5,000 players
    // each client has 100: client 3 asks in request 1 for 3 + 50 × (7919 % 100) = 953. The largest
    // result is below `players`, as the division rounds down.
    return c + kClients * static_cast<int>((static_cast<uint64_t>(i) * 7919u) % static_cast<uint64_t>(perClient));
}

void serverBench(benchmark::State& state, const std::string& name, const std::string& db, bool postgres) {
    RunningServer s(db, postgres);
    for (auto _ : state) {
        // The two rankings are read first, on the store as it was filled; the updates after them
        // change it.
        report(state, name + " top-10", load(s.port, [](int, int) { return kTop10; }, httpComplete));
        report(state, name + " top-5", load(s.port, [](int, int) { return kTop5; }, httpComplete));
        // Each update raises one player's kills by one more than any before it.
        const auto update = [&](int c, int i) {
            // A client comes back to the same player (every 100 requests with 5,000 players), and
            // since i has grown, the score still rises. For player 953, filled with 280,233,
            // request 1 sends 280,235 and request 101 sends 280,335.
            const int p = playerFor(c, i);
            const std::string body = "{\"score\":" + std::to_string(playerScore(p) + i + 1) + "}";
            return "PATCH /v1/users/" + playerId(p) + " HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " +
                   playerToken(p) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        };
        report(state, name + " update", load(s.port, update, httpComplete));
        const auto rank = [&](int c, int i) {
            // One step ahead of the updates' order, but still among the client's own players,
            // whose tokens it can make.
            const int p = playerFor(c, i + 1);
            return "GET /v1/users/" + playerId(p) + "/rank HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " +
                   playerToken(p) + "\r\n\r\n";
        };
        report(state, name + " own place", load(s.port, rank, httpComplete));
    }
}

void BM_SqliteServer(benchmark::State& state) {
    serverBench(state, "sqlite", (workDir() / "leaderboard.db").string(), false);
}

void BM_PostgresServer(benchmark::State& state) {
    const char* url = std::getenv("GRISK_TEST_PG_URL");
    if (!url) {
        // Reports this benchmark as failed with a reason and lets the others run; the loop after
        // it has nothing to time.
        state.SkipWithError("GRISK_TEST_PG_URL not set: run under scripts/with-postgres");
        for (auto _ : state) {
        }
        return;
    }
    PGconn* admin = PQconnectdb(url);
    // Clears what an interrupted run may have left, since the fill needs an empty database. FORCE
    // ends connections that are still open, which would otherwise block the drop.
    PQclear(PQexec(admin, "DROP DATABASE IF EXISTS grisk_bench WITH (FORCE)"));
    PQclear(PQexec(admin, "CREATE DATABASE grisk_bench"));
    // The URL names the cluster; the bench's own database is added as a parameter, after `&` when
    // the URL already has parameters and after `?` when not.
    serverBench(state, "postgres",
                std::string(url) + (std::string(url).find('?') == std::string::npos ? "?" : "&") + "dbname=grisk_bench",
                true);
    PQclear(PQexec(admin, "DROP DATABASE IF EXISTS grisk_bench WITH (FORCE)"));
    PQfinish(admin);
}

void BM_RedisSortedSet(benchmark::State& state) {
    const int port = freePort();
    // Protected mode would refuse the clients' own loopback addresses (127.0.2.x);
    // bound to 127.0.0.1, nothing else reaches it anyway.
    const pid_t pid = spawn({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                             "--appendonly", "no", "--protected-mode", "no"},
                            (workDir() / "redis.log").string());
    {
        Connection fill(port);
        // A fixed seed, so every run fills the set with the same scores.
        std::mt19937 gen(1);
        for (int i = 0; i < players; ++i) {
            fill.send(resp({"ZADD", "users:score", std::to_string(gen() % 1000000), "player-" + std::to_string(i)}));
            // Waits for each answer, so all players are in the set before the measurement starts.
            fill.readUntil(respComplete);
        }
    }
    // Both ends count, so 0 to 9 is ten players; with their scores the reply is an array of 20
    // items.
    const std::string query = resp({"ZREVRANGE", "users:score", "0", "9", "WITHSCORES"});
    for (auto _ : state) report(state, "redis top-10", load(port, [&](int, int) { return query; }, respComplete));
    stop(pid);
}

// One iteration is enough, as it already makes thousands of requests. Real time is used because
// the work happens in other threads and processes, which the main thread's CPU time would miss.
BENCHMARK(BM_SqliteServer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresServer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedisSortedSet)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!server::initTokens()) return 1;
    // Our own option first; the rest is the benchmark library's.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.starts_with("--players=")) {
            // 10 is the length of "--players=". Text that is not a number reads as 0 and is raised
            // to kClients, as is any smaller count.
            players = std::max(kClients, std::atoi(a.c_str() + 10));
        } else {
            rest.push_back(argv[i]);
        }
    }
    argc = static_cast<int>(rest.size());
    // argv now points into `rest`, which must live until the library is done with it.
    argv = rest.data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, f] : results) {
        std::printf("%-20s %10.0f per second   p50 %7.2f ms   p99 %7.2f ms\n", name.c_str(), f.perSecond, f.p50Millis,
                    f.p99Millis);
    }
    // A filter on the command line may have left Redis or a store out, and then there is no ratio
    // to print. A throughput ratio above 1 and a p99 ratio below 1 favour the store's server.
    if (results.contains("redis top-10")) {
        for (const char* store : {"sqlite", "postgres"}) {
            const std::string key = std::string(store) + " top-10";
            if (!results.contains(key)) continue;
            std::printf("%s top-10 over HTTP / Redis ZREVRANGE: throughput %.2f, p99 %.2f\n", store,
                        results[key].perSecond / results["redis top-10"].perSecond,
                        results[key].p99Millis / results["redis top-10"].p99Millis);
        }
    }
    // With an error code the removal does not throw, so a directory that cannot be removed does
    // not spoil a finished run.
    std::error_code ec;
    std::filesystem::remove_all(workDir(), ec);
    return 0;
}
