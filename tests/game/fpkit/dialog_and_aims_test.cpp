/*
 * Checks the message line, the objective label and the player's item record by running the engine
 * for set times. `DialogHelper` queues messages and shows them one after another by enabling the
 * text line, while `AimsText` gives each objective its own delay, so objectives do not wait for
 * one another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/debug.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using game::DialogHelper;

// These components talk a lot in debug lines; keep them out of the test output.
using Quiet = testing_support::LogCapture;

// The message line (disabled at the start) with its DialogHelper, and the objective label.
struct FpkitText : ::testing::Test {
    Quiet quiet;
    testing_support::EngineFixture f;
    DialogHelper* dialog = nullptr;
    engine::Text* line = nullptr;
    engine::Text* aim = nullptr;

    void SetUp() override {
        f.scene(0, [&](engine::Scene& s) {
            auto& player = s.createObject("Player");
            dialog = &player.addComponent<DialogHelper>();
            line = &s.createObject("Message").addComponent<engine::Text>();
            line->setEnabled(false);
            dialog->text = *line;
            auto& objective = s.createObject("Objective");
            aim = &objective.addComponent<engine::Text>();
            objective.addComponent<game::AimsText>();
        });
        f.frames(1);
    }

    // Runs `seconds` and returns, per whole second, the text on the line at its middle ("" when hidden).
    std::vector<std::string> sampleSeconds(int seconds) {
        std::vector<std::string> out;
        for (int s = 0; s < seconds; ++s) {
            // Sampling in the middle of a second stays half a second away from the changes, which
            // fall on whole seconds in the queue test.
            f.seconds(0.5);
            out.push_back(line->enabled() ? line->text : "");
            f.seconds(0.5);
        }
        return out;
    }
};

TEST_F(FpkitText, QueuedMessagesFollowOneAnotherWithTheirDelays) {
    dialog->showMessage("one", 2, 1);
    dialog->showMessage("two", 2, 1);
    dialog->showMessage("three", 2, 1);
    dialog->showMessage("four", 2);
    // The third argument is a wait before the message, the second its time on screen. "one" waits
    // through second 0 and shows in 1 and 2; "four" has no wait, so it follows "three" directly in
    // 9 and 10, and second 11 is empty.
    const std::vector<std::string> expected{"",      "one", "one", "",     "two",  "two",
                                            "",      "three", "three", "four", "four", ""};
    EXPECT_EQ(sampleSeconds(12), expected);
    EXPECT_TRUE(dialog->messages.empty());
    EXPECT_FALSE(dialog->messageOnScreen);
}

TEST_F(FpkitText, AMessageWithoutATimeLimitBlocksEveryLaterOne) {
    dialog->showMessage("for ever");
    dialog->showMessage("never", 1);
    EXPECT_EQ(sampleSeconds(5), std::vector<std::string>(5, "for ever"));
    // The message on screen stays in the queue while it shows, so it counts along with the waiting
    // one.
    EXPECT_EQ(dialog->messages.size(), 2u);
}

TEST_F(FpkitText, MessagesWaitWhileTheGameIsPaused) {
    dialog->showMessage("hold", 1);
    engine::Time::setTimeScale(0);
    f.seconds(3);
    EXPECT_TRUE(line->enabled());
    engine::Time::setTimeScale(1);
    // The 3 paused seconds used up none of the message's 1; the extra 0.05 leaves room for frame
    // steps.
    f.seconds(1.05);
    EXPECT_FALSE(line->enabled());
}

TEST_F(FpkitText, ObjectivesAppearFiveSecondsAfterEachChange) {
    auto* aims = game::AimsText::get();
    ASSERT_NE(aims, nullptr);
    aims->setAim_FindSafe();
    f.seconds(2);
    aims->setAim_FindBook();
    EXPECT_EQ(aim->text, "");
    // Now 5.05 seconds after the first objective and 3.05 after the second, which neither
    // cancelled the first nor restarted its wait.
    f.seconds(3.05);
    EXPECT_EQ(aim->text, "Find a safe");
    f.seconds(2);
    EXPECT_EQ(aim->text, "Find a book with a password");
}

TEST_F(FpkitText, EmptyAimBlanksAtOnceButAWaitingObjectiveStillLands) {
    game::AimsText::get()->setAim_TakeGun();
    game::AimsText::get()->setAim_emptyAim();
    EXPECT_EQ(aim->text, "");
    f.seconds(5.05);
    EXPECT_EQ(aim->text, "Take the gun from safe");
}

TEST(PlayerRecord, ItemsCountIntoTheirCircles) {
    Quiet quiet;
    testing_support::EngineFixture f;
    game::Player* p = nullptr;
    f.scene(0, [&](engine::Scene& s) { p = &s.createObject("Player").addComponent<game::Player>(); });
    f.frames(1);
    // Ids 2 to 5 count into slot 1, which is still false at 3 and turns true at 4.
    for (int id : {2, 3, 4}) p->addGovnoObject(id);
    EXPECT_EQ(p->govnoObjects[1], 3);
    EXPECT_FALSE(p->getGovnoObjects()[1]);
    p->addGovnoObject(5);
    EXPECT_TRUE(p->getGovnoObjects()[1]);
    p->addGovnoObject(1);
    p->addGovnoObject(1);
    EXPECT_EQ(p->govnoObjects[0], 2);
    // The counts expected below take in three of these six ids, one in each of the last three
    // slots; the rest change nothing.
    for (int id : {6, 7, 8, 0, 9, -3}) p->addGovnoObject(id);
    EXPECT_EQ(p->getGovnoObjects(), (std::array<bool, 5>{true, true, true, true, true}));
    EXPECT_EQ(p->govnoObjects, (std::array<int32_t, 5>{2, 4, 1, 1, 1}));
    EXPECT_EQ(game::Player::get(), p);
}

}  // namespace
