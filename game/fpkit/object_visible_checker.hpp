// Base of everything the player can act on: the object is in reach while the
// player stands in its trigger volume and the object is on screen. In reach,
// its action button is shown and wired to its click action; out of reach the
// button is hidden. Objects may share one button: the one that came into
// reach last owns its click.
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class ObjectVisibleChecker : public engine::Component {
public:
    // Called once when the object starts: must give the button and action
    // (setBtn) and the player (setPlayer).
    virtual void setup() = 0;
    // Called at the end of every reach change, after the button was shown or hidden.
    virtual void OnObjectVisibilityChanged(bool visible) = 0;

    // Sets the button (the first one given stays) and wires the action to it.
    void setBtn(engine::GameObject* btn, std::function<void()> onBtnClick);
    void setPlayer(engine::Transform* player);

    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onBecameVisible() override;
    void onBecameInvisible() override;

    bool inReach() const { return objectVisible; }

private:
    void visibilityChanged(bool visible);
    static bool isPlayer(const engine::Collider& other);
    void clearButtonListeners();

    bool userEntered = false;
    bool userSeeing = false;
    bool objectVisible = false;
    engine::Handle<engine::Transform> PlayerTransform;
    engine::Handle<engine::GameObject> button;
    std::function<void()> onBtnClick;
};

}  // namespace game
