// The survival rules on a small hand-built scene: the player, the Grisk and
// its spawner, the receipt, an ad manager and the death animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player_death_anim.hpp"
#include "game/shell/ads_manager.hpp"
#include "game/stalker/grisk.hpp"
#include "game/survival/note_list.hpp"
#include "game/survival/spawn_items.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "game/survival/survival_intro.hpp"
#include "game/survival/survival_item.hpp"
#include "game/survival/survival_player.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using testing_support::EngineFixture;

constexpr int kSurvival = 2;
constexpr int kMenu = 0;

// Engine and services with every log line kept; the random source is the test's.
struct World : testing_support::ServicesFixture, EngineFixture {
    // A null source leaves the choice to the engine fixture; tests that count on certain draws
    // pass a sequence.
    explicit World(std::unique_ptr<engine::RandomSource> random = nullptr)
        : EngineFixture(Log::Captured, std::move(random)) {
        // The services base is listed first, so it is built before the engine and destroyed after
        // it, and outlives the engine that is handed its services.
        provideTo(*engine);
    }

    // These point into the scene built last and are refilled by each run of the builder. After a
    // retry they lead to the new scene; an object destroyed in play leaves its pointer dangling.
    game::SurvivalPlayer* player = nullptr;
    game::Grisk* grisk = nullptr;
    game::SurvivalGriskSpawner* spawner = nullptr;
    game::noteList* receipt = nullptr;
    engine::FilmGrain* grain = nullptr;
    engine::AnalogGlitch* glitch = nullptr;
    GameObject* button = nullptr;
    GameObject* winScreen = nullptr;
    GameObject* gameover = nullptr;
    GameObject* deathGrisk = nullptr;
    engine::Text* message = nullptr;
    std::vector<engine::Text*> lines;
    int builds = 0;

    // The scene as index 2 (and an empty menu as 0), loaded at once.
    void build(float killDistance = 1.5f) {
        scene(kMenu, [](engine::Scene&) {}, false);
        // The builder is kept and run again on a retry, after build() has returned, so it takes
        // killDistance by value; a reference would dangle.
        scene(kSurvival, [this, killDistance](engine::Scene& s) {
            ++builds;
            // The old entries belong to the scene that a rebuild replaces.
            lines.clear();
            s.createObject("AdsManager").addComponent<game::AdsManager>();
            GameObject& ui = s.createObject("Canvas");
            ui.addComponent<engine::Canvas>();
            button = &s.createObject("PickupButton", &ui.transform());
            button->addComponent<engine::RectTransform>();
            button->addComponent<engine::Button>();
            button->setActive(false);
            GameObject& msg = s.createObject("MessageText", &ui.transform());
            msg.addComponent<engine::RectTransform>();
            message = &msg.addComponent<engine::Text>();
            message->setEnabled(false);

            GameObject& body = s.createObject("Player");
            body.transform().setPosition({0, 1, 0});
            player = &body.addComponent<game::SurvivalPlayer>();
            // The kill needs a distance strictly below this, so 0 makes the Grisk harmless even at
            // 0.01.
            player->killDistance = killDistance;
            body.addComponent<game::DialogHelper>().text = *message;
            GameObject& cam = s.createObject("Camera", &body.transform());
            grain = &cam.addComponent<engine::FilmGrain>();
            glitch = &cam.addComponent<engine::AnalogGlitch>();
            player->cam = *grain;
            player->glitch = *glitch;
            winScreen = &s.createObject("WinScreen");
            winScreen->setActive(false);
            player->winScreen = *winScreen;

            GameObject& g = s.createObject("Grisk");
            // Well past 20, where the screen effects begin, and far out of killing range.
            g.transform().setPosition({0, 1, 100});
            grisk = &g.addComponent<game::Grisk>();
            grisk->player = &body.transform();
            spawner = &s.createObject("Spawner").addComponent<game::SurvivalGriskSpawner>();
            spawner->player = *player;
            spawner->grisk = *grisk;

            GameObject& joysticks = s.createObject("Joysticks", &ui.transform());
            joysticks.addComponent<engine::RectTransform>();
            receipt = &s.createObject("Receipt").addComponent<game::noteList>();
            receipt->joysticks = *joysticks.getComponent<engine::RectTransform>();
            GameObject& sheet = s.createObject("ReceiptImage", &ui.transform());
            sheet.addComponent<engine::RectTransform>();
            receipt->receiptImage = sheet.addComponent<engine::Button>();
            sheet.setActive(false);
            const char* unticked[5] = {"   candlE", "   photo (0/4)", "   gingEr", "   doll", "   knifE"};
            for (size_t i = 0; i < 5; ++i) {
                GameObject& line = s.createObject("Line" + std::to_string(i), &sheet.transform());
                line.addComponent<engine::RectTransform>();
                auto& t = line.addComponent<engine::Text>();
                t.text = unticked[i];
                receipt->texts[i] = t;
                lines.push_back(&t);
            }

            GameObject& death = s.createObject("DeathAnim");
            deathGrisk = &s.createObject("DeathGrisk", &death.transform());
            deathGrisk->setActive(false);
            gameover = &s.createObject("GameOverScreen");
            gameover->setActive(false);
            auto& animator = death.addComponent<engine::Animator>();
            animator.setEnabled(false);
            auto& anim = death.addComponent<game::PlayerDeathAnim>();
            anim.animator = animator;
            anim.griskObject = *deathGrisk;
            anim.gameoverScreen = *gameover;
        });
        frames(2);
    }

