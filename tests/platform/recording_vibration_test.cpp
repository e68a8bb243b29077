// Recorded vibrations are what the headless driver and the scare tests see
// instead of a motor.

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
    Vibration& vibration = recorder;

    vibration.vibrate({0, 200}, -1);
    recorder.onVibrate = [&](const std::vector<int64_t>& p, int r) { forwarded.push_back({p, r}); };
    vibration.vibrate({50, 100, 50, 300}, 2);
    vibration.vibrate({}, -1);

    const std::vector<RecordingVibration::Call> all = {{{0, 200}, -1}, {{50, 100, 50, 300}, 2}, {{}, -1}};
    EXPECT_EQ(recorder.calls, all);
    EXPECT_EQ(forwarded, std::vector<RecordingVibration::Call>(all.begin() + 1, all.end()));
}

}  // namespace
