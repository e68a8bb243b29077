// The spread of a frame benchmark's frames: each frame is timed on its own and
// the median, p99 and max go out as counters, since a mean hides the hitches
// a player sees. With GRISK_FRAME_DUMP set to a folder, every frame's time
// (ms, one a line) is also written there, a file per name given to report,
// to see when the slow frames come (every half second? a burst from the
// machine?).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench_support {

class FrameTimes {
public:
    explicit FrameTimes(size_t expected) { seconds_.reserve(expected); }

    // Runs `frame` once, timing it alone.
    template <typename Frame>
    void time(Frame&& frame) {
        const auto began = std::chrono::steady_clock::now();
        frame();
        seconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }

    // A frame timed elsewhere (one kept back until it was known to matter).
    void add(double seconds) { seconds_.push_back(seconds); }

    // median_ms, p99_ms and max_ms (nearest rank) on the benchmark's line,
    // each name after `prefix` when one is given.
    void report(benchmark::State& state, const std::string& dumpName = {}, const std::string& prefix = {}) {
        if (seconds_.empty()) return;
        if (!dumpName.empty()) dump(dumpName);
        std::vector<double> t = seconds_;
        std::sort(t.begin(), t.end());
        const auto rank = [&](double p) {
            return t[static_cast<size_t>(std::ceil(p * static_cast<double>(t.size()))) - 1] * 1000;
        };
        state.counters[prefix + "median_ms"] = (t[(t.size() - 1) / 2] + t[t.size() / 2]) * 500;
        state.counters[prefix + "p99_ms"] = rank(0.99);
        state.counters[prefix + "max_ms"] = t.back() * 1000;
        state.counters[prefix + "frames"] = static_cast<double>(t.size());
    }

    // The frame that took longest, counted from 0.
    size_t worstIndex() const {
        return static_cast<size_t>(std::max_element(seconds_.begin(), seconds_.end()) - seconds_.begin());
    }

private:
    void dump(const std::string& name) const {
        const char* dir = std::getenv("GRISK_FRAME_DUMP");
        if (!dir || !*dir) return;
        std::ofstream out(std::filesystem::path(dir) / (name + ".txt"));
        for (double s : seconds_) out << s * 1000 << '\n';
    }

    std::vector<double> seconds_;
};

}  // namespace bench_support
