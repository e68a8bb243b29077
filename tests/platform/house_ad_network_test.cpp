// The house network is driven by the frame loop: these tests play the frame
// loop with hand-picked times and watch what a listener hears and what the
// renderer would draw.

#include "platform/house_ad_network.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::AdListener;
using platform::HouseAdNetwork;
using platform::ShowResult;
using testing_support::LogCapture;
using platform::testing_support::ScratchDir;
using platform::testing_support::writeBytes;
using Creative = HouseAdNetwork::Creative;
using Events = std::vector<std::string>;

// Without a default case, a compiler that warns about unhandled enumerators can point here when
// ShowResult grows. A value outside the listed ones reads as "?".
const char* resultName(ShowResult r) {
    switch (r) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    return "?";
}

// Turns each callback into one line of text, so a test can compare what was heard, and in which
// order, with a plain list.
class RecordingListener : public AdListener {
public:
    void onAdReady(const std::string& p) override { events.push_back("ready " + p); }
    void onAdError(const std::string& m) override { events.push_back("error " + m); }
    void onAdStarted(const std::string& p) override { events.push_back("started " + p); }
    void onAdFinished(const std::string& p, ShowResult r) override {
        events.push_back("finished " + p + " " + resultName(r));
        // Called after the event is recorded, so whatever the hook sets off is listed behind the
        // finish that caused it.
        if (onFinished) onFinished();
    }
    // Drains what was heard since the last call.
    Events take() { return std::exchange(events, {}); }

    Events events;
    std::function<void()> onFinished;
};

class HouseAds : public ::testing::Test {
protected:
    // Two creatives are the fewest that can show the turn-taking. The listener is set in the
    // constructor body, when both members exist.
    HouseAds() { network.setListener(&listener); }

    HouseAdNetwork network{{{"Shop", "Lanterns on sale"}, {"Charms", "Ward off the dark"}}};
    RecordingListener listener;
};

TEST_F(HouseAds, ShowStartsAtTheNextTickAndFinishesOnceTheDurationHasPassed) {
    EXPECT_EQ(network.durationSeconds(), 3.0);
    network.tick(100.0);
    network.show();
    EXPECT_EQ(listener.take(), Events{}) << "nothing is reported from inside show()";
    EXPECT_EQ(network.current(), nullptr);

    // The ad's time runs from the tick that starts it, not from show(): started at 100.25 with 3
    // seconds to run, it is still up at 103.24 and ends at exactly 103.25.
    network.tick(100.25);
    EXPECT_EQ(listener.take(), Events{"started video"});
    ASSERT_NE(network.current(), nullptr);
    EXPECT_EQ(network.current()->title, "Shop");
    EXPECT_EQ(network.current()->text, "Lanterns on sale");
    EXPECT_DOUBLE_EQ(network.current()->secondsLeft, 3.0);

    network.tick(101.25);
    ASSERT_NE(network.current(), nullptr);
    EXPECT_DOUBLE_EQ(network.current()->secondsLeft, 2.0);
    network.tick(103.24);
    EXPECT_EQ(listener.take(), Events{});
    ASSERT_NE(network.current(), nullptr);

    network.tick(103.25);
    EXPECT_EQ(listener.take(), Events{"finished video Finished"});
    EXPECT_EQ(network.current(), nullptr);
    // A much later tick must not report the finish a second time.
    network.tick(200.0);
    EXPECT_EQ(listener.take(), Events{});
}

TEST_F(HouseAds, DurationIsRealTimeAndSettable) {
    network.setDurationSeconds(0.5);
    network.show("level_end");
    // Starts the ad at 10.0, so with half a second to run it is still up at 10.4, after 0.4
    // seconds.
    network.tick(10.0);
    network.tick(10.4);
    EXPECT_EQ(listener.take(), Events{"started level_end"});
    // A long frame hitch still ends the ad on the first tick past its time.
    network.tick(60.0);
    EXPECT_EQ(listener.take(), Events{"finished level_end Finished"});
}

TEST_F(HouseAds, RefusesDurationsThatAreNotPositiveNumbers) {
    // A refused value leaves the earlier duration of 3 seconds in force and writes one line.
    // Infinity is refused too, as an ad of that length would never end.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        network.setDurationSeconds(bad);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(network.durationSeconds(), 3.0);
    }
}

TEST_F(HouseAds, NoCreativesMeansNoFillReportedAtTheNextTick) {
    network.setCreatives({});
    network.show("death");
    EXPECT_EQ(listener.take(), Events{});
    // The failure waits for a tick just as a start does, and is reported once: the later tick at
    // 10.0 stays silent.
    network.tick(1.0);
    EXPECT_EQ(listener.take(), Events{"error No fill for placement death"});
    EXPECT_EQ(network.current(), nullptr);
    network.tick(10.0);
    EXPECT_EQ(listener.take(), Events{});
}

TEST_F(HouseAds, ASecondRequestWhileOneIsUpIsDeclinedAndTheFirstCarriesOn) {
    std::vector<std::string> requested;
    // This hook hears of each request as it is made, including those the network then declines.
    network.onShowRequested = [&](const std::string& p) { requested.push_back(p); };

    network.show("a");
    network.show("b");  // before the first has even started
    network.tick(0.0);
    // The refusal of b is heard before the start of a, although a was asked for first. The extra
    // parentheses keep the comma in the list from splitting the macro's arguments.
    EXPECT_EQ(listener.take(), (Events{"error Ad already showing", "started a"}));
    network.show("c");
    network.tick(1.0);
    EXPECT_EQ(listener.take(), Events{"error Ad already showing"});
    // The first ad started at 0.0 and still ends at 3.0, so the declined requests neither restart
    // nor lengthen it.
    network.tick(3.0);
    EXPECT_EQ(listener.take(), Events{"finished a Finished"});

    network.show("d");
    network.tick(4.0);
    EXPECT_EQ(listener.take(), Events{"started d"});
    EXPECT_EQ(requested, (std::vector<std::string>{"a", "b", "c", "d"}))
        << "observers see every request, served or not";
}

