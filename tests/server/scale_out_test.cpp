// Three grisk-server instances over one PostgreSQL database behind HAProxy:
// 50 clients for 30 s while one instance is killed and started again, and
// the rate limits, which three instances must hand out as one does.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "tests/server/cluster.hpp"
#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace server_test {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

class ScaleOut : public ::testing::Test {
protected:
    void SetUp() override {
        if (!postgresUrl()) GTEST_SKIP() << "GRISK_TEST_PG_URL is not set (run under scripts/with-postgres)";
        if (!haproxyInstalled()) GTEST_SKIP() << "haproxy is not installed (scripts/setup installs it)";
        pg = std::make_unique<PostgresDatabase>();
    }
    std::unique_ptr<PostgresDatabase> pg;
};

// Rows of a direct query, as "public id:value" lines.
std::vector<std::string> query(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    std::vector<std::string> rows;
    for (int i = 0; i < PQntuples(r); ++i) rows.push_back(std::string(PQgetvalue(r, i, 0)) + ":" + PQgetvalue(r, i, 1));
    PQclear(r);
    PQfinish(c);
    return rows;
}

std::vector<std::string> served(int port, const std::string& field, int limit) {
    const Reply r = request(port, "GET", "/v1/users?orderBy=" + field + "&limit=" + std::to_string(limit));
    std::vector<std::string> rows;
    EXPECT_EQ(r.status, 200) << r.body;
    const Json answer = Json::parse(r.body);
    for (const auto& d : answer["documents"]) {
        rows.push_back(d["id"].get<std::string>() + ":" + std::to_string(d[field].get<int64_t>()));
    }
    return rows;
}

// The best wave a kill total allows, so that every update is plausible.
int32_t waveFor(int32_t kills) {
    int32_t w = 1;
    while (static_cast<int64_t>(w) * w + 9 * w <= kills) ++w;  // reaching wave w+1 takes w*w + 9*w kills
    return w;
}

struct Sample {
    double start;   // seconds since the load began
    double millis;  // until the answer (or the failure)
    int status;
};

struct Device {
    std::string id;
    std::string token;
    int32_t sent = 0;   // the last score sent
    int32_t acked = -1; // the highest score answered 200
    bool pending = false;
};

