// The shared sink: what reaches standard error by default, how tests swap it,
// and that lines from several threads all arrive whole.

#include "base/log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_capture.hpp"

namespace {

using base::Level;
using testing_support::LogCapture;

// Swaps std::cerr's buffer for the lifetime of the object.
class CerrCapture {
public:
    CerrCapture() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;
    std::string text() const { return buffer_.str(); }

private:
    // Must stay declared before old_: members are initialised in this order, and old_'s
    // initialiser already uses this buffer.
    std::ostringstream buffer_;
    std::streambuf* old_;
};

TEST(Log, StandardErrorGetsOnePrefixedLinePerCall) {
    base::ScopedSink sink(base::writeToStandardError);
    CerrCapture err;
    base::log(Level::Error, "store moved aside");
    base::log(Level::Info, "scene 0 loaded");
    // An empty message still makes a line of its own, with prefix and newline.
    base::log(Level::Error, "");
    EXPECT_EQ(err.text(), "error: store moved aside\ndebug: scene 0 loaded\nerror: \n");
}

TEST(Log, ScopedSinksNestAndPutTheOuterOneBack) {
    LogCapture outer;
    base::log(Level::Info, "a");
    {
        LogCapture inner;
        base::log(Level::Error, "b");
        EXPECT_EQ(inner.lines, std::vector<std::string>{"b"});
        EXPECT_EQ(inner.errors, std::vector<std::string>{"b"});
        {
            // A null sink discards lines; it doesn't pass them on to the sink outside it.
            base::ScopedSink nowhere(nullptr);
            base::log(Level::Error, "dropped");
        }
        base::log(Level::Info, "c");
        EXPECT_EQ(inner.lines, (std::vector<std::string>{"b", "c"}));
    }
    base::log(Level::Info, "d");
    EXPECT_EQ(outer.lines, (std::vector<std::string>{"a", "d"}));
    EXPECT_TRUE(outer.errors.empty());
}

TEST(Log, ASinkMayLogAndPutThePreviousSinkBackWhileItRuns) {
    LogCapture log;
    base::Sink previous;
    bool once = false;
    // The first line makes the sink put the capture back and log through it, giving "first: one";
    // "two" then goes straight to the capture. If the sink were still installed, once would
    // swallow "two". A plain mutex held by log during the call would deadlock on the nested
    // setSink and log.
    previous = base::setSink([&](Level level, const std::string& line) {
        if (once) return;
        once = true;
        (void)base::setSink(std::move(previous));  // what comes back is this very sink
        base::log(level, "first: " + line);
    });
    base::log(Level::Info, "one");
    base::log(Level::Info, "two");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"first: one", "two"}));
}

TEST(Log, LinesFromManyThreadsAllArriveWhole) {
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    LogCapture log;
    {
        // The jthreads join when this vector goes out of scope, so every worker has finished
        // before the lines are read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) base::log(Level::Error, "worker " + std::to_string(t) + " line");
            });
    }
    // 8 * 500 = 4000 entries, and exactly 500 intact copies per worker, leave no room for lost or
    // mixed lines.
    ASSERT_EQ(log.lines.size(), static_cast<size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "worker " + std::to_string(t) + " line"), kLines) << t;
}

}  // namespace