    // An item of kind `id` as the spawner leaves it; picked up at once.
    void pickUp(int id) {
        GameObject& o = current().createObject("Item" + std::to_string(id));
        auto& item = o.addComponent<game::SurvivalItem>();
        item.id = id;
        item.btn = *button;
        item.player = player->gameObject();
        frame();
        item.onBtnClicked();
        // The item is destroyed at the end of this frame, so it is gone when the helper returns.
        frame();
    }

    // The Grisk shown at `distance` straight ahead of the player, level with it.
    void showGriskAt(float distance) {
        grisk->setVisible(true);
        grisk->transform().setPosition(player->transform().position() + Vec3(0, 0, distance));
    }

    int eventCount(const std::string& name) const {
        return static_cast<int>(std::count(analytics.events.begin(), analytics.events.end(), name));
    }
    std::vector<std::string> receiptLines() const {
        std::vector<std::string> out;
        for (auto* t : lines) out.push_back(t->text);
        return out;
    }
    engine::Vec4 fog() { return engine::renderSettings(current()).fogColor; }
};

// With eight items in all, the share is collected / 8: 7 gives 0.875. Counts 0 and 1 both give
// 0.125, which keeps the value above zero; the spawner's pause bounds grow as it shrinks.
TEST(SurvivalPlayer, TheMultiplierIsAnEighthUntilTwoItemsThenTheShareCollected) {
    World w;
    w.build();
    const struct {
        int collected;
        float multiplier;
    } rows[] = {{0, 0.125f}, {1, 0.125f}, {2, 0.25f}, {4, 0.5f}, {7, 0.875f}, {8, 1.0f}};
    for (const auto& r : rows) {
        w.player->collectedItems = r.collected;
        EXPECT_FLOAT_EQ(w.player->getCollectedItemsMultiplier(), r.multiplier) << r.collected << " items";
    }
    EXPECT_TRUE(w.log().contains("multiplier 0.875"));
}

// The expected bounds equal 10 and 45 divided by the multiplier: five items give 10 / 0.625 = 16
// and 45 / 0.625 = 72, and no items give 10 / 0.125 = 80 and 45 / 0.125 = 360.
TEST(SurvivalGriskSpawner, ThePauseBoundsShrinkWithTheItemsCollected) {
    const struct {
        int collected;
        const char* bounds;
    } rows[] = {{0, " min 80 max 360"}, {1, " min 80 max 360"}, {2, " min 40 max 180"},
                {4, " min 20 max 90"},  {5, " min 16 max 72"},  {8, " min 10 max 45"}};
    for (const auto& r : rows) {
        World w;
        w.build();
        w.player->collectedItems = r.collected;
        // The spawner from build() has already logged its bounds for zero items, which would
        // satisfy the first two rows by itself.
        w.log().lines.clear();
        // A second spawner starts its first cycle with the new count.
        auto& fresh = w.current().createObject("Fresh").addComponent<game::SurvivalGriskSpawner>();
        // Filled in before the frame in which the new spawner starts and reads the count.
        fresh.player = *w.player;
        fresh.grisk = *w.grisk;
        w.frame();
        EXPECT_TRUE(w.log().contains(r.bounds)) << r.collected << " items:\n" << w.log().text();
    }
}