void printPhase(const char* name, const std::vector<Sample>& all, double from, double to) {
    std::vector<double> ms;
    for (const Sample& s : all) {
        if (s.start >= from && s.start < to) ms.push_back(s.millis);
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::printf("scale-out %-7s %6.0f requests/s   p50 %6.2f ms   p99 %6.2f ms   (%zu requests)\n", name,
                static_cast<double>(ms.size()) / (to - from), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.size());
}

TEST_F(ScaleOut, AnInstanceKilledUnderLoadLosesNoAcknowledgedUpdate) {
    constexpr int kClients = 50;
    constexpr double kSeconds = 30;
    constexpr double kKillAt = 10;
    constexpr double kRestartAt = 12;
    // Limits and plausibility bounds off: 50 clients play far faster than players do.
    Cluster cluster(pg->url, 3,
                    {"--threads", "4", "--token-burst", "1000000", "--address-burst", "1000000", "--address-rate",
                     "1000000", "--registrations-per-day", "1000000", "--kills-per-second", "0", "--seconds-per-wave",
                     "0"});
    ASSERT_TRUE(cluster.ready());

    std::mutex mutex;
    std::vector<Sample> samples;
    std::vector<Device> devices;  // every device a client holds a token for, at the end
    std::vector<std::string> unexpected;
    std::atomic<int> worstAckedDrop = 0;
    const auto began = Clock::now();
    const auto since = [&](Clock::time_point t) { return std::chrono::duration<double>(t - began).count(); };

    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            std::mt19937 gen(static_cast<unsigned>(c));
            std::vector<Device> mine;
            std::vector<Sample> local;
            int registered = 0;
            // Each client from an address of its own, as players are.
            const std::string from = "127.0.1." + std::to_string(c + 1);
            const auto timed = [&](const std::string& method, const std::string& target, const std::string& body,
                                   const std::optional<std::string>& auth) {
                const auto t0 = Clock::now();
                Reply r = request(cluster.port, method, target, body, auth, from.c_str());
                local.push_back(Sample{since(t0), std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                                       r.status});
                if (r.status != 0 && r.status < 500 && r.status != 200 && r.status != 201) {
                    std::lock_guard lock(mutex);
                    unexpected.push_back(method + " " + target + " " + std::to_string(r.status) + " " + r.body);
                }
                return r;
            };
            const auto update = [&](Device& d) {
                Json body{{"score", d.sent}, {"maxWave", waveFor(d.sent)}};
                if (d.acked < 0) body.update({{"nick", "Load" + std::to_string(c)}, {"country", "Germany"}});
                const Reply r = timed("PATCH", "/v1/users/" + d.id, body.dump(), bearer(d.token));
                if (r.status == 200) {
                    const int32_t stored = Json::parse(r.body)["document"]["score"].get<int32_t>();
                    // An answer never shows less than was acknowledged before.
                    if (stored < d.acked) worstAckedDrop = std::max(worstAckedDrop.load(), d.acked - stored);
                    d.acked = std::max(d.acked, d.sent);
                    d.pending = false;
                } else {
                    d.pending = true;
                }
            };
            while (since(Clock::now()) < kSeconds) {
                const int roll = static_cast<int>(gen() % 100);
                if (mine.empty() || roll < 2) {
                    const std::string id = "load-" + std::to_string(c) + "-" + std::to_string(registered++);
                    const Reply r = timed("POST", "/v1/devices", Json{{"id", id}}.dump(), std::nullopt);
                    if (r.status == 201) mine.push_back(Device{id, Json::parse(r.body)["token"].get<std::string>()});
                } else if (roll < 50) {
                    Device& d = mine[gen() % mine.size()];
                    d.sent += 1 + static_cast<int32_t>(gen() % 5);
                    update(d);
                } else if (roll < 70) {
                    timed("GET", "/v1/users?orderBy=score&limit=10", "", std::nullopt);
                } else if (roll < 90) {
                    timed("GET", "/v1/users?orderBy=maxWave&limit=5", "", std::nullopt);
                } else {
                    const Device& d = mine[gen() % mine.size()];
                    timed("GET", "/v1/users/" + d.id + "/rank", "", bearer(d.token));
                }
            }
            // What the game's pending queue does: the kept update goes again.
            for (Device& d : mine) {
                for (int attempt = 0; d.pending && attempt < 20; ++attempt) update(d);
            }
            std::lock_guard lock(mutex);
            samples.insert(samples.end(), local.begin(), local.end());
            devices.insert(devices.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kKillAt));
    const double killedAt = since(Clock::now());
    cluster.crash(1);
    // Until the process has gone its listening socket still takes connections.
    const double goneAt = since(Clock::now());
    std::this_thread::sleep_for(std::chrono::duration<double>(kRestartAt - kKillAt));
    cluster.restart(1);
    ASSERT_NE(cluster.instance(1).port, 0) << "the killed instance starts again on its port";
    for (auto& t : clients) t.join();

    printPhase("before", samples, 0, killedAt);
    printPhase("during", samples, killedAt, kRestartAt + 2);
    printPhase("after", samples, kRestartAt + 2, kSeconds);

    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " refusals, the first: " << unexpected.front();
    EXPECT_EQ(worstAckedDrop.load(), 0) << "an answer showed a result lower than one acknowledged before";

    // The failures are the requests that were on the killed instance: sent
    // before it had gone (a dying process still takes connections) and
    // not yet answered when it was killed.
    int failures = 0;
    for (const Sample& s : samples) {
        if (s.status == 200 || s.status == 201) continue;
        ++failures;
        EXPECT_TRUE(s.status == 0 || s.status == 502) << "status " << s.status;
        EXPECT_LT(s.start, goneAt + 0.05) << "a request sent after the killed instance had gone failed";
        EXPECT_GT(s.start + s.millis / 1000, killedAt - 0.05) << "a request that ended before the kill failed";
    }
    std::printf("scale-out: %zu requests, %d failed at the kill (%.0f ms from SIGKILL to its end), %zu devices\n",
                samples.size(), failures, (goneAt - killedAt) * 1000, devices.size());

    // Every acknowledged update is in the database, none lowered.
    std::map<std::string, int32_t> stored;
    for (const std::string& row : query(pg->url, "SELECT id, coalesce(score, -1) FROM users")) {
        const size_t colon = row.rfind(':');
        stored[row.substr(0, colon)] = std::stoi(row.substr(colon + 1));
    }
    for (const Device& d : devices) {
        EXPECT_FALSE(d.pending) << d.id << " never got its update through";
        if (d.acked >= 0) {
            EXPECT_EQ(stored[d.id], d.acked) << d.id;
        }
    }

    // Both rankings as every instance serves them match the database's own order.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the ranking cache
    const std::string ranked =
        " FROM users WHERE NOT hidden AND nick IS NOT NULL AND country IS NOT NULL AND score IS NOT NULL AND "
        "max_wave IS NOT NULL";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(served(cluster.port, "score", 10),
                  query(pg->url, "SELECT public_id, score" + ranked + " ORDER BY score DESC, seq LIMIT 10"));
        EXPECT_EQ(served(cluster.port, "maxWave", 5),
                  query(pg->url, "SELECT public_id, max_wave" + ranked +
                                     " ORDER BY max_wave DESC, seq LIMIT 5"));
    }
}

