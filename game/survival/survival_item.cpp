/*
 * Connects one item to the shared button and turns a press into a pick-up. setup() installs the
 * press handler; onBtnClicked() then reports the id to the receipt, raises the player's count,
 * moves the spawner's radii and destroys the item. A missing receipt, player or spawner skips just
 * the steps that need it.
 */
#include "game/survival/survival_item.hpp"

#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/shell/ads_manager.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/survival/note_list.hpp"
#include "game/survival/survival_events.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "game/survival/survival_player.hpp"

namespace game {

namespace {
constexpr int32_t kAdAtPickUp = 2;
}

void SurvivalItem::setup() {
    // The callback keeps a handle instead of a raw pointer, so a press after the item is gone does
    // nothing.
    engine::Handle<SurvivalItem> self(*this);
    setBtn(btn.get(), [self] {
        if (auto* item = self.get()) item->onBtnClicked();
    });
    setPlayer(player.get() ? &player.get()->transform() : nullptr);
}

void SurvivalItem::onBtnClicked() {
    // Its object goes at the end of the frame; a second press before then is the same pick-up.
    if (gameObject().isDestroying()) return;
    if (auto* b = btn.get()) b->setActive(false);
    if (auto* receipt = gameObject().scene().findObjectOfType<noteList>(true))
        receipt->addGovnoObject(id);
    else
        engine::Debug::log("survival item: no receipt in the scene");

    engine::GameObject* p = player.get();
    SurvivalPlayer* survivor = p ? p->getComponent<SurvivalPlayer>() : nullptr;
    if (survivor) {
        ++survivor->collectedItems;
        if (survivor->collectedItems == kAdAtPickUp)
            if (auto* ads = AdsManager::get()) ads->showAd();
        // The count is already raised here, so the first pick-up logs Survival_collected_items_1.
        logEvent(survival_events::CollectedItemsPrefix + std::to_string(survivor->collectedItems));
    } else {
        engine::Debug::log("survival item: the player has no SurvivalPlayer");
    }
    if (auto* spawner = SurvivalGriskSpawner::get()) {
        // Starting from the header's 0 and 20, eight pick-ups leave -8 and 4.
        spawner->griskMinSpawnRadius -= 1;
        spawner->griskMaxSpawnRadius -= 2;
    }
    if (auto* dialog = p ? p->getComponent<DialogHelper>() : nullptr) dialog->showMessage("Just what I need", 2);
    engine::destroy(gameObject());
}

}  // namespace game