TEST(SurvivalGriskSpawner, TheFirstGriskComesAfterThePauseInRealTimeAndGoesWhenUnseen) {
    // Draws: the pause (0: the lower bound, 80 s), the spot (two heads: -1, -1),
    // the lifetime (0: 2 s).
    World w(std::make_unique<engine::SequenceRandomSource>(std::vector<float>{0, 0.9f, 0.9f, 0}));
    w.build(0);
    // With game time frozen, a wait on scaled time would not end, so the Grisk's arrival shows
    // which clock counts.
    engine::Time::setTimeScale(0);  // the pause and the lifetime run on real time
    w.seconds(79.9);
    EXPECT_FALSE(w.grisk->griskEnabled);
    w.seconds(0.2);
    ASSERT_TRUE(w.grisk->griskEnabled);
    const Vec3 at = w.grisk->transform().position();
    EXPECT_NEAR(at.x, -1, 1e-4);
    EXPECT_NEAR(at.y, -1, 1e-4);  // one unit below ground height, whatever the player's height
    EXPECT_NEAR(at.z, -1, 1e-4);
    EXPECT_EQ(w.spawner->griskTestPos, at);
    // Brings the Grisk's age to about 1.9 s, just inside its lifetime of 2 s; the next wait takes
    // it to about 2.1 s.
    w.seconds(1.8);
    EXPECT_TRUE(w.grisk->griskEnabled);
    w.seconds(0.2);
    EXPECT_FALSE(w.grisk->griskEnabled);  // never seen: gone after its lifetime
}

// The Grisk comes at 80 s, its lifetime ends at 82 and the first re-check falls at 86. It is out
// of view from 82.6, still there at 85.6 and gone by 87.1, so losing sight of it does not remove
// it at once.
TEST(SurvivalGriskSpawner, ASeenGriskStaysUntilARecheckFindsItOutOfView) {
    World w(std::make_unique<engine::SequenceRandomSource>(std::vector<float>{0, 0.9f, 0.9f, 0}));
    w.build(0);
    w.seconds(80.1);
    ASSERT_TRUE(w.grisk->griskEnabled);
    w.grisk->userSeeGrisk = true;
    w.seconds(2.5);  // lifetime over; re-checks every 4 s of game time from here
    EXPECT_TRUE(w.grisk->griskEnabled);
    w.grisk->userSeeGrisk = false;
    w.seconds(3);
    EXPECT_TRUE(w.grisk->griskEnabled);
    w.seconds(1.5);
    EXPECT_FALSE(w.grisk->griskEnabled);
}

TEST(SurvivalGriskSpawner, CandidateSpotsFollowTheRadiiAsItemsBringThemDown) {
    // The first draw is the pending pause's; then tails with 0.2, heads with 1.
    World w(std::make_unique<engine::SequenceRandomSource>(std::vector<float>{0.2f, 0, 0.2f, 1}));
    // A draw of 0.2 makes the pending pause 80 + 0.2 * 280 = 136 s, so the spawner takes no
    // further draw while the items are picked up, and the rest of the sequence is left for the
    // spots.
    w.build();
    for (int id = 1; id <= 8; ++id) w.pickUp(id);
    // Each item lowers the minimum by 1 and the maximum by 2: -1 and 18 after one, -8 and 4 after
    // eight.
    EXPECT_FLOAT_EQ(w.spawner->griskMinSpawnRadius, -8);
    EXPECT_FLOAT_EQ(w.spawner->griskMaxSpawnRadius, 4);
    // Three different coordinates, so a mixed-up axis shows; the height of 5 must not reach the
    // spots, whose y is 0.
    w.player->transform().setPosition({10, 5, 20});
    std::vector<Vec3> seen;
    // The first call draws 0 (tails), 0.2 for -8 + 0.2 * 12 = -5.6, and 1 (heads) for -1. The
    // sequence then starts over: 0.2 is tails and 0 gives -8, 0.2 is tails again and 1 gives 4.
    for (int i = 0; i < 4; ++i) seen.push_back(w.spawner->getGriskPossiblePosition());
    for (const Vec3& p : seen) {
        EXPECT_EQ(p.y, 0);
        for (float offset : {p.x - 10, p.z - 20}) {
            EXPECT_TRUE(offset == -1 || (offset >= -8 && offset <= 4)) << offset;
        }
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), Vec3(4.4f, 0, 19)), seen.end());  // -5.6 and -1
    // Tails on both axes reach the two radii exactly.
    EXPECT_NE(std::find(seen.begin(), seen.end(), Vec3(2, 0, 24)), seen.end());
}

