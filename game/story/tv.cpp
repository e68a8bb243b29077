/*
 * Loops a glitch noise on the object's own audio source until a button click logs an event, asks
 * for an ad and destroys the object.
 */
#include "game/story/tv.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "game/shell/ads_manager.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

void TV::setup() {
    // The click handler holds a handle instead of this, so a click that comes after the TV is
    // destroyed finds null and does nothing.
    engine::Handle<TV> self(this);
    setBtn(tvButton.get(), [self] {
        if (auto* t = self.get()) t->onTvButtonClicked();
    });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void TV::OnObjectVisibilityChanged(bool) {}

void TV::onTvButtonClicked() {
    logEvent("Tv_turned_off");
    if (auto* ads = AdsManager::get()) ads->showAd();
    if (auto* b = tvButton.get()) b->setActive(false);
    // The glitch noise plays on this object's source, so it goes with it.
    engine::destroy(gameObject());
}

void TV::soundTvGlitch() {
    auto* source = gameObject().getComponent<engine::AudioSource>();
    if (!source) {
        engine::Debug::log("TV: no audio source on " + gameObject().path());
        return;
    }
    source->setClip(tvGlitch);
    source->setVolume(1);
    source->setLoop(true);
    source->play();
}

}  // namespace game
