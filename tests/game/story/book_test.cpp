/*
 * Checks the book in two stages: the action button opens its page, and tapping the page hands over
 * the safe's password and removes the book. The stages are tested apart, so the first test can
 * show that opening alone gives no key, remark or event. Both use the shared story scene's player,
 * button and joysticks.
 */
#include "game/story/book.hpp"

#include "tests/game/story/story_scene.hpp"

namespace {

using story_test::Queued;

struct BookTest : story_test::StoryScene {
    engine::GameObject* canvas = nullptr;
    engine::Button* page = nullptr;

    void SetUp() override {
        build([&](engine::Scene& s) {
            canvas = &s.createObject("BookCanvas");
            // The canvas and the page inside it both start off, so the book has to switch on each
            // of them to show the page.
            canvas->setActive(false);
            auto& pageObject = s.createObject("BookPage", &canvas->transform());
            pageObject.setActive(false);
            page = &pageObject.addComponent<engine::Button>();
            auto& b = s.createObject("Book").addComponent<game::Book>();
            b.player = *player;
            b.btn = *button;
            b.btnCanvas = *canvas;
            b.bookImage = *page;
            b.joysticks = *joysticks;
        });
    }
};

TEST_F(BookTest, OpeningShowsThePageOverHiddenJoysticksAndChangesNothingElse) {
    press();
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_TRUE(page->gameObject().activeSelf());
    EXPECT_TRUE(hidden(*joysticks));
    // The joysticks are hidden but stay active, so hiding them must not deactivate the object.
    EXPECT_TRUE(joysticks->activeSelf());
    EXPECT_TRUE(button->activeSelf());
    f.frames(2);
    EXPECT_TRUE(exists("Book"));
    EXPECT_FALSE(record->hasSafeKey);
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(events().empty());
}

TEST_F(BookTest, TappingThePageGivesThePassword) {
    press();
    page->onClick.invoke();
    EXPECT_FALSE(hidden(*joysticks));
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_TRUE(record->hasSafeKey);
    EXPECT_EQ(queued(), (Queued{{"Definetely! 3-1-7-4", 2, -1}}));
    EXPECT_EQ(events(), std::vector<std::string>{"Book_founded"});
    f.frames(1);
    EXPECT_FALSE(exists("Book"));
    EXPECT_EQ(objectiveLater(), "Take the gun from safe");
}

}  // namespace