TEST(SurvivalPlayer, TheGriskKillsOnlyWhenShownAndStrictlyNearerThanTheKillDistance) {
    World w;
    w.build(1.5f);
    w.showGriskAt(1.5f);
    w.frames(3);
    EXPECT_FALSE(w.player->gameover);
    w.grisk->setVisible(false);
    w.showGriskAt(0.5f);
    // No frame runs between showing and hiding, so the player meets the Grisk at 0.5 only while it
    // is hidden.
    w.grisk->setVisible(false);
    w.frames(3);
    EXPECT_FALSE(w.player->gameover);  // hidden: harmless however close

    w.showGriskAt(1.49f);
    w.frame();
    EXPECT_TRUE(w.player->gameover);
    w.frames(2);
    EXPECT_EQ(w.eventCount("Survival_player_dead"), 1);
    // Destroyed by the death, so w.grisk must not be used from here on.
    EXPECT_EQ(w.current().find("Grisk"), nullptr);
    EXPECT_TRUE(w.deathGrisk->activeSelf());
    EXPECT_TRUE(w.current().find("DeathAnim")->getComponent<engine::Animator>()->enabled());
    EXPECT_EQ(w.ads.requests.size(), 0u);
    w.seconds(2.1);
    EXPECT_EQ(w.ads.requests.size(), 1u);  // the death asks for an ad after its 2 s
    // Called by hand, since this animator has no states whose playback could call it.
    w.current().find("DeathAnim")->getComponent<game::PlayerDeathAnim>()->showRetryScreen();
    EXPECT_TRUE(w.gameover->activeSelf());
}

// At 0.02 s a step the Grisk stays within reach for all five steps of the frame, so the later ones
// meet the same condition and must not report the death again.
TEST(SurvivalPlayer, ADeathInAFrameOfSeveralStepsIsCountedOnce) {
    World w;
    w.build(1.5f);
    w.showGriskAt(1);
    w.frame(0.1);  // five physics steps before the destroy lands
    EXPECT_EQ(w.eventCount("Survival_player_dead"), 1);
}

TEST(SurvivalPlayer, TheScreenEffectsFollowTheGrisksDistance) {
    World w;
    w.build(0);
    const struct {
        bool shown;
        float distance;
        float a;
    } rows[] = {{false, 5, 0}, {true, 15, 0.5f}, {true, 25, 0}, {true, 20, 0}, {true, 10, 1}, {true, 0.01f, 1.999f}};
    // One world serves all the rows, so a row with 0 after a visible effect also checks that it
    // falls back to nothing.
    for (const auto& r : rows) {
        w.grisk->setVisible(r.shown);
        w.grisk->transform().setPosition(w.player->transform().position() + Vec3(0, 0, r.distance));
        w.frames(2);
        SCOPED_TRACE(std::to_string(r.distance) + (r.shown ? " shown" : " hidden"));
        EXPECT_NEAR(w.grain->intensity, r.a, 1e-3);
        EXPECT_NEAR(w.glitch->scanLineJitter, r.a / 4.5f, 1e-3);
        EXPECT_NEAR(w.glitch->horizontalShake, r.a / 27.5f, 1e-3);
        EXPECT_NEAR(w.fog().r, 0.2f * r.a, 1e-3);
        EXPECT_EQ(w.fog().g, 0);
        EXPECT_EQ(w.fog().b, 0);
        EXPECT_EQ(w.fog().a, 1);
    }
}

