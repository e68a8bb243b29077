// The CPU time of the frames since the last report, kept in a fixed number of
// bins so a driver that runs for hours holds no more than one that ran a
// second: log-spaced bins 1% wide from 1 µs to 10 s (what is faster or slower
// falls in the first or last), the exact maximum kept beside them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace app {

class FrameTimeHistogram {
public:
    void add(double seconds) {
        ++counts_[binOf(seconds)];
        ++frames_;
        if (seconds > max_) max_ = seconds;
    }

    uint64_t frames() const { return frames_; }
    double maxSeconds() const { return max_; }
    // The time below which a fraction p of the frames fell, nearest rank, to
    // within a bin's width (the bin's geometric middle); 0 with no frames.
    double quantileSeconds(double p) const {
        if (frames_ == 0) return 0;
        const auto rank = static_cast<uint64_t>(std::ceil(p * static_cast<double>(frames_)));
        uint64_t seen = 0;
        for (size_t i = 0; i < kBins; ++i) {
            seen += counts_[i];
            if (seen >= (rank == 0 ? 1 : rank)) return std::fmin(middleOf(i), max_);
        }
        return max_;
    }
    void clear() { *this = {}; }

private:
    static constexpr double kLowest = 1e-6;
    static constexpr double kRatio = 1.01;
    // ln(10 s / 1 µs) / ln(1.01), rounded up.
    static constexpr size_t kBins = 1621;

    static size_t binOf(double seconds) {
        if (!(seconds > kLowest)) return 0;
        const double i = std::floor(std::log(seconds / kLowest) / std::log(kRatio));
        return i >= static_cast<double>(kBins - 1) ? kBins - 1 : static_cast<size_t>(i);
    }
    static double middleOf(size_t bin) { return kLowest * std::pow(kRatio, static_cast<double>(bin) + 0.5); }

    std::array<uint32_t, kBins> counts_{};
    uint64_t frames_ = 0;
    double max_ = 0;
};

}  // namespace app
