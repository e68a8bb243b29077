// The story's cut-scenes as clips: what each moves and when it calls the
// story's handlers. The handlers are registered on the Animator that plays a
// clip under the event names below, so a clip and its wiring share one list.
#pragma once

#include <memory>

#include "engine/anim/animation_clip.hpp"

namespace scenes::story_clips {

// Intro, played on the object under the camera that holds the phone: the
// phone comes up, two notifications light it, the TV glitches, the lamp
// breaks, the phone goes down and play begins (onIntroFinished, last).
inline constexpr const char* kPhoneScreen2 = "changePhoneScreen2";
inline constexpr const char* kPhoneScreen3 = "changePhoneScreen3";
std::shared_ptr<const engine::AnimationClip> intro();

// The Grisk at the electric panel twitches while the current runs; the
// lever is let go on the way (turnLever).
std::shared_ptr<const engine::AnimationClip> electricScreamer();

// The safe screamer's script: setOpenSafe, setHasPistol, startGriskAnim,
// shotSound, startDeath, in that order, startDeath last.
std::shared_ptr<const engine::AnimationClip> safeScreamer();

// The player's hands at the end: a notification, then endAnim last.
std::shared_ptr<const engine::AnimationClip> endAnimation();

// The final scene outside the last door: the Grisk runs (griskRun), then
// the screen goes black (showBlackScreen).
std::shared_ptr<const engine::AnimationClip> finalScene();

// A Grisk standing, and running at whatever is in front of it: its "Model"
// child moves `distance` forward over the run.
std::shared_ptr<const engine::AnimationClip> griskIdle();
std::shared_ptr<const engine::AnimationClip> griskRun(float distance, float seconds);

// The length of each clip, for callers that wait on one (the bot, tests).
inline constexpr float kIntroLength = 11.0f;
inline constexpr float kSafeScreamerLength = 5.0f;
inline constexpr float kEndAnimationLength = 4.0f;

}  // namespace scenes::story_clips