TEST(SurvivalPlayer, AfterTheDeathTheScreenEffectsKeepTheirLastValues) {
    World w;
    w.build(1.5f);
    w.showGriskAt(5);
    w.frames(2);
    const float grain = w.grain->intensity;
    // (20 - 5) / 10 = 1.5, and the fog's red is 0.2 * 1.5 = 0.3. At distance 1 the strength would
    // be 1.9, so an update after the death would show.
    EXPECT_NEAR(grain, 1.5f, 1e-3);
    w.showGriskAt(1);
    w.frames(5);
    ASSERT_TRUE(w.player->gameover);
    EXPECT_EQ(w.grain->intensity, grain);
    EXPECT_NEAR(w.fog().r, 0.3f, 1e-3);
}

TEST(SurvivalPlayer, TheWinIsAnnouncedOnceAndItsScreenStaysUp) {
    World w;
    w.build();
    w.player->collectedItems = w.player->allItemsCount;
    // The count stays complete for all 30 frames; the event must still go out just once.
    w.frames(30);
    EXPECT_EQ(w.eventCount("Survival_player_win"), 1);
    EXPECT_TRUE(w.winScreen->activeSelf());
}

TEST(SurvivalPlayer, TheEndScreensLeaveForTheMenuOrPlayAgain) {
    World w;
    w.build();
    w.player->onRetryPressed();
    // The scene change lands in this frame; the builder then points w.player at the new player,
    // which the menu press below uses.
    w.frame();
    EXPECT_EQ(w.current().buildIndex(), kSurvival);
    EXPECT_EQ(w.builds, 2);  // built afresh
    w.player->onMenuPressed();
    w.frame();
    EXPECT_EQ(w.current().buildIndex(), kMenu);
    EXPECT_EQ(w.analytics.events.back(), "Survival_go_to_menu");
    EXPECT_EQ(w.eventCount("Survival_retry_pressed"), 1);
    EXPECT_EQ(w.eventCount("Survival_started"), 2);
}

TEST(SurvivalItem, APickUpCountsEverywhereAndTakesTheItemAway) {
    World w;
    w.build();
    // Shown first, because build() leaves the button hidden and the check after the pick-up would
    // pass by itself.
    w.button->setActive(true);
    w.pickUp(7);
    EXPECT_FALSE(w.button->activeSelf());
    EXPECT_EQ(w.player->collectedItems, 1);
    // Id 7 goes to slot 3: 1 has slot 0, the photo ids 2 to 5 share slot 1, and 6 to 8 take slots
    // 2 to 4.
    EXPECT_EQ(w.receipt->govnoObjects[3], 1);
    EXPECT_EQ(w.analytics.events.back(), "Survival_collected_items_1");
    EXPECT_FLOAT_EQ(w.spawner->griskMinSpawnRadius, -1);
    EXPECT_FLOAT_EQ(w.spawner->griskMaxSpawnRadius, 18);
    EXPECT_EQ(w.message->text, "Just what I need");
    EXPECT_TRUE(w.message->enabled());
    EXPECT_EQ(w.current().find("Item7"), nullptr);
    w.seconds(2.1);
    EXPECT_FALSE(w.message->enabled());
}

TEST(SurvivalItem, OnlyTheSecondPickUpAsksForAnAd) {
    World w;
    w.build();
    std::vector<size_t> ads;
    for (int id : {1, 2, 3, 4}) {
        w.pickUp(id);
        // Outlasts the 2 s an ad request waits, so one asked for by this pick-up is in the total
        // below.
        w.seconds(2.1);
        ads.push_back(w.ads.requests.size());
    }
    EXPECT_EQ(ads, (std::vector<size_t>{0, 1, 1, 1}));
}

TEST(SurvivalItem, ASecondPressInTheSameFrameCountsNothing) {
    World w;
    w.build();
    GameObject& o = w.current().createObject("Item");
    auto& item = o.addComponent<game::SurvivalItem>();
    item.id = 1;
    item.btn = *w.button;
    item.player = w.player->gameObject();
    w.frame();
    item.onBtnClicked();
    // pickUp() would run a frame in between. Here the item is not yet destroyed, so its handler
    // can be called a second time and has to ignore the call.
    item.onBtnClicked();
    w.frame();
    EXPECT_EQ(w.player->collectedItems, 1);
    EXPECT_EQ(w.eventCount("Survival_collected_items_2"), 0);
}

