// The embedded leaderboard store with 100,000 player documents: the game's
// profile update (a durable commit) and the two ranking queries, each timed
// from the request to its callback, in operations per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/sqlite_cloud_documents.hpp"

namespace {

using platform::CloudDocuments;

// Measures one request at a time against a shared on-disk store. The first benchmark to call
// filled() builds the database before its own clock starts, and later ones reuse it. Each pass
// goes through await, which turns the store's callback into a blocking call, so a new request
// starts only after the last answer. OpsPerSecond brackets the loop and adds the rate as it goes
// out of scope.
constexpr int kPlayers = 100000;
constexpr const char* kDevice = "bench-device";

// One store for every benchmark, filled once, in a folder removed at exit.
struct FilledStore {
    FilledStore() {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("grisk-bench-cloud-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        store = platform::SqliteCloudDocuments::open(dir / "cloud.db", kDevice);
        // The fixed seed repeats the same scores and waves on every run; random_device only names
        // the folder. With 60 wave values over 100,000 players, about 1,667 share each one, so the
        // ranking by wave meets large ties.
        std::mt19937 gen(1);
        std::vector<platform::Document> players;
        players.reserve(kPlayers);
        for (int i = 0; i < kPlayers; ++i) {
            players.push_back({"player-" + std::to_string(i),
                               {{"nick", "player" + std::to_string(i)},
                                {"country", "Germany"},
                                {"score", static_cast<int64_t>(gen() % 1000000)},
                                {"maxWave", static_cast<int64_t>(gen() % 60)}}});
        }
        store->put("users", std::move(players), nullptr);
        store->waitUntilIdle();
    }
    ~FilledStore() {
        // The store must be gone before its folder is deleted; as a member it would otherwise
        // outlive this destructor's body.
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::unique_ptr<platform::SqliteCloudDocuments> store;
};

FilledStore& filled() {
    static FilledStore s;
    return s;
}

template <class R, class Request>
R await(Request request) {
    // Shared so that the callback can be copied, which a promise itself cannot. Never call await
    // on the thread that runs the callback: get() would wait for ever.
    auto promise = std::make_shared<std::promise<R>>();
    auto answer = promise->get_future();
    request([promise](R r) { promise->set_value(std::move(r)); });
    return answer.get();
}

// Wall time from the first request to the last answer: the work is on the
// store's thread, so the caller's CPU time says nothing.
class OpsPerSecond {
public:
    explicit OpsPerSecond(benchmark::State& state) : state_(state), start_(std::chrono::steady_clock::now()) {}
    ~OpsPerSecond() {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        state_.counters["ops_per_s"] = s > 0 ? static_cast<double>(state_.iterations()) / s : 0;
    }

private:
    benchmark::State& state_;
    std::chrono::steady_clock::time_point start_;
};

void BM_CloudUpdate(benchmark::State& state) {
    auto& store = *filled().store;
    int64_t score = 0;
    OpsPerSecond rate(state);
    for (auto _ : state) {
        const auto r = await<CloudDocuments::Result>([&](auto done) {
            // Braces evaluate left to right, so maxWave sees the score already raised: the first
            // pass writes 1 and 1, the 60th writes 60 and 0.
            store.update("users", kDevice,
                         {{"nick", "benchmark"}, {"country", "Germany"}, {"score", ++score}, {"maxWave", score % 60}},
                         done);
        });
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
}

void BM_CloudQuery(benchmark::State& state, const char* field, int limit) {
    auto& store = *filled().store;
    size_t rows = 0;
    OpsPerSecond rate(state);
    for (auto _ : state) {
        const auto r =
            await<CloudDocuments::QueryResult>([&](auto done) { store.query("users", field, true, limit, done); });
        if (!r.ok) state.SkipWithError(r.error.c_str());
        rows = r.documents.size();
    }
    state.counters["documents"] = static_cast<double>(rows);
}

}  // namespace

// Real time also decides how many passes are run; the waiting thread's small CPU time would ask
// for far too many.
BENCHMARK(BM_CloudUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CloudQuery, top10_by_score, "score", 10)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CloudQuery, top8_by_wave, "maxWave", 8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
