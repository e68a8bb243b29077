/*
 * Checks the puzzle of the five circles from both ends. The Circles tests put item ids straight
 * into the story record, then call updateCircles() or press the button, and read the result from
 * the circle colours, the flag and the queued remark. Items have to be recorded before that call,
 * since it decides between the remark and the ending. The last test covers the supply side: a
 * clicked GovnoItem enters its own id into the same record.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/box_collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "game/story/end_animation.hpp"
#include "game/story/govno.hpp"
#include "game/story/govno_item.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

using engine::Vec3;
using engine::Vec4;

const Vec4 kPainted{1, 0, 0, 1};
const Vec4 kGrey{0.5f, 0.5f, 0.5f, 1};

// The house floor: the five circles in a trigger volume at the origin, their
// button, the effect and the receipt button; the player carries a disabled
// end animation.
struct Circles : ::testing::Test {
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    game::Govno* govno = nullptr;
    engine::GameObject *btn = nullptr, *effect = nullptr, *receiptButton = nullptr, *joysticks = nullptr;
    std::vector<engine::SpriteRenderer*> circles;
    game::EndAnimation* end = nullptr;

    void SetUp() override {
        st.reset();  // a table's cases each build the scene again
        // The old pointers lead into the scene just torn down; left in place, the new five would
        // land behind them and circles[0] to circles[4] would dangle.
        circles.clear();
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            btn = &s.createObject("CirclesButton");
            btn->addComponent<engine::Button>();
            btn->setActive(false);
            effect = &s.createObject("Effect");
            effect->setActive(false);
            receiptButton = &s.createObject("ReceiptButton");
            joysticks = &s.createObject("Joysticks");
            auto& o = s.createObject("Circles");
            o.transform().setPosition({0, 1, 0});
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setTrigger(true);
            box.setSize({3, 2, 3});
            govno = &o.addComponent<game::Govno>();
            govno->btn = *btn;
            govno->govnoEffect = *effect;
            govno->receiptButton = *receiptButton;
            govno->joysticks = *joysticks;
            // The vector and govno->circles share one index, so circle j in a test is slot j in
            // the component.
            for (size_t i = 0; i < 5; ++i) {
                auto& c = s.createObject("Circle" + std::to_string(i), &o.transform());
                circles.push_back(&c.addComponent<engine::SpriteRenderer>());
                circles.back()->color = kPainted;
                govno->circles[i] = *circles.back();
            }
        });
        // Wired here because st, and with it the player, cannot be reached inside the callback
        // above.
        govno->player = *st->player;
        end = &st->player->addComponent<game::EndAnimation>();
        end->setEnabled(false);
        st->f.frames(1);
    }
    void place(std::initializer_list<int> ids) {
        for (int id : ids) st->story->addGovnoObject(id);
    }
    // Runs the listeners directly without asking whether the button is shown, so a test that cares
    // about visibility asserts activeSelf() itself.
    void press() { btn->getComponent<engine::Button>()->onClick.invoke(); }
};

TEST_F(Circles, OnlyCompleteLinesTurnTheirCircleGreyAndAnythingShortIsMissing) {
    // ids are the items placed, and grey holds the indices of the circles expected to change; the
    // others must keep their paint.
    struct Case {
        const char* what;
        std::vector<int> ids;
        std::set<size_t> grey;
    };
    // Item 1 completes circle 0, items 2 to 5 are needed together for circle 1, and items 6 to 8
    // complete circles 2 to 4 between them. In the third case item 5 is absent, so circle 1 alone
    // stays painted although seven of the eight items are in.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"the candle", {1}, {0}},
        {"three photos and everything else", {1, 2, 3, 4, 6, 7, 8}, {0, 2, 3, 4}},
        {"the four photos", {2, 3, 4, 5}, {1}},
        {"ginger, doll and knife", {6, 7, 8}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene empties the record, so items of one case cannot complete a line in the
        // next.
        SetUp();
        for (int id : c.ids) st->story->addGovnoObject(id);
        govno->updateCircles();
        for (size_t j = 0; j < 5; ++j) EXPECT_EQ(circles[j]->color, c.grey.count(j) ? kGrey : kPainted) << "circle " << j;
        EXPECT_EQ(st->queued(), std::vector<std::string>{"There is still something missing 2 -1"});
        EXPECT_FALSE(st->story->griskDestroyed);
        EXPECT_FALSE(effect->activeSelf());
    }
}

TEST_F(Circles, AllFiveLinesDestroyTheGriskAndStartTheEndAnimationFiveSecondsLater) {
    place({1, 2, 3, 4, 5, 6, 7, 8});
    // Entering the volume is what connects the circles to the button; without this move the press
    // would reach no listener.
    st->moveTo({0, 1, 0});
    ASSERT_TRUE(btn->activeSelf());
    press();
    for (auto* c : circles) EXPECT_EQ(c->color, kGrey);
    EXPECT_TRUE(st->story->griskDestroyed);
    EXPECT_EQ(joysticks->transform().localScale(), Vec3(0, 0, 0));
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_TRUE(st->queued().empty());

    // 4.9 and then 0.2 more make 5.1 seconds, which brackets the five-second delay without
    // depending on the exact frame it ends in.
    st->f.seconds(4.9);
    EXPECT_FALSE(end->enabled());
    st->f.seconds(0.2);
    EXPECT_TRUE(end->enabled());
    auto& scene = st->f.current();
    // With true the search includes inactive objects, so a null result means removed, not merely
    // hidden.
    EXPECT_EQ(scene.find("ReceiptButton", true), nullptr);
    EXPECT_EQ(scene.find("Effect", true), nullptr);
    EXPECT_EQ(scene.find("Circles", true), nullptr);
    EXPECT_FALSE(btn->activeSelf());
}

TEST_F(Circles, TheButtonIsTheCirclesOnlyWhileThePlayerStandsInThem) {
    auto& clicks = btn->getComponent<engine::Button>()->onClick;
    clicks.addListener([] {});  // left over from another prop
    st->moveTo({0, 1, 0});
    EXPECT_TRUE(btn->activeSelf());
    // One and not two: on entry the circles replace the listeners they find, so a press cannot
    // also act for another prop.
    EXPECT_EQ(clicks.listenerCount(), 1u);
    EXPECT_TRUE(quiet.contains("player enter"));
    st->moveTo({0, 1, -10});
    EXPECT_FALSE(btn->activeSelf());
    EXPECT_EQ(clicks.listenerCount(), 0u);
    st->moveTo({0, 1, 0});
    // Coming back must not pile up a second listener, or one press would queue the remark twice.
    EXPECT_EQ(clicks.listenerCount(), 1u);
    press();
    EXPECT_EQ(st->queued(), std::vector<std::string>{"There is still something missing 2 -1"});
}

TEST(GovnoItem, TakingAnItemCountsItForItsCircleAndTheItemIsGone) {
    testing_support::LogCapture quiet;
    engine::GameObject *btn = nullptr, *item = nullptr;
    story_test::StoryScene st([&](engine::Scene& s) {
        btn = &s.createObject("ActionButton");
        btn->addComponent<engine::Button>();
        item = &s.createObject("Photo3");
        // Id 4 is one of the four photo ids, 2 to 5, so it is counted in slot 1, where the check
        // below finds a single item.
        item->addComponent<game::GovnoItem>().id = 4;
        item->getComponent<game::GovnoItem>()->btn = *btn;
    });
    item->getComponent<game::GovnoItem>()->player = *st.player;
    item->getComponent<game::GovnoItem>()->onBtnClicked();
    // The log line ends in the object's name, not in its id of 4.
    EXPECT_TRUE(quiet.contains("clicked idPhoto3"));
    EXPECT_FALSE(btn->activeSelf());
    EXPECT_EQ(st.story->govnoObjects[1], 1);
    EXPECT_EQ(st.queued(), std::vector<std::string>{"Just what I need 2 -1"});
    st.f.frame();
    EXPECT_EQ(st.f.current().find("Photo3", true), nullptr);
}

}  // namespace
