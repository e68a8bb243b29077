// The story's chain of tasks in one place, in the order the player meets them.
//
// Each step is a prop the player acts on (the scene object the action button
// or a trigger belongs to), the component whose handler runs, the flag that
// handler sets, the gate that reads the flag, the analytics event the step
// logs and the objective it sets. The flags live on the story's `Player`
// (game/fpkit/player.hpp), beside the player's item counters: the handlers and
// the gates reach it on the player's object or through `Player::get()`. Nothing else orders the chain: every other step
// waits only for the scene object it needs to be active (the book after the
// first try at the safe, the screamers after their triggers).
//
// The story has no death: nothing in it bites or catches the player; its
// Grisks only show, scream and run past.
//
// The story bot's route (story_bot.cpp) walks these props in this order; a
// test holds the two together and plays the chain against this table.
#pragma once

#include <array>

namespace game::story_chain {

struct Step {
    const char* prop;       // the scene object the player goes to, or "" (none)
    const char* handler;    // the component whose handler does the step
    const char* flag;       // the Player flag it sets, or ""
    const char* gate;       // the component that reads that flag, or ""
    const char* event;      // the analytics event the step logs, or ""
    const char* objective;  // the objective it sets: "" clears it, nullptr leaves it
};

inline constexpr std::array kSteps = {
    // The opening cut-scene: nothing to walk to.
    Step{"", "intro", "", "", "Intro_passed", "Find a flashlight"},
    Step{"Flashlight", "Flashlight", "", "", "Flashlight_founded", "Find an electric shield"},
    // Only when the panel is tried before the crowbar is found.
    Step{"Panel", "Electric", "", "", "Electric_shield_no_crowbar", "Find a crowbar"},
    Step{"Crowbar", "Crowbar", "hasCrowbar", "Electric", "Crowbar_founded", "Fix the light"},
    Step{"Panel", "Electric", "", "", "Electric_shield_with_crowbar", nullptr},
    // The lever, behind the panel's door: the electric screamer.
    Step{"Panel", "ElectricScreamer", "", "", "Electric_shield_screamer_passed", "Find a safe"},
    Step{"Safe", "Safe", "", "", "Safe_cant_open", "Find a book with a password"},
    Step{"Book", "Book", "hasSafeKey", "Safe", "Book_founded", "Take the gun from safe"},
    Step{"Safe", "Safe", "", "", "Safe_opened", ""},
    // The safe screamer ends in the other world; from here the noise shows the Grisk.
    Step{"Safe", "SafeScreamer", "safeScreamerPassed", "Noise", "Safe_screamer_passed", "Find the way out"},
    Step{"Paper", "AnotherWorldPaper", "hasReceipt", "AnotherWorldDoor", "", nullptr},
    Step{"DoorBack", "AnotherWorldDoor", "", "", "Another_world_passed", "Put items from the receipt on the floor"},
    // The five item groups laid into the circles; the end animation follows.
    Step{"Circles", "Govno", "griskDestroyed", "openDoors", "", nullptr},
    Step{"Circles", "EndAnimation", "", "", "Grisk_dead", "Find the way out"},
    Step{"LastDoor", "openDoors", "", "", "", nullptr},
};

}  // namespace game::story_chain
