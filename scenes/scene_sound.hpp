// What a scene sounds like besides its events: the beds under it (2D loops,
// so no scene is ever dead silent), the rooms its echo rings in, and the
// stings of its end screens.
#pragma once

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/reverb_preset.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "scenes/level_builder.hpp"

namespace game {
class Ambience;
}

namespace scenes {

using engine::GameObject;

// A looping bed of the synth's `clip` under `parent` (none: the scene's
// root), so it goes and comes with that object.
game::Ambience& addBed(engine::Scene& s, const char* name, const char* clip, float volume,
                       engine::AudioGroup group = engine::AudioGroup::Effects, engine::Transform* parent = nullptr);

// The echo wherever no room holds the listener.
void addSceneEcho(engine::Scene& s, engine::ReverbPreset preset);

// A room's echo: the box over the level piece `floor` from its top up to
// `height` metres, under the piece's parent so it goes with it. Nothing (and
// a debug line, from the level) when there is no such piece.
void addRoomEcho(engine::Scene& s, const BuiltLevel& built, const char* floor, engine::ReverbPreset preset,
                 float height);

// The sting of an end screen: the synth's `clip`, once each time the screen
// is shown (made active), on real time (the game may stand still under it).
engine::AudioSource& addSting(GameObject& screen, const char* clip, float volume);

}  // namespace scenes
