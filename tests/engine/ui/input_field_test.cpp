/*
 * Drives a text field through taps and typing calls, then compares its text, its labels and the
 * events it fired. SetUp builds one field for each test and records its two events in changes and
 * ends, so a test can check both the order and the number of notifications. Typing needs an edit
 * in progress, started by a tap or by activateInput, while setText works without one. The edit
 * ends through endEdit, a tap elsewhere or the object going inactive.
 */
#include "engine/ui/input_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::InputField;
using engine::Text;

// A name field with its text and placeholder labels.
class InputFieldTest : public UiTest {
protected:
    // Runs before each test body. The listeners capture this and write to the fixture's vectors,
    // so those start empty for each test and hold nothing but that test's events.
    void SetUp() override {
        load([&](Scene& s) {
            GameObject& canvas = makeCanvas(s);
            GameObject& o = makeImageBox(s, canvas, "Name", {100, 100, 400, 60});
            auto& f = o.addComponent<InputField>();
            f.textComponent = makeBox(s, o, "Text", {0, 0, 400, 60}).addComponent<Text>();
            auto& ph = makeBox(s, o, "Placeholder", {0, 0, 400, 60}).addComponent<Text>();
            ph.text = "Enter your name";
            f.placeholder = ph;
            f.onValueChanged.addListener([this](std::string t) { changes.push_back(t); });
            f.onEndEdit.addListener([this](std::string t) { ends.push_back(t); });
            field = f;
        });
    }

    // Asks for active and enabled together, so it doesn't matter whether the field hides the label
    // by its object or by its component.
    bool placeholderShown() { return field->placeholder->isActiveAndEnabled(); }
    std::string shown() { return field->textComponent->text; }

    Handle<InputField> field;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, PlaceholderShowsOnlyWhileEmpty) {
    EXPECT_TRUE(placeholderShown());
    field->setText("Ann");
    EXPECT_FALSE(placeholderShown());
    EXPECT_EQ(shown(), "Ann");
    field->setText("");
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(shown(), "");
}

TEST_F(InputFieldTest, TypingChangesTheTextAndEndingFiresOnce) {
    tap(field->gameObject());
    ASSERT_TRUE(field->isFocused());
    field->appendText("Jo");
    field->appendText("é");
    // Removes the whole two-byte é, taking "Joé" back to "Jo". Dropping a single byte would leave
    // broken UTF-8.
    field->backspace();
    field->setTextAsTyped("Joe");
    field->setTextAsTyped("Joe");  // the keyboard repeating itself is not a change
    EXPECT_EQ(changes, (std::vector<std::string>{"Jo", "Joé", "Jo", "Joe"}));
    EXPECT_FALSE(placeholderShown());

    field->endEdit();
    // The edit is already over, so this second call must not add another entry to ends.
    field->endEdit();
    EXPECT_EQ(ends, std::vector<std::string>{"Joe"});
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    struct Case {
        const char* what;
        int limit;
        std::string typed, expected;
    };
    // Limits count code points: "héllo" cut to 3 gives "hél", which is four bytes, and one emoji
    // takes four bytes but counts as one. A limit of 0 means unlimited, not empty.
    const Case cases[] = {
        {"ascii cut", 3, "abcdef", "abc"},
        {"two-byte characters", 3, "héllo", "hél"},
        {"three-byte characters", 2, "日本語", "日本"},
        {"four-byte characters", 1, "😀😀", "😀"},
        {"within the limit", 10, "ñandú", "ñandú"},
        {"no limit", 0, std::string(300, 'x'), std::string(300, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The field is shared by the cases, so the last text is cleared first, and the new limit
        // is in place before anything is typed.
        field->setText("");
        field->characterLimit = c.limit;
        field->activateInput();
        field->setTextAsTyped(c.typed);
        EXPECT_EQ(field->text(), c.expected);
    }
}

TEST_F(InputFieldTest, TypingAtTheLimitKeepsWholeCharacters) {
    field->characterLimit = 4;
    field->activateInput();
    field->appendText("añ");
    // Two of the four places are taken, so ö and ü go in and € is dropped. Text that is too long
    // is cut to fit, not refused as a whole.
    field->appendText("öü€");  // only two more fit
    EXPECT_EQ(field->text(), "añöü");
    field->appendText("z");
    EXPECT_EQ(field->text(), "añöü");
    field->backspace();
    EXPECT_EQ(field->text(), "añö");
    // The refused "z" changed nothing and so fired nothing, which leaves three entries for four
    // typing calls.
    EXPECT_EQ(changes, (std::vector<std::string>{"añ", "añöü", "añö"}));
}

TEST_F(InputFieldTest, TappingElsewhereOrClosingThePanelEndsTheEdit) {
    tap(field->gameObject());
    field->appendText("A");
    // The field covers x 100..500 and y 100..160, so this point is well outside it.
    tap({1500, 900});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"A"});

    tap(field->gameObject());
    field->appendText("B");
    // Hiding the object counts as ending the edit. The earlier "A" was kept, so the second edit
    // ends with "AB".
    field->gameObject().setActive(false);
    EXPECT_EQ(ends, (std::vector<std::string>{"A", "AB"}));
}

TEST_F(InputFieldTest, TypingIntoAFieldNotBeingEditedIsDropped) {
    field->appendText("x");
    field->setTextAsTyped("y");
    EXPECT_EQ(field->text(), "");
    // Each of the two dropped calls logs one line, and the text stays empty.
    EXPECT_EQ(log().lines.size(), 2u);
    field->endEdit();
    EXPECT_TRUE(ends.empty());

    // A locked field takes focus neither from a tap nor from activateInput. The two attempts
    // together add one line, bringing the total to three.
    field->interactable = false;
    tap(field->gameObject());
    EXPECT_FALSE(field->isFocused());
    field->activateInput();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(log().lines.size(), 3u);
}

}  // namespace
}  // namespace uitest
