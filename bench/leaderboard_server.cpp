// grisk-server under load on loopback: the top-10 ranking over HTTP with 50
// concurrent keep-alive clients (throughput and p99) and the update rate, on
// SQLite and, when GRISK_TEST_PG_URL names a cluster (scripts/with-postgres),
// on PostgreSQL; next to the same top-10 read from a Redis sorted set
// (ZREVRANGE) by the same 50 clients, with the ratio printed at the end.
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
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>

#include "server/store.hpp"
#include "server/tokens.hpp"

namespace {

constexpr int kClients = 50;
constexpr int kPlayers = 5000;
constexpr int kRequestsPerClient = 400;  // bounded: 20,000 requests a run

using Clock = std::chrono::steady_clock;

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

// One persistent loopback connection.
class Connection {
public:
    explicit Connection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 100 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void send(const std::string& s) { (void)::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }

    // Reads until `complete` says the buffer holds a whole reply; returns it.
    std::string readUntil(const std::function<size_t(const std::string&)>& complete) {
        while (true) {
            if (size_t n = complete(buf_)) {
                std::string reply = buf_.substr(0, n);
                buf_.erase(0, n);
                return reply;
            }
            char chunk[16384];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return {};
            buf_.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string buf_;
};

size_t httpComplete(const std::string& b) {
    const size_t end = b.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    size_t at = b.find("Content-Length: ");
    if (at == std::string::npos || at > end) at = b.find("content-length: ");
    const size_t length = at < end ? std::stoul(b.substr(at + 16)) : 0;
    return b.size() >= end + 4 + length ? end + 4 + length : 0;
}

// A RESP array reply of bulk strings (ZREVRANGE ... WITHSCORES), or a simple reply.
size_t respComplete(const std::string& b) {
    const size_t first = b.find("\r\n");
    if (first == std::string::npos) return 0;
    if (b[0] != '*') return first + 2;
    const int items = std::stoi(b.substr(1, first - 1));
    size_t at = first + 2;
    for (int i = 0; i < items; ++i) {
        const size_t line = b.find("\r\n", at);
        if (line == std::string::npos) return 0;
        at = line + 2 + std::stoul(b.substr(at + 1, line - at - 1)) + 2;
        if (at > b.size()) return 0;
    }
    return at;
}

std::string resp(const std::vector<std::string>& args) {
    std::string out = "*" + std::to_string(args.size()) + "\r\n";
    for (const auto& a : args) out += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
    return out;
}

struct Figures {
    double perSecond = 0;
    double p99Millis = 0;
};

// kClients threads, each on its own connection, each sending its requests
// one after another; `request(client, i)` is the text of request i.
Figures load(int port, const std::function<std::string(int, int)>& request,
             const std::function<size_t(const std::string&)>& complete) {
    std::vector<std::vector<double>> millis(kClients);
    std::atomic<int> failures = 0;
    const auto started = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            Connection conn(port);
            millis[c].reserve(kRequestsPerClient);
            for (int i = 0; i < kRequestsPerClient; ++i) {
                const auto t0 = Clock::now();
                conn.send(request(c, i));
                const std::string reply = conn.readUntil(complete);
                if (reply.empty() || reply.starts_with("HTTP/1.1 5") || reply.starts_with("HTTP/1.1 4")) ++failures;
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
    return Figures{static_cast<double>(all.size()) / seconds, all[all.size() * 99 / 100]};
}

pid_t spawn(std::vector<std::string> args, const std::string& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

std::filesystem::path workDir() {
    static const std::filesystem::path dir = [] {
        std::random_device rd;
        auto d = std::filesystem::temp_directory_path() / ("grisk-bench-server-" + std::to_string(rd()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A filled store served by a grisk-server of its own, with 50 registered
// devices whose tokens the update benchmark uses.
struct RunningServer {
    explicit RunningServer(const std::string& db) {
        auto opened = server::openStore(db, 4);
        auto& store = *std::get<std::unique_ptr<server::Store>>(opened);
        std::mt19937 gen(1);
        // Players who registered a year ago, so their results are within
        // what play can reach.
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        const int64_t yearAgo = now - int64_t{365} * 24 * 3600 * 1000;
        for (int i = 0; i < kPlayers; ++i) {
            const std::string id = "player-" + std::to_string(i);
            (void)store.registerDevice(server::NewDevice{id, server::publicId(id), server::tokenHash(server::newToken()),
                                                         "bench", yearAgo, kPlayers, 0});
            const int32_t score = static_cast<int32_t>(gen() % 1000000);
            (void)store.update(id, server::Patch{"player" + std::to_string(i % 10000), "Germany", score, 1}, now,
                               server::PlayBounds{});
        }
        port = freePort();
        pid = spawn({GRISK_SERVER_PATH, "--db", db, "--port", std::to_string(port), "--threads", "8",
                     "--token-burst", "1000000000", "--address-burst", "1000000000", "--address-rate", "1000000000",
                     "--token-rate", "1000000000",
                     // Each client gains a kill a request, far faster than play, so
                     // the kill bound is off (it is a few comparisons either way).
                     "--kills-per-second", "0", "--registrations-per-day", "1000000000"},
                    (workDir() / "server.log").string());
        for (int c = 0; c < kClients; ++c) {
            Connection conn(port);
            const std::string body = "{\"id\":\"bench-" + std::to_string(c) + "\"}";
            conn.send("POST /v1/devices HTTP/1.1\r\nHost: b\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\n\r\n" + body);
            const std::string reply = conn.readUntil(httpComplete);
            const size_t at = reply.find("\"token\":\"");
            tokens.push_back(at == std::string::npos ? "" : reply.substr(at + 9, 64));
        }
    }
    ~RunningServer() { stop(pid); }
    int port = 0;
    pid_t pid = -1;
    std::vector<std::string> tokens;
};

std::map<std::string, Figures> results;

const std::string kTop10 = "GET /v1/users?orderBy=score&limit=10 HTTP/1.1\r\nHost: b\r\n\r\n";

void report(benchmark::State& state, const std::string& name, const Figures& f) {
    results[name] = f;
    state.counters["per_second"] = f.perSecond;
    state.counters["p99_ms"] = f.p99Millis;
}

void serverBench(benchmark::State& state, const std::string& name, const std::string& db) {
    RunningServer s(db);
    for (auto _ : state) {
        report(state, name + " top-10", load(s.port, [](int, int) { return kTop10; }, httpComplete));
        const auto update = [&](int c, int i) {
            const std::string body = "{\"score\":" + std::to_string(i + 1) + "}";
            return "PATCH /v1/users/bench-" + std::to_string(c) + " HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " +
                   s.tokens[static_cast<size_t>(c)] + "\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\n\r\n" + body;
        };
        results[name + " update"] = load(s.port, update, httpComplete);
        state.counters["updates_per_second"] = results[name + " update"].perSecond;
    }
}

void BM_SqliteServer(benchmark::State& state) { serverBench(state, "sqlite", (workDir() / "leaderboard.db").string()); }

void BM_PostgresServer(benchmark::State& state) {
    const char* url = std::getenv("GRISK_TEST_PG_URL");
    if (!url) {
        state.SkipWithError("GRISK_TEST_PG_URL not set: run under scripts/with-postgres");
        for (auto _ : state) {
        }
        return;
    }
    PGconn* admin = PQconnectdb(url);
    PQclear(PQexec(admin, "DROP DATABASE IF EXISTS grisk_bench WITH (FORCE)"));
    PQclear(PQexec(admin, "CREATE DATABASE grisk_bench"));
    serverBench(state, "postgres", std::string(url) + (std::string(url).find('?') == std::string::npos ? "?" : "&") +
                                       "dbname=grisk_bench");
    PQclear(PQexec(admin, "DROP DATABASE IF EXISTS grisk_bench WITH (FORCE)"));
    PQfinish(admin);
}

void BM_RedisSortedSet(benchmark::State& state) {
    const int port = freePort();
    const pid_t pid = spawn({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                             "--appendonly", "no"},
                            (workDir() / "redis.log").string());
    {
        Connection fill(port);
        std::mt19937 gen(1);
        for (int i = 0; i < kPlayers; ++i) {
            fill.send(resp({"ZADD", "users:score", std::to_string(gen() % 1000000), "player-" + std::to_string(i)}));
            fill.readUntil(respComplete);
        }
    }
    const std::string query = resp({"ZREVRANGE", "users:score", "0", "9", "WITHSCORES"});
    for (auto _ : state) report(state, "redis top-10", load(port, [&](int, int) { return query; }, respComplete));
    stop(pid);
}

BENCHMARK(BM_SqliteServer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresServer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedisSortedSet)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!server::initTokens()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, f] : results) {
        std::printf("%-18s %10.0f per second   p99 %7.2f ms\n", name.c_str(), f.perSecond, f.p99Millis);
    }
    if (results.contains("redis top-10")) {
        for (const char* store : {"sqlite", "postgres"}) {
            const std::string key = std::string(store) + " top-10";
            if (!results.contains(key)) continue;
            std::printf("%s top-10 over HTTP / Redis ZREVRANGE: throughput %.2f, p99 %.2f\n", store,
                        results[key].perSecond / results["redis top-10"].perSecond,
                        results[key].p99Millis / results["redis top-10"].p99Millis);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(workDir(), ec);
    return 0;
}
