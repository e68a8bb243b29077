/*
 * Opens and closes the receipt picture and brings its five lines up to date from the player's item
 * record. The texts are refreshed on opening, so items collected while it is closed show up the
 * next time.
 */
#include "game/story/receipt.hpp"

#include <string>

#include "game/fpkit/player.hpp"

namespace game {

namespace {
// The receipt's lines once ticked; the photo line also counts its four.
const char* const kTicked[5] = {"V  candlE", nullptr, "V  gingEr", "V  doll", "V  knifE"};
}  // namespace

void Receipt::onBtnClicked() {
    if (auto* image = receiptImage.get()) image->gameObject().setActive(true);
    if (auto* j = joysticks.get()) j->transform().setLocalScale({0, 0, 0});
    updateTexts();
}

void Receipt::updateTexts() {
    engine::GameObject* p = player.get();
    Player* story = p ? p->getComponent<Player>() : nullptr;
    if (!story) return;
    const std::string photos = std::to_string(story->govnoObjects[1]);
    // Written first as an unticked line; if slot 1 is complete, the loop replaces it. At a count
    // of 4, "   photo (4/4)" then becomes "V  photo (4/4)".
    if (auto* t = texts[1].get()) t->setText("   photo (" + photos + "/4)");
    const std::array<bool, 5> complete = story->getGovnoObjects();
    for (size_t j = 0; j < complete.size(); ++j) {
        if (!complete[j]) continue;
        auto* t = texts[j].get();
        if (!t) continue;
        t->setText(kTicked[j] ? std::string(kTicked[j]) : "V  photo (" + photos + "/4)");
    }
}

void Receipt::onReceiptClicked() {
    if (auto* j = joysticks.get()) j->transform().setLocalScale({1, 1, 1});
    if (auto* image = receiptImage.get()) image->gameObject().setActive(false);
}

}  // namespace game
