/*
 * Thins a list of spawn points down to the number of templates and then instantiates one template
 * at each point left. Pruning must come first: it drops dead handles, and both the distance test
 * and the placing use the remaining ones without a check. Item ids outside the receipt's range are
 * logged, not rejected.
 */
#include "game/survival/spawn_items.hpp"

#include <algorithm>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/random.hpp"
#include "game/survival/survival_item.hpp"

namespace game {

void SpawnItems::start() {
    prunePoints();
    placeItems();
}

void SpawnItems::prunePoints() {
    // Points already gone (destroyed with the level) count for nothing.
    std::erase_if(objectsTransforms, [](const auto& p) { return !p.get(); });
    // With too few points none is removed and placeItems fills what there is, so 5 points for 8
    // items leave 3 unplaced.
    if (objectsTransforms.size() < models.size()) {
        engine::Debug::log("spawn items: " + std::to_string(objectsTransforms.size()) + " spawn points for " +
                           std::to_string(models.size()) + " items; " +
                           std::to_string(models.size() - objectsTransforms.size()) + " left unplaced");
        return;
    }
    int draws = 0;
    bool gaveUp = false;
    // Each pass removes at most one point, so the loop stops exactly at the number of templates.
    while (objectsTransforms.size() > models.size()) {
        const int n = static_cast<int>(objectsTransforms.size());
        const int first = engine::Random::range(0, n);
        const int second = engine::Random::range(0, n);
        const float d = glm::distance(objectsTransforms[first].get()->transform().position(),
                                      objectsTransforms[second].get()->transform().position());
        // Counted over the whole thinning, not per point. From draw 1001 on, each pass removes a
        // point whatever the distance, which guarantees an end.
        if (++draws > kMaxDraws && !gaveUp) {
            gaveUp = true;
            engine::Debug::log("spawn items: no cluster found in " + std::to_string(kMaxDraws) +
                               " draws; removing points as drawn");
        }
        if (d < kClusterDistance || gaveUp) {
            // A point listed twice goes at its first place in the list.
            const engine::GameObject* drawn = objectsTransforms[first].get();
            objectsTransforms.erase(std::find_if(objectsTransforms.begin(), objectsTransforms.end(),
                                                 [drawn](const auto& p) { return p.get() == drawn; }));
        }
    }
}

void SpawnItems::placeItems() {
    const size_t placed = std::min(models.size(), objectsTransforms.size());
    for (size_t k = 0; k < placed; ++k) {
        const engine::Transform& at = objectsTransforms[k].get()->transform();
        engine::GameObject& copy = engine::instantiate(models[k], at.position(), at.rotation());
        // The component may sit on the copy itself or on a child.
        auto* item = copy.getComponent<SurvivalItem>();
        if (!item) item = copy.getComponentInChildren<SurvivalItem>(true);
        // The copy stays in the scene but gets neither the button nor the player.
        if (!item) {
            engine::Debug::log("spawn items: template " + std::to_string(k) + " carries no SurvivalItem");
            continue;
        }
        item->btn = pickupButton;
        item->player = player;
        if (item->id < 1 || item->id > 8)
            engine::Debug::log("spawn items: template " + std::to_string(k) + " has item id " +
                               std::to_string(item->id) + ", outside 1 to 8");
    }
}

}  // namespace game