TEST_F(HouseAds, ShowsTakeTurnsThroughTheCreatives) {
    std::vector<std::string> titles;
    for (int i = 0; i < 3; ++i) {
        network.show();
        // The rounds start at 0, 10 and 20 seconds, and each ends 5 seconds later, past the 3
        // seconds an ad lasts. With two creatives the third round comes back to the first one.
        network.tick(10.0 * i);
        ASSERT_NE(network.current(), nullptr);
        titles.push_back(network.current()->title);
        network.tick(10.0 * i + 5.0);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Shop", "Charms", "Shop"}));
}

TEST_F(HouseAds, AListenerMayAskForTheNextAdFromInsideFinished) {
    int more = 1;
    listener.onFinished = [&] {
        // The count goes from 1 to 0 on the first finish, so only one further ad is asked for and
        // the chain ends there.
        if (more-- > 0) network.show("again");
    };
    network.show();
    network.tick(0.0);
    network.tick(3.0);
    // The request made during the tick at 3.0 is accepted, as the finished ad no longer counts as
    // showing, but its start waits for the next tick.
    EXPECT_EQ(listener.take(), (Events{"started video", "finished video Finished"}));
    network.tick(3.1);
    EXPECT_EQ(listener.take(), Events{"started again"});
    ASSERT_NE(network.current(), nullptr);
}

TEST_F(HouseAds, ReadyFollowsInitializeOnlyWhenThereIsSomethingToShow) {
    network.initialize("1234567", true);
    EXPECT_EQ(listener.take(), Events{});
    network.tick(0.0);
    EXPECT_EQ(listener.take(), Events{"ready video"});

    // Both networks report to the same listener, whose events were drained just above. With no
    // creatives the network stays silent: there is no ready event and no error either.
    HouseAdNetwork empty{std::vector<Creative>{}};
    empty.setListener(&listener);
    empty.initialize("1234567", false);
    empty.tick(0.0);
    EXPECT_EQ(listener.take(), Events{});
}

TEST_F(HouseAds, ANonFiniteClockIsIgnoredWithOneError) {
    network.show();
    network.tick(0.0);
    listener.take();
    LogCapture log;
    // Three bad ticks in a row give a single line, so a clock that stays broken does not fill the
    // log on every frame. The ad keeps its start at 0.0 and so still ends at 3.0.
    for (int i = 0; i < 3; ++i) network.tick(std::nan(""));
    EXPECT_EQ(log.lines.size(), 1u);
    ASSERT_NE(network.current(), nullptr);
    network.tick(3.0);
    EXPECT_EQ(listener.take(), Events{"finished video Finished"});
}

TEST_F(HouseAds, WorksWithoutAListener) {
    // Replaces the listener set by the fixture; starting and finishing must then work with nobody
    // to tell.
    network.setListener(nullptr);
    network.show();
    network.tick(0.0);
    EXPECT_NE(network.current(), nullptr);
    network.tick(3.0);
    EXPECT_EQ(network.current(), nullptr);
}

TEST(HouseAdCreatives, LoadFromAFile) {
    ScratchDir dir;
    const auto file = dir / "creatives.json";
    writeBytes(file, R"({"creatives": [
      {"title": "Shop", "text": "New lanterns"},
      {"title": "Caf\u00e9", "text": "", "extra": 1}]})");
    LogCapture log;
    EXPECT_EQ(HouseAdNetwork::loadCreatives(file),
              (std::vector<Creative>{{"Shop", "New lanterns"}, {"Caf\xc3\xa9", ""}}));
    // An empty list is a valid file, unlike the cases of the next test, so it gives no creatives
    // and no error.
    writeBytes(file, R"({"creatives": []})");
    EXPECT_TRUE(HouseAdNetwork::loadCreatives(file).empty());
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(HouseAdCreatives, ABadFileGivesOneErrorAndNoCreatives) {
    struct Case {
        const char* what;
        const char* contents;  // null: no file at all
    };
    // Missing and empty differ: a null pointer leaves the file out, while "" creates one with no
    // bytes. In the last case 0xff is a byte that can never occur in UTF-8.
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not json", "title: Shop"},
        {"cut off", R"({"creatives": [{"title": "Shop")"},
        {"top level array", R"([{"title": "Shop", "text": "x"}])"},
        {"creatives not a list", R"({"creatives": {"title": "Shop", "text": "x"}})"},
        {"entry without text", R"({"creatives": [{"title": "Shop"}]})"},
        {"title not a string", R"({"creatives": [{"title": 7, "text": "x"}]})"},
        {"entry not an object", R"({"creatives": ["Shop"]})"},
        {"not utf-8", "{\"creatives\": [{\"title\": \"\xff\", \"text\": \"x\"}]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no file from an earlier case is left for the missing
        // one to find.
        ScratchDir dir;
        const auto file = dir / "creatives.json";
        if (c.contents) writeBytes(file, c.contents);
        LogCapture log;
        EXPECT_TRUE(HouseAdNetwork::loadCreatives(file).empty());
        ASSERT_EQ(log.errors.size(), 1u) << log.text();
        EXPECT_EQ(log.lines, log.errors);
    }
}

}  // namespace
