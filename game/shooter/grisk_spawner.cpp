/*
 * Two entry points drive the waves: a delayed routine that spawns one, and NotifyGriskDied, which
 * a Grisk calls when it dies while the player lives. liveGrisksCount links them: spawning sets it
 * to the full size of the wave, deaths count it down, and the death that reaches zero raises
 * currentWave and starts the next delay. The size follows from the wave number, so the progress
 * slider needs no stored total. At start it also tunes the navigation quality around the player.
 */
#include "game/shooter/grisk_spawner.hpp"

#include <charconv>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/shell/ads_manager.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/shooter_power_ups.hpp"

namespace game {

namespace {

// Writes the digits without a temporary string. The longest int32_t, -2147483648, takes 11
// characters, so 16 are enough; to_chars adds no terminator, hence the append up to the end
// pointer.
void appendNumber(std::string& out, int32_t n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

}  // namespace

// Within this of the player a Grisk steers round the others with full care;
// farther ones, a few seconds' walk away, steer coarsely, or not at all
// behind walls, and re-plan their way less often.
constexpr float kCloseGriskDistance = 12.0f;
constexpr float kFarGriskReplanSeconds = 1.5f;
// Those at the player's back steer coarsely too. The camera shows 60° high,
// about 107° across on the widest phones; the rest is room for a turn.
constexpr float kGriskViewHalfAngle = 75.0f;

void GriskSpawner::start() {
    if (auto* ads = AdsManager::get()) ads->showAd();
    if (auto* nav = engine::NavigationSystem::get(); nav && ShooterPlayer::get()) {
        nav->quality.focus = engine::Handle<engine::GameObject>(ShooterPlayer::get()->gameObject());
        nav->quality.nearDistance = kCloseGriskDistance;
        nav->quality.farReplanSeconds = kFarGriskReplanSeconds;
        nav->quality.viewHalfAngle = kGriskViewHalfAngle;
    }
    startRoutine(DelayedGrisksSpawn(6));
}

engine::Routine GriskSpawner::DelayedGrisksSpawn(int32_t delay) {
    co_await engine::wait(delay);
    SpawnGrisks();
}

// The living are set from the formula up front, not counted up per instance: wave 1 has 2 * 1 + 8
// = 10 Grisks, wave 5 has 18.
void GriskSpawner::SpawnGrisks() {
    const int32_t n = currentWave;
    liveGrisksCount = GetGrisksCountByWave(n);
    if (griskTemplate)
        for (int32_t i = 0; i < GetGrisksCountByWave(n); ++i)
            engine::instantiate(griskTemplate, GetRandomPosBetweenSides(), engine::kIdentityRotation);
    else
        engine::Debug::logError("GriskSpawner: no Grisk template");
    engine::Debug::log("spawn grisk wave" + std::to_string(n));
    UpdateWaveUi();
}

// Draws points at ground height until one is at least kMinSpawnDistance from the player. A missing
// corner or player counts as the origin.
engine::Vec3 GriskSpawner::GetRandomPosBetweenSides() {
    const engine::Vec3 a = sideLimit1 ? sideLimit1->transform().position() : engine::Vec3(0);
    const engine::Vec3 b = sideLimit2 ? sideLimit2->transform().position() : engine::Vec3(0);
    const ShooterPlayer* player = ShooterPlayer::get();
    const engine::Vec3 playerAt = player ? player->gameObject().transform().position() : engine::Vec3(0);

    engine::Vec3 best(0);
    // Below any real distance, so the first usable draw becomes the best even if it lies right on
    // the player. If the draws came out at 12, 25 and 18 units, the one at 25 would be kept.
    float bestDistance = -1;
    for (int tries = 0; tries < kMaxSpawnTries; ++tries) {
        const float x = engine::Random::range(a.x, b.x);
        const float z = engine::Random::range(a.z, b.z);
        const engine::Vec3 candidate(x, 0, z);
        // The origin stands for "no candidate yet", so it is never taken.
        if (glm::length(candidate) < 1e-5f) continue;
        const float d = glm::distance(candidate, playerAt);
        if (d >= kMinSpawnDistance) return candidate;
        if (d > bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    engine::Debug::log("spawn point: no point " + std::to_string(kMinSpawnDistance) + " units from the player in " +
                       std::to_string(kMaxSpawnTries) + " tries; the farthest drawn is used");
    return best;
}

// The slider shows the share of the wave already dead: in wave 1 with 7 of 10 Grisks alive it
// stands at (10 - 7) / 10 = 0.3.
void GriskSpawner::UpdateWaveUi() {
    if (auto* p = ShooterPlayer::get()) p->UpdateHealthText();
    const float x = static_cast<float>(GetGrisksCountByWave(currentWave));
    if (auto* s = waveSlider.get()) s->setValue((x - static_cast<float>(liveGrisksCount)) / x);
    if (auto* t = waveText.get()) t->setText("WAVE " + std::to_string(currentWave));
}

void GriskSpawner::NotifyGriskDied() {
    --liveGrisksCount;
    UpdateWaveUi();
    // The full line needs at most 16 + 11 + 12 + 11 = 50 characters, so after the first death the
    // buffer does not grow again.
    deathLine_.reserve(64);
    deathLine_.assign("liveGrisksCount ");
    appendNumber(deathLine_, liveGrisksCount);
    deathLine_.append("currentWave ");
    appendNumber(deathLine_, currentWave);
    engine::Debug::log(deathLine_);
    if (liveGrisksCount != 0) return;
    // Logged before currentWave goes up, so the event carries the number of the wave just beaten.
    logEvent("Shooter_wave_" + std::to_string(currentWave));
    const int32_t n = ++currentWave;
    if (auto* p = ShooterPowerUps::get()) p->HandleCurrentWave(n);
    const std::string label = "WAVE " + std::to_string(n);
    if (auto* t = waveTitle.get()) t->setText(label);
    if (auto* t = waveText.get()) t->setText(label);
    playWaveBreak();
    // The 15 s start together with the announcement, which takes 0.6 + 1 + 4 + 1 + 0.6 = 7.2 s, so
    // the small wave display is back well before the Grisks arrive.
    startRoutine(DelayedGrisksSpawn(15));
    // n is the coming wave, so the ad is asked for after waves 1, 3, 5 and so on.
    if (n % 2 == 0)
        if (auto* ads = AdsManager::get()) ads->showAd();
}

void GriskSpawner::playWaveBreak() {
    engine::CanvasGroup* small = waveTextLayout.get();
    engine::CanvasGroup* title = waveTitle ? waveTitle->gameObject().getComponent<engine::CanvasGroup>() : nullptr;
    if (!small || !title) {
        engine::Debug::log("GriskSpawner: wave display has no canvas groups");
        return;
    }
    engine::Sequence::create()
        .append(engine::tweenFade(*small, 0, 0.6f))
        .append(engine::tweenFade(*title, 1, 1))
        .appendInterval(4)
        .append(engine::tweenFade(*title, 0, 1))
        .append(engine::tweenFade(*small, 1, 0.6f));
}

}  // namespace game
