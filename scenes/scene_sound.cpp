/*
 * Puts sound into a scene through small builders that each attach one audio component and fill in
 * its fields. Beds and stings return their component, so a caller can still change it, as the
 * retry screen does to stop its sting playing when enabled.
 */
#include "scenes/scene_sound.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/reverb_zone.hpp"
#include "engine/audio/sound_synth.hpp"
#include "game/fpkit/ambience.hpp"

namespace scenes {

game::Ambience& addBed(engine::Scene& s, const char* name, const char* clip, float volume, engine::AudioGroup group,
                       engine::Transform* parent) {
    auto& bed = s.createObject(name, parent).addComponent<game::Ambience>();
    bed.clip = clip;
    bed.volume = volume;
    bed.group = group;
    return bed;
}

void addSceneEcho(engine::Scene& s, engine::ReverbPreset preset) {
    auto& z = s.createObject("SceneEcho").addComponent<engine::ReverbZone>();
    z.preset = preset;
    z.wholeScene = true;
}

void addRoomEcho(engine::Scene& s, const BuiltLevel& built, const char* floor, engine::ReverbPreset preset,
                 float height) {
    GameObject* piece = built.find(floor);
    // A level without this piece simply gets no room echo.
    if (!piece) return;
    const engine::Transform& t = piece->transform();
    const engine::Vec3 size = t.lossyScale();
    GameObject& room = s.createObject(std::string(floor) + "Echo", t.parent());
    // Both halves are needed because positions are centres: a floor 0.2 thick with height 3 lifts
    // the box by 1.6, so it spans 0.1 to 3.1 above the floor's centre.
    room.transform().setPosition(t.position() + engine::Vec3(0, size.y / 2 + height / 2, 0));
    auto& z = room.addComponent<engine::ReverbZone>();
    z.preset = preset;
    z.size = {size.x, height, size.z};
}

engine::AudioSource& addSting(GameObject& screen, const char* clip, float volume) {
    auto& a = screen.addComponent<engine::AudioSource>();
    a.setClip(engine::SoundSynth::byName(clip));
    a.set2D(true);
    a.setIgnoreTimeScale(true);
    a.setVolume(volume);
    a.playWhenEnabled = true;
    return a;
}

}  // namespace scenes
