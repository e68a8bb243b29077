/*
 * Opens a note with the shared button, closes it by clicking its picture, and checks that it
 * disappears without a remark, an event, a key or a new objective.
 */
#include "game/story/note.hpp"

#include "tests/game/story/story_scene.hpp"

namespace {

struct NoteTest : story_test::StoryScene {};

TEST_F(NoteTest, ANoteIsReadOnceAndSaysNothing) {
    engine::GameObject* canvas = nullptr;
    engine::Button* picture = nullptr;
    build([&](engine::Scene& s) {
        canvas = &s.createObject("NoteCanvas");
        canvas->setActive(false);
        auto& pictureObject = s.createObject("NotePicture", &canvas->transform());
        // The picture is off as well as its canvas, so the press has to activate both before the
        // note can be seen.
        pictureObject.setActive(false);
        picture = &pictureObject.addComponent<engine::Button>();
        auto& n = s.createObject("Note").addComponent<game::Note>();
        n.player = *player;
        n.btn = *button;
        n.btnCanvas = *canvas;
        n.bookImage = *picture;
        n.joysticks = *joysticks;
    });
    // Sets a known objective first, so the last check can show that reading the note leaves it
    // unchanged.
    game::AimsText::get()->setAim_FindSafe();
    press();
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_TRUE(picture->gameObject().activeSelf());
    EXPECT_TRUE(hidden(*joysticks));
    picture->onClick.invoke();
    EXPECT_FALSE(hidden(*joysticks));
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_FALSE(button->activeSelf());
    f.frames(1);
    EXPECT_FALSE(exists("Note"));
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(record->hasSafeKey);
    EXPECT_EQ(objectiveLater(), "Find a safe");
}

}  // namespace
