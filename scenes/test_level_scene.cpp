#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/house_visibility_handler.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/ads_manager.hpp"
#include "scenes/player_rig.hpp"
#include "scenes/props.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/test_level_prop.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Vec3;

void buildTestLevel(engine::Scene& s) {
    engine::RenderSettings& look = engine::renderSettings(s);
    look.fogEnabled = true;
    look.fogColor = {0.02f, 0.02f, 0.03f, 1};
    look.fogEndDistance = 25;

    const auto concrete = material("concrete", {0.35f, 0.34f, 0.33f, 1});
    const auto wallpaper = material("wallpaper", {0.30f, 0.22f, 0.18f, 1});
    const auto wood = material("wood", {0.45f, 0.30f, 0.15f, 1});

    // A 20 × 20 room with walls 3 high.
    staticBox(s, "Floor", {0, -0.5f, 0}, {20, 1, 20}, concrete, true);
    staticBox(s, "WallNorth", {0, 1.5f, 10}, {20, 3, 0.4f}, wallpaper);
    staticBox(s, "WallSouth", {0, 1.5f, -10}, {20, 3, 0.4f}, wallpaper);
    staticBox(s, "WallEast", {10, 1.5f, 0}, {0.4f, 3, 20}, wallpaper);
    staticBox(s, "WallWest", {-10, 1.5f, 0}, {0.4f, 3, 20}, wallpaper);

    auto& lamp = s.createObject("CeilingLamp");
    lamp.transform().setPosition({0, 2.9f, 0});
    auto& light = lamp.addComponent<engine::Light>();
    light.type = engine::Light::Type::Point;
    light.range = 12;

    PlayerRig rig = buildPlayerRig(s, {0, 1, -6}, 3.0f);
    rig.body->addComponent<game::Player>();
    auto& dialog = rig.body->addComponent<game::DialogHelper>();
    auto& voice = rig.body->addComponent<engine::AudioSource>();
    voice.playWhenEnabled = false;
    auto& sounds = rig.body->addComponent<game::SoundPlayer>();
    sounds.notification = engine::SoundSynth::byName("notification");
    sounds.lampBreak = engine::SoundSynth::byName("lamp_break");
    sounds.safeSCreamerSound = engine::SoundSynth::byName("grisk_scream");
    sounds.forestSound = engine::SoundSynth::byName("forest");
    sounds.griskScreamSound = engine::SoundSynth::byName("grisk_scream");
    sounds.pshpshSound = engine::SoundSynth::byName("hiss");
    rig.look->clampValue = 80;

    GameObject& ui = *rig.canvas;
    auto& message = label(ui, "MessageText", {{0.5f, 0.8f}, {0, 0}, {1400, 90}}, "", 48);
    message.setEnabled(false);
    dialog.text = message;
    auto& objective = label(ui, "ObjectiveText", {{0, 0}, {420, 60}, {760, 70}}, "", 40,
                            engine::Text::Alignment::MiddleLeft);
    objective.gameObject().addComponent<game::AimsText>();
    engine::Button& action = button(ui, "ActionButton", {{1, 1}, {-220, -260}, {220, 220}}, "USE", nullptr);
    action.gameObject().setActive(false);

    // The prop: drawn, solid, and with a trigger volume around it that gives reach.
    auto& crate = s.createObject("Crate");
    crate.transform().setPosition({0, 0.5f, 6});
    auto& crateLook = crate.addComponent<engine::MeshRenderer>();
    crateLook.mesh = engine::Mesh::box();
    crateLook.materials = {wood};
    auto& reach = crate.addComponent<engine::BoxCollider>();
    reach.setTrigger(true);
    reach.setSize({4, 2, 4});
    auto& prop = crate.addComponent<TestLevelProp>();
    prop.btn = action.gameObject();
    prop.player = *rig.body;
    auto& solid = s.createObject("CrateBody", &crate.transform());
    solid.addComponent<engine::BoxCollider>();

    // Entering the corner room shows what is inside it.
    auto& house = s.createObject("HouseTrigger");
    house.transform().setPosition({-6, 1, -6});
    auto& zone = house.addComponent<engine::BoxCollider>();
    zone.setTrigger(true);
    zone.setSize({6, 2, 6});
    auto& interior = s.createObject("HouseInterior");
    auto& shelf = s.createObject("Shelf", &interior.transform());
    shelf.transform().setPosition({-8, 1, -8});
    auto& shelfLook = shelf.addComponent<engine::MeshRenderer>();
    shelfLook.mesh = engine::Mesh::box();
    shelfLook.materials = {wood};
    interior.setActive(false);
    house.addComponent<game::HouseVisibilityHandler>().houseEntities = interior;

    s.createObject("AdsManager").addComponent<game::AdsManager>();
    addPauseControls(s, ui);
}

}  // namespace scenes
