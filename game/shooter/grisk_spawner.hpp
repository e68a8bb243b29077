// The shooter's wave cycle: spawns each wave's Grisks around the arena away
// from the player, counts the living, shows the wave and its progress, and
// after the last death of a wave announces the next one, drops a box on even
// waves, asks for an ad and spawns the next wave 15 s later.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class GriskSpawner : public SingletonWithGet<GriskSpawner> {
public:
    // A draw that finds no point far enough from the player gives up after this
    // many tries and takes the farthest point it drew.
    static constexpr int kMaxSpawnTries = 1000;
    static constexpr float kMinSpawnDistance = 30;

    engine::Handle<engine::GameObject> sideLimit1;  // one corner of the spawn rectangle (x, z)
    engine::Handle<engine::GameObject> sideLimit2;  // the opposite corner
    engine::Template griskTemplate;
    engine::Handle<engine::Slider> waveSlider;
    engine::Handle<engine::Text> waveText;
    engine::Handle<engine::CanvasGroup> waveTextLayout;
    engine::Handle<engine::Text> waveTitle;  // its object carries the canvas group that is faded
    int32_t currentWave = 1;
    int32_t liveGrisksCount = 0;

    void start() override;

    engine::Routine DelayedGrisksSpawn(int32_t delay);
    void SpawnGrisks();
    engine::Vec3 GetRandomPosBetweenSides();
    void NotifyGriskDied();
    void UpdateWaveUi();
    int32_t GetCurrentWave() const { return currentWave; }

protected:
    GriskSpawner* getObject() override { return this; }

private:
    static int32_t GetGrisksCountByWave(int32_t wave) { return 2 * wave + 8; }
    void playWaveBreak();

    // The debug line of a death, written into one buffer: Grisks die all
    // through a wave, and each line would otherwise take a string from the heap.
    std::string deathLine_;
};

}  // namespace game
