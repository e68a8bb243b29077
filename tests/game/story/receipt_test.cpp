/*
 * Checks what the receipt shows against the items recorded on the player. The fixture builds a
 * story scene, keeps plain pointers to its props and hands them to the receipt; the tests record
 * item ids on the story player, call the receipt's click handlers directly and read the lines
 * back. The pointers hold only while the current scene lives, so a rebuild has to refresh them all
 * together.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "game/story/receipt.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

using engine::Vec3;

// The receipt with the lines the scene gives it, closed.
struct ReceiptTest : ::testing::Test {
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    game::Receipt* receipt = nullptr;
    engine::GameObject *image = nullptr, *joysticks = nullptr;
    std::vector<engine::Text*> lines;

    void SetUp() override {
        // Without this the new scene would be built while the old one still stands, since the
        // assignment below frees the old one last.
        st.reset();  // a table's cases each build the scene again
        lines.clear();
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            image = &s.createObject("ReceiptImage");
            auto& b = image->addComponent<engine::Button>();
            image->setActive(false);
            joysticks = &s.createObject("Joysticks");
            receipt = &s.createObject("Receipt").addComponent<game::Receipt>();
            receipt->receiptImage = b;
            receipt->joysticks = *joysticks;
            const char* initial[] = {"   candlE", "   photo", "   gingEr", "   doll", "   knifE"};
            for (size_t i = 0; i < 5; ++i) {
                lines.push_back(&s.createObject("Line" + std::to_string(i)).addComponent<engine::Text>());
                lines.back()->text = initial[i];
                receipt->texts[i] = *lines.back();
            }
        });
        // Set out here because `st` is still null while the scene callback runs.
        receipt->player = *st->player;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (auto* l : lines) out.push_back(l->text);
        return out;
    }
};

TEST_F(ReceiptTest, OpeningItTicksTheCompleteLinesAndCountsThePhotos) {
    struct Case {
        std::vector<int> ids;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{}, {"   candlE", "   photo (0/4)", "   gingEr", "   doll", "   knifE"}},
        {{1}, {"V  candlE", "   photo (0/4)", "   gingEr", "   doll", "   knifE"}},
        {{2}, {"   candlE", "   photo (1/4)", "   gingEr", "   doll", "   knifE"}},
        {{2, 3}, {"   candlE", "   photo (2/4)", "   gingEr", "   doll", "   knifE"}},
        {{2, 3, 5}, {"   candlE", "   photo (3/4)", "   gingEr", "   doll", "   knifE"}},
        {{2, 3, 4, 5}, {"   candlE", "V  photo (4/4)", "   gingEr", "   doll", "   knifE"}},
        {{6}, {"   candlE", "   photo (0/4)", "V  gingEr", "   doll", "   knifE"}},
        {{7, 8}, {"   candlE", "   photo (0/4)", "   gingEr", "V  doll", "V  knifE"}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {"V  candlE", "V  photo (4/4)", "V  gingEr", "V  doll", "V  knifE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ids.size() << " items");
        // The framework has already run this once; running it again empties the player's record,
        // or case {2, 3} would start with the photo of case {2} counted.
        SetUp();
        for (int id : c.ids) st->story->addGovnoObject(id);
        receipt->onBtnClicked();
        EXPECT_EQ(texts(), c.shown);
        EXPECT_TRUE(image->activeSelf());
        // The joysticks are hidden by a zero scale; their object is not switched off.
        EXPECT_EQ(joysticks->transform().localScale(), Vec3(0, 0, 0));
    }
}

TEST_F(ReceiptTest, ClosingItBringsTheJoysticksBack) {
    receipt->onBtnClicked();
    receipt->onReceiptClicked();
    EXPECT_FALSE(image->activeSelf());
    EXPECT_EQ(joysticks->transform().localScale(), Vec3(1, 1, 1));
    // A photo more since: reopening counts it.
    st->story->addGovnoObject(3);
    receipt->onBtnClicked();
    // The count comes from the player's record at the moment of the click: the first opening had
    // left (0/4) here.
    EXPECT_EQ(lines[1]->text, "   photo (1/4)");
}

}  // namespace
