// What the hinged and sliding doors share: finding the one "doorButton" and
// binding a door's press to it while the player stands at the door.
#pragma once

#include <functional>

#include "engine/core/game_object.hpp"
#include "engine/ui/ui_event.hpp"

namespace game::door_button {

// Of all buttons, inactive ones included, the last whose object is named "doorButton".
engine::GameObject* find(engine::Scene& scene);

// Shows the button and adds `press` to its click, once: `listener` keeps the
// id so a second enter without an exit does not bind it twice.
void offer(engine::GameObject* button, engine::ListenerId& listener, std::function<void()> press);
// Drops this door's press from the button; hides the button when `hide`.
void withdraw(engine::GameObject* button, engine::ListenerId& listener, bool hide);

bool isPlayer(const engine::Collider& other);

}  // namespace game::door_button
