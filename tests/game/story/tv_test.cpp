/*
 * Plays the TV's glitch noise and turns the set off through the shared button, following the
 * sound, the event, the ad request and the object's removal.
 */
#include "game/story/tv.hpp"

#include "game/shell/ads_manager.hpp"
#include "tests/game/story/story_scene.hpp"

namespace {

struct TvTest : story_test::StoryScene {
    game::TV* tv = nullptr;
    engine::AudioSource* source = nullptr;

    void SetUp() override {
        build([&](engine::Scene& s) {
            s.createObject("Ads").addComponent<game::AdsManager>();
            auto& o = s.createObject("TV");
            source = &o.addComponent<engine::AudioSource>();
            source->playWhenEnabled = false;
            // Quiet at first, so that full volume proves soundTvGlitch() sets it.
            source->setVolume(0.2f);
            tv = &o.addComponent<game::TV>();
            tv->tvButton = *button;
            tv->player = *player;
            tv->tvGlitch = story_test::clip("tvGlitch");
        });
    }
};

TEST_F(TvTest, TheGlitchNoisePlaysLoopedAtFullVolume) {
    tv->soundTvGlitch();
    ASSERT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip()->name(), "tvGlitch");
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_TRUE(source->loop());
    f.seconds(5);  // longer than the clip
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(TvTest, TurningItOffAsksForAnAdAndSilencesItForGood) {
    tv->soundTvGlitch();
    // Taken while the source exists: it is destroyed with the TV in the frame below, and after
    // that only the audio backend can say whether the voice still plays.
    const engine::VoiceId voice = source->voiceId();
    press();
    EXPECT_EQ(events(), std::vector<std::string>{"Tv_turned_off"});
    EXPECT_FALSE(button->activeSelf());
    f.frames(1);
    EXPECT_FALSE(exists("TV"));
    EXPECT_FALSE(audio->isPlaying(voice));
    // By now the TV is gone, so a request still waiting must not depend on it.
    f.seconds(2.1);
    EXPECT_EQ(f.ads.requestCount, 1u);
}

}  // namespace
