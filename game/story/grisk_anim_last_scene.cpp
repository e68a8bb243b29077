/*
 * Plays the closing scene in steps: start() takes the joysticks away and enables the Animator,
 * griskRun() sets off the run and the scream, and showMenu() leaves for the main menu.
 */
#include "game/story/grisk_anim_last_scene.hpp"

#include "engine/core/engine.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/shell/scenes.hpp"

namespace game {

namespace {
constexpr double kRunToMenuSeconds = 6;
}  // namespace

void griskAnimLastScene::start() {
    if (auto* a = gameObject().getComponent<engine::Animator>()) a->setEnabled(true);
    if (auto* j = joysticks.get()) j->setActive(false);
    if (auto* p = player.get())
        if (auto* d = p->getComponent<DialogHelper>()) d->showMessage("What the hell?", 2);
}

void griskAnimLastScene::griskRun() {
    if (auto* a = griskAnim.get()) a->setBool("run", true);
    if (auto* s = griskScream.get()) s->soundGriskScream();
    // The countdown starts with the run and does not wait for showBlackScreen(), which has to be
    // called within those 6 seconds to be seen.
    startRoutine(showMenu());
}

void griskAnimLastScene::showBlackScreen() {
    if (auto* b = blackScreen.get()) b->setActive(true);
}

engine::Routine griskAnimLastScene::showMenu() {
    co_await engine::wait(kRunToMenuSeconds);
    engine::SceneManager::loadScene(scenes::MainMenu);
}

}  // namespace game
