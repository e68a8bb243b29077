/*
 * Checks `UiEvent`, a list of callbacks run by `invoke`, with the weight on what happens when the
 * list changes, or the event itself goes away, during a call. Listeners append to a string or
 * vector captured by reference, so one comparison shows who ran, how often and in which order.
 * Misuse is checked through returned values and the number of captured log lines.
 */
#include "engine/ui/ui_event.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::ListenerId;
using engine::UiEvent;

TEST(UiEventTest, ListenersRunInOrderWithTheArguments) {
    UiEvent<int, std::string> e;
    std::vector<std::string> calls;
    e.addListener([&](int n, std::string s) { calls.push_back("a" + std::to_string(n) + s); });
    e.addListener([&](int n, std::string s) { calls.push_back("b" + std::to_string(n) + s); });
    e.invoke(3, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a3x", "b3x"}));
}

TEST(UiEventTest, RemovingByIdAndClearing) {
    LogCapture log;
    UiEvent<> e;
    std::string calls;
    const ListenerId a = e.addListener([&] { calls += "a"; });
    const ListenerId b = e.addListener([&] { calls += "b"; });
    e.addListener([&] { calls += "c"; });
    EXPECT_NE(a, b);

    EXPECT_TRUE(e.removeListener(b));
    e.invoke();
    EXPECT_EQ(calls, "ac");

    e.removeAllListeners();
    e.invoke();
    EXPECT_EQ(calls, "ac");

    const ListenerId d = e.addListener([&] { calls += "d"; });
    EXPECT_NE(d, a);  // ids are not reused, so a stale id cannot remove a newer listener
    EXPECT_FALSE(e.removeListener(a));
    e.invoke();
    EXPECT_EQ(calls, "acd");
}

TEST(UiEventTest, BadRemovalsAreReportedOnce) {
    LogCapture log;
    UiEvent<> e;
    const ListenerId a = e.addListener([] {});
    e.removeListener(a);
    EXPECT_FALSE(e.removeListener(a));
    EXPECT_EQ(log.lines.size(), 1u);
    // A null callback is not stored: it yields id 0, leaves the count at 0 and adds the second log
    // line.
    EXPECT_EQ(e.addListener(nullptr), 0u);
    EXPECT_EQ(e.listenerCount(), 0u);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(UiEventTest, ChangingListenersWhileInvoking) {
    // Listeners record their names; the one in the middle changes the list.
    {
        SCOPED_TRACE("a listener removes itself");
        UiEvent<> e;
        std::string calls;
        ListenerId self = 0;
        e.addListener([&] { calls += "1"; });
        // `self` is captured by reference because the id is known only once `addListener` has
        // returned.
        self = e.addListener([&] {
            calls += "2";
            e.removeListener(self);
        });
        e.addListener([&] { calls += "3"; });
        e.invoke();
        e.invoke();
        // The first call runs 1, 2 and 3, the second 1 and 3. A removal must not make the running
        // call skip the listener after it.
        EXPECT_EQ(calls, "123" "13");
    }
    {
        SCOPED_TRACE("a listener removes the next one");
        UiEvent<> e;
        std::string calls;
        ListenerId third = 0;
        e.addListener([&] { calls += "1"; });
        e.addListener([&] {
            calls += "2";
            e.removeListener(third);
        });
        third = e.addListener([&] { calls += "3"; });
        e.invoke();
        // A listener removed before its turn does not run, even in the call already under way.
        EXPECT_EQ(calls, "12");
    }
    {
        SCOPED_TRACE("a listener clears them all");
        UiEvent<> e;
        std::string calls;
        e.addListener([&] { calls += "1"; });
        e.addListener([&] {
            calls += "2";
            e.removeAllListeners();
        });
        e.addListener([&] { calls += "3"; });
        e.invoke();
        e.invoke();
        EXPECT_EQ(calls, "12");
    }
    {
        SCOPED_TRACE("a listener adds one");
        UiEvent<> e;
        std::string calls;
        e.addListener([&] {
            calls += "1";
            e.addListener([&] { calls += "n"; });
        });
        e.invoke();
        EXPECT_EQ(calls, "1");
        e.invoke();
        // The second call runs "1" and the listener added during the first; the one added during
        // the second has not run yet.
        EXPECT_EQ(calls, "1" "1n");
    }
}

TEST(UiEventTest, AListenerMayDestroyTheEvent) {
    auto e = std::make_unique<UiEvent<>>();
    bool laterCalled = false;
    // This destroys the event while its `invoke` is still on the stack, so `invoke` may not touch
    // its members once the listener returns.
    e->addListener([&] { e.reset(); });
    e->addListener([&] { laterCalled = true; });
    e->invoke();
    EXPECT_EQ(e, nullptr);
    EXPECT_FALSE(laterCalled);
}

}  // namespace
}  // namespace uitest
