/*
 * Exercises a dropdown's chosen value, its caption text and picture, its change event and its open
 * or closed list. Values arrive by three routes: setValue, which reports changes,
 * setValueWithoutNotify, which does not, and select, which stands for a pick from the open list.
 * The fixture records reported values in order, and many tests also count log lines, since bad
 * indexes are expected to leave exactly one. Tests that check both often clear the record between
 * steps.
 */
#include "engine/ui/dropdown.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::Dropdown;
using engine::Sprite;
using engine::Text;

// Only the name is filled in; the tests tell sprites apart by pointer, not by content.
std::shared_ptr<const Sprite> flag(const char* name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}

// A country picker: three options, two with flags, caption text and flag.
class DropdownTest : public UiTest {
protected:
    void SetUp() override {
        load([&](Scene& s) {
            GameObject& canvas = makeCanvas(s);
            GameObject& o = makeImageBox(s, canvas, "Country", {100, 100, 400, 60});
            auto& d = o.addComponent<Dropdown>();
            d.captionText = makeBox(s, o, "Label", {60, 0, 300, 60}).addComponent<Text>();
            d.captionImage = makeBox(s, o, "Flag", {0, 0, 60, 60}).addComponent<engine::Image>();
            d.addOptions({{"France", fr}, {"Germany", de}, {"Nowhere", nullptr}});
            d.onValueChanged.addListener([this](int v) { changes.push_back(v); });
            dropdown = d;
        });
    }

    std::string caption() { return dropdown->captionText->text; }
    // A raw pointer for identity checks; null means that the caption shows no picture.
    const Sprite* captionFlag() { return dropdown->captionImage->sprite.get(); }

    // The fixture keeps its own references, so comparing against fr.get() stays valid whatever the
    // dropdown does with its options.
    std::shared_ptr<const Sprite> fr = flag("fr"), de = flag("de");
    Handle<Dropdown> dropdown;
    std::vector<int> changes;
};

TEST_F(DropdownTest, NothingIsChosenUntilAValueIsSetAndTheFirstChoiceIsReported) {
    EXPECT_EQ(dropdown->value(), Dropdown::kNothingChosen);
    EXPECT_EQ(caption(), "");
    dropdown->setValue(0);
    // Index 0 counts as a change because the starting state is "nothing chosen", not 0.
    EXPECT_EQ(changes, std::vector<int>{0});
    EXPECT_EQ(caption(), "France");
    EXPECT_EQ(captionFlag(), fr.get());
    EXPECT_TRUE(dropdown->captionImage->enabled());
}

TEST_F(DropdownTest, SetValueFiresOnlyOnChangeAndTheCaptionFollows) {
    dropdown->setValue(1);
    dropdown->setValue(1);
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_EQ(caption(), "Germany");
    EXPECT_EQ(captionFlag(), de.get());

    dropdown->setValue(2);
    EXPECT_EQ(caption(), "Nowhere");
    // No picture for this option: the caption image is hidden rather than blank.
    EXPECT_EQ(captionFlag(), nullptr);
    EXPECT_FALSE(dropdown->captionImage->enabled());

    dropdown->setValueWithoutNotify(0);
    EXPECT_EQ(caption(), "France");
    // Neither the repeated 1 nor the silent 0 appears here, though the silent one did update the
    // caption.
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log().lines.empty());
}

TEST_F(DropdownTest, OutOfRangeIndexesAreClampedWithADebugLine) {
    struct Case {
        // from is set silently first, so that only the call with set can add to changes.
        int from, set, expected;
        bool fires;
    };
    // Valid indexes are 0 to 2. From 0, 7 becomes 2 and fires; from 2, 99 also becomes 2, which is
    // no change and stays silent; -1 becomes 0.
    const Case cases[] = {{0, 7, 2, true}, {2, 99, 2, false}, {2, -1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.set));
        dropdown->setValueWithoutNotify(c.from);
        changes.clear();
        log().lines.clear();
        dropdown->setValue(c.set);
        EXPECT_EQ(dropdown->value(), c.expected);
        EXPECT_EQ(changes.size(), c.fires ? 1u : 0u);
        EXPECT_EQ(caption(), dropdown->options()[static_cast<size_t>(c.expected)].text);
        // The line is logged even when the clamped index equals the current value and no event
        // fires.
        EXPECT_EQ(log().lines.size(), 1u);
    }
}

TEST_F(DropdownTest, ClearingAndAddingOptions) {
    dropdown->setValue(1);
    changes.clear();
    // Clearing drops the choice and empties the caption, but does not report it as a change.
    dropdown->clearOptions();
    EXPECT_TRUE(dropdown->options().empty());
    EXPECT_EQ(dropdown->value(), Dropdown::kNothingChosen);
    EXPECT_EQ(caption(), "");
    EXPECT_TRUE(changes.empty());

    dropdown->setValue(3);  // nothing to choose: stays unchosen and says so
    EXPECT_EQ(dropdown->value(), Dropdown::kNothingChosen);
    EXPECT_EQ(log().lines.size(), 1u);

    dropdown->addOptions(std::vector<std::string>{"Easy", "Hard"});
    // New options do not bring back a choice; the caption stays empty until a value is set.
    EXPECT_EQ(caption(), "");
    dropdown->setValue(1);
    EXPECT_EQ(caption(), "Hard");
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(DropdownTest, RefreshShowsOptionsEditedByHand) {
    dropdown->setValueWithoutNotify(0);
    // Overwrites the caption behind the dropdown's back. The value is still 0, so the refresh has
    // to rebuild the text from the options.
    dropdown->captionText->text = "stale";
    dropdown->refreshShownValue();
    EXPECT_EQ(caption(), "France");
}

TEST_F(DropdownTest, PlayerOpensTheListAndPicks) {
    tap(dropdown->gameObject());  // lands on the caption label, which belongs to the dropdown
    EXPECT_TRUE(dropdown->expanded());
    dropdown->select(1);
    EXPECT_FALSE(dropdown->expanded());
    EXPECT_EQ(caption(), "Germany");
    EXPECT_EQ(changes, std::vector<int>{1});

    // Picking the option already chosen closes the list and fires nothing.
    tap(dropdown->gameObject());
    dropdown->select(1);
    EXPECT_FALSE(dropdown->expanded());
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(DropdownTest, TappingElsewhereClosesTheList) {
    tap(dropdown->gameObject());
    ASSERT_TRUE(dropdown->expanded());
    // Well outside the 400 by 60 box at (100, 100). The list closes without choosing.
    tap({1500, 900});
    EXPECT_FALSE(dropdown->expanded());
    EXPECT_TRUE(changes.empty());
}

TEST_F(DropdownTest, BadPicksAreIgnoredWithADebugLine) {
    tap(dropdown->gameObject());
    // Unlike setValue, a pick out of range is not clamped to the last option: the list closes and
    // the value stays unchosen.
    dropdown->select(5);
    EXPECT_EQ(dropdown->value(), Dropdown::kNothingChosen);
    EXPECT_FALSE(dropdown->expanded());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(log().lines.size(), 1u);

    dropdown->interactable = false;
    tap(dropdown->gameObject());
    EXPECT_FALSE(dropdown->expanded());
    dropdown->select(1);
    EXPECT_EQ(dropdown->value(), Dropdown::kNothingChosen);
    // Counts from the start of the test: one line for index 5 and one more from the attempts on
    // the disabled dropdown.
    EXPECT_EQ(log().lines.size(), 2u);
}

}  // namespace
}  // namespace uitest
