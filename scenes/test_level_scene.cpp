/*
 * Builds the test room from its level content: the nav mesh and geometry first, then the player
 * rig, then the labels and action button on the rig's canvas, and last the objects that react to
 * the player. The later steps look up level objects by name, so they need the built level, and a
 * missing one is skipped or replaced by a default.
 */
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_synth.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/house_visibility_handler.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/ads_manager.hpp"
#include "scenes/game_content.hpp"
#include "scenes/level_builder.hpp"
#include "scenes/player_rig.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/test_level_prop.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Vec3;

void buildTestLevel(engine::Scene& s) {
    const Level level = GameContent::level("test_room");
    GameContent::useBakedNavMesh(s, "test_room");
    const BuiltLevel built = buildLevel(s, level);

    const GameObject* start = built.find("PlayerStart");
    // A level without PlayerStart puts the rig at (0, 1, 0), and one without playerSpeed gets 3.
    PlayerRig rig = buildPlayerRig(s, start ? start->transform().position() : Vec3(0, 1, 0),
                                   level.settings.number("playerSpeed", 3, 0));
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
    // The rig's own clamp is the fallback, so a level that sets no lookClamp keeps it.
    rig.look->clampValue = level.settings.number("lookClamp", rig.look->clampValue, 0);

    GameObject& ui = *rig.canvas;
    auto& message = label(ui, "MessageText", {{0.5f, 0.8f}, {0, 0}, {1400, 90}}, "", 48);
    message.setEnabled(false);
    dialog.text = message;
    auto& objective = label(ui, "ObjectiveText", {{0, 0}, {420, 60}, {760, 70}}, "", 40,
                            engine::Text::Alignment::MiddleLeft);
    objective.gameObject().addComponent<game::AimsText>();
    // No handler is given here because TestLevelProp::setup() binds the press; until then the
    // button does nothing, so it starts hidden.
    engine::Button& action = iconButton(ui, "ActionButton", safe({1, 1}, {-150, -150}, {220, 220}), "action", nullptr);
    action.gameObject().setActive(false);
    rig.layout->add(*action.gameObject().getComponent<engine::RectTransform>());

    // The crate: in reach (its trigger) it offers the action button.
    if (GameObject* crate = built.find("Crate")) {
        auto& prop = crate->addComponent<TestLevelProp>();
        // setup() reads both handles, so they must be filled before it runs: an empty player
        // passes null to setPlayer().
        prop.btn = action.gameObject();
        prop.player = *rig.body;
    }

    // Entering the corner room shows what is inside it.
    GameObject* house = built.find("HouseTrigger");
    GameObject* interior = built.find("HouseInterior");
    // The handler needs both the trigger and the interior, so a level with only one of them gets
    // none.
    if (house && interior) house->addComponent<game::HouseVisibilityHandler>().houseEntities = *interior;

    s.createObject("AdsManager").addComponent<game::AdsManager>();
    addPauseControls(s, ui);
}

}  // namespace scenes
