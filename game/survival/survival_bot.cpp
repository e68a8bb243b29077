/*
 * Plays the survival round as a state machine driven from the hook before each frame. In one mode
 * it opens and closes the receipt, then repeats choose, walk, face, press and count until the
 * player has won or is caught; a visible Grisk interrupts that cycle until it has gone. In the
 * StandStill mode it just keeps the Grisk in view. The pilot carries out the walking, facing and
 * pressing, and step_ says which action its result belongs to.
 */
#include "game/survival/survival_bot.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "game/stalker/grisk.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "game/survival/survival_item.hpp"
#include "game/survival/survival_player.hpp"

namespace game {

namespace {

// Fixed parts of the yard to turn towards when the Grisk must leave the view.
constexpr const char* kLandmarks[] = {"FenceNorth", "FenceSouth", "FenceEast", "FenceWest"};

// Null unless the spawner's Grisk is enabled and not being destroyed, so callers can treat a
// non-null result as one that is present.
const Grisk* shownGrisk() {
    const SurvivalGriskSpawner* spawner = SurvivalGriskSpawner::get();
    const Grisk* g = spawner ? spawner->grisk.get() : nullptr;
    return g && g->griskEnabled && !g->isDestroying() ? g : nullptr;
}

}  // namespace

void SurvivalBot::tell(const std::string& line) {
    if (say) say(line);
}

void SurvivalBot::go(Step step) { step_ = step; }

void SurvivalBot::release(engine::Engine& engine, engine::EventSystem& events) {
    pilot_.release(engine, events);
    // Walking away from the Grisk sets the held axes directly, past the pilot, so they are cleared
    // here as well.
    engine.input().setHeldAxes(0, 0);
}

void SurvivalBot::chooseItem(engine::Engine& engine) {
    const SurvivalPlayer* player = SurvivalPlayer::get();
    const engine::Vec3 at = player->transform().position();
    const SurvivalItem* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const SurvivalItem* item : engine.scene().findObjectsOfType<SurvivalItem>()) {
        if (item->gameObject().isDestroying()) continue;
        const std::string& name = item->gameObject().name;
        // Skipping goes by object name, as does walking, so items that share a name are skipped
        // together.
        if (std::find(skipped_.begin(), skipped_.end(), name) != skipped_.end()) continue;
        const float d = glm::distance(item->transform().position(), at);
        if (d < bestDistance) {
            bestDistance = d;
            best = item;
        }
    }
    // step_ is left alone, so the next frame comes back here with nothing skipped.
    if (!best && !skipped_.empty()) {
        skipped_.clear();  // try the unreachable ones again
        return;
    }
    if (!best) {
        tell("has no item left to find");
        go(Step::Watch);  // the win is told at the next step
        return;
    }
    item_ = best->gameObject().name;
    tell("walks to " + item_);
    pilot_.walkTo(item_);
    go(Step::Walk);
}

// Needs a shown Grisk and a live player; beforeFrame checks both before calling.
void SurvivalBot::lookAway(engine::Engine& engine) {
    const Grisk* g = shownGrisk();
    const SurvivalPlayer* player = SurvivalPlayer::get();
    const engine::Vec3 at = player->transform().position();
    const engine::Vec3 toGrisk = g->transform().position() - at;
    const char* away = kLandmarks[0];
    float leastFacing = std::numeric_limits<float>::infinity();
    for (const char* name : kLandmarks) {
        const engine::GameObject* o = engine.scene().find(name);
        if (!o) continue;
        engine::Vec3 to = o->transform().position() - at;
        // Heights are dropped so that only the heading counts.
        to.y = 0;
        engine::Vec3 flat = toGrisk;
        flat.y = 0;
        if (glm::length(to) < 1e-3f || glm::length(flat) < 1e-3f) continue;
        // A cosine: 1 is towards the Grisk, -1 directly away. With fences at 0.9, 0.1 and -0.8 the
        // last is chosen.
        const float facing = glm::dot(glm::normalize(to), glm::normalize(flat));
        if (facing < leastFacing) {
            leastFacing = facing;
            away = name;
        }
    }
    tell(std::string("sees the Grisk and looks away, at ") + away);
    pilot_.face(away);
}

