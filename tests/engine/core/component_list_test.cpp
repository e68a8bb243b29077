/*
 * Exercises the engine's list of components, which must hand out its items in creation order
 * whatever order they were added in, and bear being changed by the callback of a running walk. The
 * fixture class builds a scene of four named items and keeps their addresses; the tests fill the
 * list by hand, and walk() turns one pass into object names to compare.
 */
#include "engine/core/component_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

struct Item : engine::Component {};

// The engine is a base class, so it is set up before the list member and torn down after it.
class ComponentListTest : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    ComponentListTest() {
        scene(0, [this](engine::Scene& s) {
            for (const char* name : {"a", "b", "c", "late"}) items.push_back(&s.createObject(name).addComponent<Item>());
        });
    }
    std::vector<std::string> walk() {
        std::vector<std::string> walked;
        list.forEach([&](Item& i) { walked.push_back(i.gameObject().name); });
        return walked;
    }

    std::vector<Item*> items;  // a, b, c, late, in creation order
    engine::ComponentList<Item> list;
};

TEST_F(ComponentListTest, ChangesDuringAWalkAreSafeAndCreationOrderHolds) {
    Item& a = *items[0];
    Item& b = *items[1];
    Item& late = *items[3];
    // Added as c, a, b, so a walk in order of adding would fail the check below.
    for (int i : {2, 0, 1}) list.add(*items[static_cast<size_t>(i)]);
    EXPECT_EQ(walk(), (std::vector<std::string>{"a", "b", "c"}));

    std::vector<std::string> walked;
    list.forEach([&](Item& i) {
        walked.push_back(i.gameObject().name);
        if (&i == &a) {
            list.remove(b);     // not reached any more
            list.add(late);     // reached from the next walk
            list.remove(a);     // itself
        }
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(list.contains(a));
    EXPECT_FALSE(list.contains(b));
    EXPECT_EQ(walk(), (std::vector<std::string>{"c", "late"}));

    // Back in creation order, and a second add is ignored.
    list.add(a);
    list.add(a);
    EXPECT_EQ(walk(), (std::vector<std::string>{"a", "c", "late"}));
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(ComponentListTest, RemovingWhatAnotherListHoldsLeavesBothAlone) {
    engine::ComponentList<Item> other;
    list.add(*items[0]);
    other.add(*items[1]);
    // Item 0 is held by list, not by other, so neither size may change.
    other.remove(*items[0]);
    EXPECT_TRUE(list.contains(*items[0]));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(other.size(), 1u);
}

}  // namespace
