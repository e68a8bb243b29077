// The frames around a shooter death, while another program keeps the disk
// busy: the death stores the coins, the kill total and the best wave, the
// cloud update goes out, and the retry screen reads the balance back as it
// fades in. Each iteration is one real death: the shooter is loaded, its
// first wave walks up and bites a player left with 1 health. Timed: every
// frame from a second before the killing bite to five seconds after it
// (median, p99, max), and the killing frame alone (death_frame_*).
//
// The disk load is four threads that each write 1 MiB and sync it, over and
// over, in a file beside the data directory, as downloads or other apps would.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sim_driver.hpp"
#include "frame_stats.hpp"
#include "game/shooter/shooter_player.hpp"
#include "scenes/game.hpp"

namespace {

constexpr int kFramesBefore = 60;
constexpr int kFramesAfter = 300;
// The first wave reaches a player standing still well within this.
constexpr int kMostFramesToTheBite = 60 * 60;
constexpr int kLoadThreads = 4;

double timedFrame(app::SimDriver& sim) {
    const auto began = std::chrono::steady_clock::now();
    sim.runFrames(1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

class DiskLoad {
public:
    explicit DiskLoad(const std::filesystem::path& file) : file_(file), thread_([this] { run(); }) {}
    ~DiskLoad() {
        stop_ = true;
        thread_.join();
        std::filesystem::remove(file_);
    }
    DiskLoad(const DiskLoad&) = delete;
    DiskLoad& operator=(const DiskLoad&) = delete;
    long syncs() const { return syncs_.load(); }

private:
    void run() {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> chunk(1024 * 1024, 'x');
        while (!stop_) {
            // The file stays a few MiB: written from its start again each round.
            for (int i = 0; i < 16 && !stop_; ++i) {
                if (::pwrite(fd, chunk.data(), chunk.size(), static_cast<off_t>(i * chunk.size())) < 0) break;
                (void)::fdatasync(fd);
                ++syncs_;
            }
        }
        ::close(fd);
    }

    std::filesystem::path file_;
    std::atomic<bool> stop_{false};
    std::atomic<long> syncs_{0};
    std::thread thread_;
};

void BM_ShooterDeathSave(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "grisk-bench-death-save";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ostringstream out, err;
    bench_support::FrameTimes around(static_cast<size_t>(state.max_iterations) * (kFramesBefore + kFramesAfter));
    bench_support::FrameTimes deaths(static_cast<size_t>(state.max_iterations));
    long loadSyncs = 0;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir / "data", 1, false}, out);
        std::istringstream setup("set-pref pref_nickname string Mira\nset-pref pref_country int 80\n");
        sim.run(setup, err);
        std::vector<std::unique_ptr<DiskLoad>> load;
        for (int i = 0; i < kLoadThreads; ++i)
            load.push_back(std::make_unique<DiskLoad>(dir / ("other-app-" + std::to_string(i) + ".bin")));
        for (auto _ : state) {
            std::istringstream shooter("load 3\nwait 6.1\n");
            sim.run(shooter, err);
            game::ShooterPlayer* player = game::ShooterPlayer::get();
            if (!player) {
                state.SkipWithError("no shooter player");
                break;
            }
            player->healthCount = 1;
            // The last second before the bite is kept, frame by frame, as it comes.
            std::deque<double> lastSecond;
            int frames = 0;
            while (!player->deathAnimStarted && frames++ < kMostFramesToTheBite) {
                lastSecond.push_back(timedFrame(sim));
                if (lastSecond.size() > kFramesBefore) lastSecond.pop_front();
            }
            if (!player->deathAnimStarted) {
                state.SkipWithError("the player was never bitten");
                break;
            }
            for (double t : lastSecond) around.add(t);
            deaths.add(lastSecond.back());
            for (int i = 0; i < kFramesAfter; ++i) around.add(timedFrame(sim));
        }
        for (const auto& l : load) loadSyncs += l->syncs();
    }
    around.report(state, "shooter_death_save");
    deaths.report(state, "shooter_death_frames", "death_frame_");
    state.counters["disk_load_syncs"] = static_cast<double>(loadSyncs);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ShooterDeathSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK_MAIN();
