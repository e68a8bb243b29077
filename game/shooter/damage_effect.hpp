// The red flash of a bite: every hit queues a fade in and out on one sequence.
#pragma once

#include <cstdint>

#include "engine/tween/sequence.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class DamageEffect : public SingletonWithGet<DamageEffect> {
public:
    float startFadeDuration = 0.1f;
    float endFadeDuration = 0.5f;
    float effectForce = 2;

    void start() override;
    void ShowDamageEffect(int32_t damage);

protected:
    DamageEffect* getObject() override { return this; }

private:
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Sequence sequence;
};

}  // namespace game
