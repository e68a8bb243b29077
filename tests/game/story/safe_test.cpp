/*
 * Presses the safe's button with and without the key and checks what the player is told, what
 * appears and which events go out. The fixture links the safe to an inactive screamer and to an
 * inactive book that has its own button and page. A failed try switches the book on; clicking the
 * book and then its page gives the player the key, and the next press on the safe starts the
 * screamer.
 */
#include "game/story/safe.hpp"

#include "game/story/book.hpp"
#include "tests/game/story/story_scene.hpp"

namespace {

using story_test::Queued;

const Queued kNoPassword{{"I don't remember the password", 2, -1},
                         {"I wrote it in a book", 2, -1},
                         {"Need to find her", 2, -1}};

// The safe, its screamer (off) and the book (off until the first failed try),
// each prop with a button of its own.
struct SafeTest : story_test::StoryScene {
    game::Safe* safe = nullptr;
    engine::GameObject* screamer = nullptr;
    engine::GameObject* bookObject = nullptr;
    engine::GameObject* bookButton = nullptr;
    engine::Button* page = nullptr;

    void SetUp() override {
        build([&](engine::Scene& s) {
            screamer = &s.createObject("SafeScreamer");
            screamer->setActive(false);
            // A second button, so that press(), which clicks the shared one, reaches the safe
            // alone.
            bookButton = &s.createObject("BookButton");
            bookButton->addComponent<engine::Button>();
            auto& canvas = s.createObject("BookCanvas");
            page = &s.createObject("BookPage", &canvas.transform()).addComponent<engine::Button>();
            canvas.setActive(false);
            bookObject = &s.createObject("Book");
            auto& book = bookObject->addComponent<game::Book>();
            book.player = *player;
            book.btn = *bookButton;
            book.btnCanvas = canvas;
            book.bookImage = *page;
            book.joysticks = *joysticks;
            // Off before the first frame, so the book does not start until the safe switches it on
            // and a frame runs.
            bookObject->setActive(false);
            safe = &s.createObject("Safe").addComponent<game::Safe>();
            safe->player = *player;
            safe->btn = *button;
            safe->safeScreamer = *screamer;
            safe->joysticks = *joysticks;
            safe->book = *bookObject;
        });
    }
};

TEST_F(SafeTest, WithoutThePasswordEveryPressPointsToTheBook) {
    press();
    EXPECT_TRUE(bookObject->activeSelf());
    EXPECT_FALSE(button->activeSelf());
    // Read before objectiveLater(), which runs 5.1 s and would let remarks leave the queue.
    EXPECT_EQ(queued(), kNoPassword);
    EXPECT_EQ(objectiveLater(), "Find a book with a password");
    // press() fires the click event directly, so it works although the first try has hidden the
    // button.
    press();  // back in reach later
    EXPECT_TRUE(bookObject->activeSelf());
    EXPECT_EQ(events(), (std::vector<std::string>{"Safe_cant_open", "Safe_cant_open"}));
    EXPECT_FALSE(screamer->activeSelf());
    EXPECT_FALSE(hidden(*joysticks));
}

TEST_F(SafeTest, TheBookFoundAfterTheFirstTryOpensTheSafe) {
    press();
    f.frames(1);  // the book starts once placed
    bookButton->getComponent<engine::Button>()->onClick.invoke();
    page->onClick.invoke();
    ASSERT_TRUE(record->hasSafeKey);
    f.seconds(9);  // every remark so far has had its time
    // "Success!" must be alone in the queue further down, so the failed try's remarks have to be
    // gone first.
    ASSERT_TRUE(queued().empty());
    ASSERT_EQ(objective->text, "Take the gun from safe");

    press();
    EXPECT_FALSE(button->activeSelf());
    EXPECT_TRUE(hidden(*joysticks));
    EXPECT_TRUE(screamer->activeSelf());
    EXPECT_EQ(queued(), (Queued{{"Success!", 2, -1}}));
    EXPECT_EQ(objective->text, "");
    EXPECT_EQ(events(), (std::vector<std::string>{"Safe_cant_open", "Book_founded", "Safe_opened"}));
    f.seconds(6);
    EXPECT_EQ(objective->text, "");
    EXPECT_TRUE(exists("Safe"));  // the screamer removes it at its end
    EXPECT_TRUE(hidden(*joysticks));
}

TEST_F(SafeTest, AnOpenSafeDoesNotOpenAgainWhileItsScreamerPlays) {
    record->hasSafeKey = true;
    press();
    press();  // its button came back into reach before the screamer removed the safe
    EXPECT_EQ(events(), std::vector<std::string>{"Safe_opened"});
    // The first press's message is still waiting; a second opening would make it two.
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_TRUE(log.contains("Safe: already open"));
}

}  // namespace