void SurvivalBot::beforeFrame(engine::Engine& engine, engine::EventSystem& events) {
    SurvivalPlayer* player = SurvivalPlayer::get();
    if (step_ == Step::Over) return;
    if (!player || !player->gameObject().activeInHierarchy()) {
        if (!started_) tell("waits for the opening to end");
        started_ = true;
        return;
    }
    // Tested before any step logic, so the outcome is reported once and Over silences every later
    // frame.
    if (player->gameover || player->won()) {
        pilot_.release(engine, events);
        tell(player->gameover ? "was caught" : "collected every item and won");
        go(Step::Over);
        return;
    }
    if (step_ == Step::Intro) {
        if (kind_ == Kind::StandStill) {
            tell("stands still and waits for the Grisk");
            go(Step::Watch);
        } else {
            tell("opens the receipt");
            pilot_.press("ReceiptButton");
            go(Step::OpenReceipt);
        }
    }

    // In this mode LookAway means the pilot is turning to the Grisk, the opposite of its use
    // further down.
    if (kind_ == Kind::StandStill) {
        // Keeps the Grisk in view, so it stays and comes.
        if (shownGrisk() && step_ == Step::Watch) {
            tell("watches the Grisk");
            pilot_.face("Grisk", 600);
            go(Step::LookAway);
        } else if (!shownGrisk() && step_ == Step::LookAway) {
            pilot_.release(engine, events);
            go(Step::Watch);
        }
        // A facing that ends, done or failed, is started again while the Grisk is shown.
        if (step_ == Step::LookAway && !pilot_.step(engine, events).isRunning()) pilot_.face("Grisk", 600);
        return;
    }

    // The Grisk first: looking away from it is what makes it leave.
    if (shownGrisk() && step_ != Step::LookAway && step_ != Step::OpenReceipt && step_ != Step::CloseReceipt) {
        // Receipt steps are left to finish first; any other step is dropped here, and an item is
        // chosen anew once the Grisk has gone.
        lookAway(engine);
        go(Step::LookAway);
    }
    if (step_ == Step::LookAway) {
        if (!shownGrisk()) {
            tell("no longer sees the Grisk");
            engine.input().setHeldAxes(0, 0);
            go(Step::Choose);  // the nearest item again, from where it stands now
            return;
        }
        // Turned away, it also walks away: the Grisk is a little slower than the player.
        if (!pilot_.step(engine, events).isRunning()) engine.input().setHeldAxes(0, 1);
        return;
    }

    // Nothing is left to pick up; the win or the catch is noticed by the check near the top.
    if (step_ == Step::Watch) return;
    // Choose and Count have no pilot action behind them, so they pass as done and go straight to
    // the switch.
    const PilotResult r = step_ == Step::Choose || step_ == Step::Count ? PilotResult::done() : pilot_.step(engine, events);
    if (r.isRunning()) return;
    if (r.isFailed()) {
        tell("could not " + std::string(step_ == Step::Walk ? "walk to " : step_ == Step::Face ? "face " : "press for ") +
             (step_ == Step::OpenReceipt || step_ == Step::CloseReceipt ? std::string("the receipt") : item_) + ": " +
             r.reason);
        if (step_ == Step::OpenReceipt || step_ == Step::CloseReceipt) {
            go(Step::Choose);
        } else {
            // Left out of the choice until no other item remains, then tried again.
            if (!item_.empty()) skipped_.push_back(item_);
            go(Step::Choose);
        }
        return;
    }
    switch (step_) {
        case Step::OpenReceipt:
            tell("closes the receipt");
            pilot_.press("ReceiptImage");
            go(Step::CloseReceipt);
            break;
        case Step::CloseReceipt:
        case Step::Choose:
            chooseItem(engine);
            break;
        case Step::Walk:
            tell("faces " + item_);
            pilot_.face(item_);
            go(Step::Face);
            break;
        case Step::Face:
            tell("picks up " + item_);
            pilot_.press("PickupButton");
            go(Step::Press);
            break;
        case Step::Press:
            // The tap lands in the coming frame; the count is told from the next step.
            go(Step::Count);
            break;
        case Step::Count:
            tell("has " + std::to_string(player->collectedItems) + " of " + std::to_string(player->allItemsCount) +
                 " items");
            chooseItem(engine);
            break;
        default:
            break;
    }
}

}  // namespace game
