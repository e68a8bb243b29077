// Recorded vibrations are what the weapon tests see instead of a motor; a
// recorder keeps only the latest, so a long test stays small.

#include "platform/recording_vibration.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::RecordingVibration;
using platform::Vibration;

TEST(RecordingVibration, RecordsEachCallInOrderAndPassesItOn) {
    RecordingVibration recorder;
    std::vector<RecordingVibration::Call> forwarded;
    // Calls go through the interface reference, so the test covers the virtual override.
    Vibration& vibration = recorder;

    // This call comes before onVibrate is set: it must still be recorded, but nothing passes it
    // on.
    vibration.vibrate({0, 200}, -1);
    recorder.onVibrate = [&](const std::vector<int64_t>& p, int r) { forwarded.push_back({p, r}); };
    vibration.vibrate({50, 100, 50, 300}, 2);
    vibration.vibrate({}, -1);

    const std::vector<RecordingVibration::Call> all = {{{0, 200}, -1}, {{50, 100, 50, 300}, 2}, {{}, -1}};
    EXPECT_EQ(recorder.calls, all);
    // Skips the first entry, made before the callback existed. The empty pattern is recorded and
    // passed on like the others.
    EXPECT_EQ(forwarded, std::vector<RecordingVibration::Call>(all.begin() + 1, all.end()));
}

TEST(RecordingVibration, KeepsOnlyTheLatestCallsButCountsThemAll) {
    RecordingVibration recorder;
    // Three calls over the limit push out the patterns ending in 0, 1 and 2, so the oldest one
    // left ends in 3.
    const size_t n = RecordingVibration::kKept + 3;
    for (size_t i = 0; i < n; ++i) recorder.vibrate({0, static_cast<int64_t>(i)}, -1);
    ASSERT_EQ(recorder.calls.size(), RecordingVibration::kKept);
    EXPECT_EQ(recorder.calls.front().pattern, (std::vector<int64_t>{0, 3}));
    EXPECT_EQ(recorder.calls.back().pattern, (std::vector<int64_t>{0, static_cast<int64_t>(n - 1)}));
    EXPECT_EQ(recorder.total, n);
}

}  // namespace
