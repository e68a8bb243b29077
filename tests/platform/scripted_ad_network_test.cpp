// The scripted network stands in for a real one in tests and the headless
// driver, so it must record faithfully and report only when told to.

#include "platform/scripted_ad_network.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/no_fill_ad_unit_network.hpp"

namespace {

using platform::AdListener;
using platform::NoFillAdUnitNetwork;
using platform::ScriptedAdNetwork;
using platform::ShowResult;

// Flattens the different callbacks into one list of strings, so a single comparison checks their
// order across kinds as well as their arguments.
class RecordingListener : public AdListener {
public:
    void onAdReady(const std::string& p) override { events.push_back("ready " + p); }
    void onAdError(const std::string& m) override { events.push_back("error " + m); }
    void onAdStarted(const std::string& p) override { events.push_back("started " + p); }
    void onAdFinished(const std::string& p, ShowResult r) override {
        // Any result but Skipped reads "other", so Finished is not told apart from further values.
        events.push_back("finished " + p + (r == ShowResult::Skipped ? " skipped" : " other"));
    }
    std::vector<std::string> events;
};

TEST(ScriptedAdNetwork, RecordsRequestsAndReportsOnlyWhatItIsTold) {
    ScriptedAdNetwork network;
    RecordingListener listener;
    std::vector<std::string> observed;
    network.onShowRequested = [&](const std::string& p) { observed.push_back(p); };
    network.setListener(&listener);
    network.initialize("3742816", true);

    // Without a placement the request is recorded as "video", which the expected list below relies
    // on.
    network.show();
    network.show("death");
    EXPECT_EQ(network.requests, (std::vector<std::string>{"video", "death"}));
    // The callback must get the filled-in name too: "video" for the bare show().
    EXPECT_EQ(observed, network.requests);
    EXPECT_TRUE(listener.events.empty()) << "a request alone reports nothing";

    // Reports are driven by hand and need not match the requests: "death" was requested but is
    // never reported on.
    network.reportReady("video");
    network.reportStarted("video");
    network.reportFinished("video", ShowResult::Skipped);
    network.reportError("boom");
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"ready video", "started video", "finished video skipped", "error boom"}));
    EXPECT_EQ(network.initializations, (std::vector<ScriptedAdNetwork::Initialization>{{"3742816", true}}));
}

TEST(ScriptedAdNetwork, ReportsWithoutAListenerAreDropped) {
    ScriptedAdNetwork network;
    // No listener has been set, so these reports must return without calling one.
    network.reportReady("video");
    network.reportFinished("video", ShowResult::Finished);
    // A request is recorded with neither a listener nor a call to initialize.
    network.show();
    EXPECT_EQ(network.requests.size(), 1u);
    EXPECT_EQ(network.listener(), nullptr);
}

TEST(ScriptedAdNetwork, KeepsOnlyTheLatestRequestsButCountsThemAll) {
    ScriptedAdNetwork network;
    // Two requests past the limit drop "p0" and "p1", leaving "p2" at the front, while
    // requestCount still reaches n.
    const size_t n = ScriptedAdNetwork::kKept + 2;
    for (size_t i = 0; i < n; ++i) network.show("p" + std::to_string(i));
    ASSERT_EQ(network.requests.size(), ScriptedAdNetwork::kKept);
    EXPECT_EQ(network.requests.front(), "p2");
    EXPECT_EQ(network.requests.back(), "p" + std::to_string(n - 1));
    EXPECT_EQ(network.requestCount, n);
}

TEST(NoFillAdUnitNetwork, IsNeverReady) {
    NoFillAdUnitNetwork network;
    const std::string unit = "5f3c9a0e1b7d4c2a8e6f0b9d3a1c7e45";
    // Requesting and showing come first, so the check covers a unit that was asked for, not just
    // an unknown one.
    network.requestInterstitial(unit, "horror", "");
    network.showInterstitial(unit);
    EXPECT_FALSE(network.isInterstitialReady(unit));
}

}  // namespace