TEST(NoteList, TheReceiptLinesTickAsTheItemsComeIn) {
    World w;
    w.build();
    using Lines = std::vector<std::string>;
    w.receipt->updateTexts();
    EXPECT_EQ(w.receiptLines(), (Lines{"   candlE", "   photo (0/4)", "   gingEr", "   doll", "   knifE"}));
    const struct {
        int id;
        Lines lines;
    } rows[] = {
        {2, {"   candlE", "   photo (1/4)", "   gingEr", "   doll", "   knifE"}},
        {1, {"V  candlE", "   photo (1/4)", "   gingEr", "   doll", "   knifE"}},
        {3, {"V  candlE", "   photo (2/4)", "   gingEr", "   doll", "   knifE"}},
        {4, {"V  candlE", "   photo (3/4)", "   gingEr", "   doll", "   knifE"}},
        {6, {"V  candlE", "   photo (3/4)", "V  gingEr", "   doll", "   knifE"}},
        {5, {"V  candlE", "V  photo (4/4)", "V  gingEr", "   doll", "   knifE"}},
        {8, {"V  candlE", "V  photo (4/4)", "V  gingEr", "   doll", "V  knifE"}},
        {7, {"V  candlE", "V  photo (4/4)", "V  gingEr", "V  doll", "V  knifE"}},
    };
    // The counts build up from row to row: the photo line passes through 1, 2 and 3 and gets its V
    // only when id 5 brings the fourth.
    for (const auto& r : rows) {
        w.pickUp(r.id);
        w.receipt->onBtnClicked();
        EXPECT_EQ(w.receiptLines(), r.lines) << "after id " << r.id;
        w.receipt->onReceiptClicked();
    }
}

TEST(NoteList, OpeningHidesTheJoysticksAndClosingBringsThemBack) {
    World w;
    w.build();
    auto& joysticks = w.current().find("Canvas/Joysticks")->transform();
    // The sheet is inactive until the first opening, so the search needs `true` to find it.
    GameObject& sheet = *w.current().find("Canvas/ReceiptImage", true);
    w.receipt->onBtnClicked();
    EXPECT_TRUE(sheet.activeSelf());
    EXPECT_EQ(joysticks.localScale(), Vec3(0, 0, 0));
    w.receipt->onReceiptClicked();
    EXPECT_FALSE(sheet.activeSelf());
    EXPECT_EQ(joysticks.localScale(), Vec3(1, 1, 1));
}

TEST(NoteList, IdsOutsideTheReceiptCountNowhere) {
    World w;
    w.build();
    // The receipt has five slots, so an id such as 9 taken as an index would write past the array;
    // these ids must leave every slot at zero.
    for (int id : {0, 9, -3}) w.receipt->addGovnoObject(id);
    EXPECT_EQ(w.receipt->govnoObjects, (std::array<int32_t, 5>{}));
    EXPECT_TRUE(w.log().contains("id9"));
    EXPECT_EQ(game::noteList::slotOf(1), 0);
    for (int id : {2, 3, 4, 5}) EXPECT_EQ(game::noteList::slotOf(id), 1);
    EXPECT_EQ(game::noteList::slotOf(6), 2);
    EXPECT_EQ(game::noteList::slotOf(8), 4);
}

TEST(SurvivalIntro, TheEndOfTheOpeningHandsOverToPlay) {
    EngineFixture f;
    GameObject* player = nullptr;
    engine::Canvas* canvas = nullptr;
    game::SurvivalIntro* intro = nullptr;
    f.load([&](engine::Scene& s) {
        player = &s.createObject("Player");
        player->setActive(false);
        canvas = &s.createObject("Canvas").addComponent<engine::Canvas>();
        // Only the canvas component is disabled here, while the player's whole object is inactive;
        // the intro has to undo each in the matching way.
        canvas->setEnabled(false);
        intro = &s.createObject("Intro").addComponent<game::SurvivalIntro>();
        intro->player = *player;
        intro->canvas = *canvas;
    });
    f.frame();
    intro->animationFinished();
    f.frame();
    EXPECT_TRUE(player->activeSelf());
    EXPECT_TRUE(canvas->enabled());
    EXPECT_EQ(f.current().find("Intro"), nullptr);
}