TEST_F(ScaleOut, ThreeInstancesGiveAClientWhatOneGives) {
    const std::vector<std::string> limits = {"--address-burst",    "20", "--address-rate",     "0.01",
                                             "--token-burst",      "5",  "--token-rate",       "0.01",
                                             "--kills-per-second", "0",  "--seconds-per-wave", "0"};
    Cluster cluster(pg->url, 3, limits);
    ASSERT_TRUE(cluster.ready());
    ServerProcess alone(pg->url, limits);  // no balancer in front, so it trusts no header
    ASSERT_NE(alone.port, 0);

    // How many of `n` ranking reads from `from` are answered, each with a forged header when `forge`.
    const auto answered = [](int port, const char* from, int n, bool forge) {
        int ok = 0;
        for (int i = 0; i < n; ++i) {
            Socket s(port, from);
            const std::string forged = forge ? "X-Forwarded-For: 10.0.0." + std::to_string(i) + "\r\n" : "";
            if (!s.send(requestText("GET", "/v1/users?orderBy=score&limit=10", "", std::nullopt, forged))) continue;
            if (s.read().status == 200) ++ok;
        }
        return ok;
    };
    struct Case {
        const char* what;
        int port;
        const char* from;
        bool forge;
        int answered;
    };
    const Case cases[] = {
        {"one instance", alone.port, "127.0.0.2", false, 20},
        {"three instances behind the balancer", cluster.port, "127.0.0.3", false, 20},
        {"the balancer, with a forged header on each request", cluster.port, "127.0.0.4", true, 20},
        {"one instance that trusts no balancer, with forged headers", alone.port, "127.0.0.5", true, 20},
        // The header counts only from a trusted peer: an instance that trusts
        // 127.0.0.1, asked from there directly, takes each forged address.
        {"a trusting instance asked directly", cluster.instancePort(0), "127.0.0.1", true, 40},
    };
    for (const Case& c : cases) EXPECT_EQ(answered(c.port, c.from, 40, c.forge), c.answered) << c.what;

    // Updates from one token: the same allowance through three instances.
    for (int port : {alone.port, cluster.port}) {
        const std::string id = "limited-" + std::to_string(port);
        const char* from = port == alone.port ? "127.0.0.6" : "127.0.0.7";
        const Reply reg = request(port, "POST", "/v1/devices", Json{{"id", id}}.dump(), std::nullopt, from);
        ASSERT_EQ(reg.status, 201) << reg.body;
        const std::string token = Json::parse(reg.body)["token"];
        int ok = 0;
        for (int i = 1; i <= 15; ++i) {
            ok += request(port, "PATCH", "/v1/users/" + id, Json{{"score", i}}.dump(), bearer(token), from).status == 200;
        }
        EXPECT_EQ(ok, 5) << (port == alone.port ? "one instance" : "three instances");
    }
}

}  // namespace
}  // namespace server_test