// The item spawner on bare points: the items it made, in the order of the
// points they stand on.
struct Spawning : ::testing::Test {
    // Held by pointer because the random source goes in at construction and each run() brings its
    // own draws.
    std::unique_ptr<World> w;
    std::vector<std::string> made;

    std::vector<Vec3> run(const std::vector<Vec3>& points, int templates, std::vector<float> draws = {}) {
        w = std::make_unique<World>(draws.empty() ? nullptr
                                                  : std::make_unique<engine::SequenceRandomSource>(std::move(draws)));
        // This world has its own Grisk spawner, which takes the first value of `draws` for its
        // pause before the item spawner draws.
        w->build();
        GameObject& o = w->current().createObject("SpawnItems");
        auto& spawn = o.addComponent<game::SpawnItems>();
        spawn.pickupButton = *w->button;
        spawn.player = w->player->gameObject();
        for (size_t i = 0; i < points.size(); ++i) {
            GameObject& p = w->current().createObject("Point" + std::to_string(i));
            p.transform().setPosition(points[i]);
            spawn.objectsTransforms.emplace_back(p);
        }
        // The templates are functions the spawner calls for the items it places, so one left over
        // makes no object and the search below skips it.
        for (int k = 0; k < templates; ++k)
            spawn.models.push_back([k](engine::Scene& s) -> GameObject& {
                GameObject& item = s.createObject("Template" + std::to_string(k));
                item.addComponent<game::SurvivalItem>().id = k + 1;
                return item;
            });
        w->frames(2);
        std::vector<Vec3> at;
        for (int k = 0; k < templates; ++k)
            if (GameObject* item = w->current().find("Template" + std::to_string(k))) {
                at.push_back(item->transform().position());
                auto* si = item->getComponent<game::SurvivalItem>();
                EXPECT_EQ(si->btn.get(), w->button);
                EXPECT_EQ(si->player.get(), &w->player->gameObject());
            }
        return at;
    }
};

// Equal numbers leave nothing to thin out, so points 1 apart all stay, although 10 apart counts as
// a cluster further down.
TEST_F(Spawning, AsManyPointsAsTemplatesPutTemplateKOnPointK) {
    const std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(run(points, 3), points);
}

TEST_F(Spawning, FewerPointsThanTemplatesPlaceOnePerPointAndLeaveTheRest) {
    const std::vector<Vec3> points{{0, 0, 0}, {100, 0, 0}};
    EXPECT_EQ(run(points, 4), points);
    // Two points take templates 0 and 1; templates 2 and 3 are the two left over.
    EXPECT_EQ(w->current().find("Template2"), nullptr);
    EXPECT_TRUE(w->log().contains("2 left unplaced"));
}

TEST_F(Spawning, ClusteredPointsAreThinnedAndTheSurvivorsKeepTheirOrder) {
    // After the spawner's pause (the first draw), index pairs (0, 1): 10
    // apart, point 0 goes; (2, 0): 200 apart, kept; (1, 1): the point at 210
    // with itself goes.
    const std::vector<Vec3> points{{0, 0, 0}, {10, 0, 0}, {210, 0, 0}, {420, 0, 0}};
    // With four points, 0.1 and 0.3 become indices 0 and 1 (0.4 and 1.2 cut down). With three
    // left, 0.7 and 0.1 give 2 and 0, and 0.4 twice gives 1 and 1. Thinning stops at two points,
    // one per template.
    EXPECT_EQ(run(points, 2, {0, 0.1f, 0.3f, 0.7f, 0.1f, 0.4f, 0.4f}), (std::vector<Vec3>{{10, 0, 0}, {420, 0, 0}}));
}

TEST_F(Spawning, FarApartPointsGiveUpAfterABoundedNumberOfDraws) {
    // After the spawner's pause (0), the draws pick index 1 against index 0,
    // 100 apart: never a cluster, so only the bound ends the thinning, each
    // draw after it removing the first drawn point.
    const std::vector<Vec3> points{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}};
    // Once the bound is reached, 0.3 picks index 1 of five (the point at 100), index 1 of four
    // (200) and index 0 of three (0), which leaves 300 and 400.
    EXPECT_EQ(run(points, 2, {0.0f, 0.3f}), (std::vector<Vec3>{{300, 0, 0}, {400, 0, 0}}));
    EXPECT_TRUE(w->log().contains("no cluster found"));
}

}  // namespace
