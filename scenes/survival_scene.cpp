// The survival scene: the overgrown yard of content/levels/survival.json with
// its derelict house, the player rig held back by the opening flight, the
// Grisk and its appearance cycle, the eight receipt items, the receipt, and
// the win and game-over screens.
#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/analog_glitch.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player_death_anim.hpp"
#include "game/shell/ads_manager.hpp"
#include "game/stalker/grisk.hpp"
#include "game/stalker/grisk_part.hpp"
#include "game/survival/note_list.hpp"
#include "game/survival/spawn_items.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "game/survival/survival_intro.hpp"
#include "game/survival/survival_item.hpp"
#include "game/survival/survival_player.hpp"
#include "scenes/game_content.hpp"
#include "scenes/grisk_walk.hpp"
#include "scenes/level_builder.hpp"
#include "scenes/model_look.hpp"
#include "scenes/player_rig.hpp"
#include "scenes/props.hpp"
#include "scenes/scene_sound.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Text;
using engine::Vec3;

namespace {

// The Grisk's walk where the level file says nothing: quicker than the shooter's, and it stops closer.
constexpr GriskWalk kYardWalker{3, 10, 360, 0.4f, 0.4f};

using Clip = std::shared_ptr<const engine::AudioClip>;

// A shaped piece of an item or of the Grisk: a drawn mesh, no collider.
GameObject& part(engine::Scene& s, GameObject& parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                 const engine::Vec4& color, const Vec3& at, const Vec3& size, const Vec3& rotation = {0, 0, 0}) {
    GameObject& o = s.createObject(name, &parent.transform());
    o.transform().setLocalPosition(at);
    o.transform().setLocalEulerAngles(rotation);
    o.transform().setLocalScale(size);
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {material(std::string("survival_") + name, color)};
    return o;
}

// Metres within which the Grisk's scream as it appears is heard at full
// level: as far as the spawner places it from the player.
constexpr float kAppearanceReach = 20;

// The Grisk's steps and breath; the audio developer's clip when the synth
// knows it, a low drone until then.
Clip griskVoice() {
    for (const char* name : {"grisk_breath", "grisk_steps"})
        if (engine::SoundSynth::knows(name)) return engine::SoundSynth::byName(name);
    return engine::SoundSynth::byName("drone");
}

// The square around an item the player must stand in to reach it.
constexpr float kItemReach = 3;

// An item's root: named for the bot and the driver, a trigger the player
// stands in to reach it, a bounds-only renderer for the on-screen test, and
// its SurvivalItem with the item's kind. The renderer draws nothing: it
// tells when the item is on screen.
GameObject& itemRoot(engine::Scene& s, const std::string& name, int id, const Vec3& bounds) {
    GameObject& o = s.createObject(name);
    auto& seen = o.addComponent<engine::MeshRenderer>();
    seen.mesh = engine::Mesh::custom("survival_item_bounds",
                                     {{-bounds.x / 2, 0, -bounds.z / 2}, {bounds.x / 2, bounds.y, bounds.z / 2}});
    auto& reach = o.addComponent<engine::BoxCollider>();
    reach.setTrigger(true);
    reach.setSize({kItemReach, 2.4f, kItemReach});
    reach.setCenter({0, 1.2f, 0});
    o.addComponent<game::SurvivalItem>().id = id;
    return o;
}

GameObject& candle(engine::Scene& s) {
    GameObject& o = itemRoot(s, "Candle", 1, {0.3f, 0.6f, 0.3f});
    part(s, o, "CandleDish", engine::Mesh::cylinder(), {0.35f, 0.33f, 0.3f, 1}, {0, 0.01f, 0}, {0.3f, 0.01f, 0.3f});
    part(s, o, "CandleWax", engine::Mesh::cylinder(), {0.9f, 0.88f, 0.8f, 1}, {0, 0.2f, 0}, {0.13f, 0.18f, 0.13f});
    part(s, o, "CandleWick", engine::Mesh::box(), {0.05f, 0.05f, 0.05f, 1}, {0, 0.4f, 0}, {0.01f, 0.04f, 0.01f});
    part(s, o, "CandleFlame", engine::Mesh::sphere(), {1, 0.75f, 0.25f, 1}, {0, 0.45f, 0}, {0.05f, 0.1f, 0.05f});
    GameObject& glow = s.createObject("CandleGlow", &o.transform());
    glow.transform().setLocalPosition({0, 0.5f, 0});
    auto& light = glow.addComponent<engine::Light>();
    light.color = {1, 0.7f, 0.35f, 1};
    light.intensity = 0.7f;
    light.range = 3;
    return o;
}

// A framed photograph propped up on the ground; each of the four has its own picture.
engine::Template photo(int number) {
    return [number](engine::Scene& s) -> GameObject& {
        static const engine::Vec4 pictures[] = {
            {0.55f, 0.45f, 0.32f, 1}, {0.45f, 0.42f, 0.38f, 1}, {0.5f, 0.38f, 0.3f, 1}, {0.4f, 0.4f, 0.42f, 1}};
        GameObject& o = itemRoot(s, "Photo" + std::to_string(number), 1 + number, {0.5f, 0.5f, 0.3f});
        GameObject& frame = part(s, o, "PhotoFrame", engine::Mesh::box(), {0.16f, 0.1f, 0.06f, 1}, {0, 0.22f, 0},
                                 {0.46f, 0.36f, 0.04f}, {-15, 0, 0});
        part(s, frame, "PhotoPicture", engine::Mesh::box(), pictures[(number - 1) % 4], {0, 0, -0.3f},
             {0.82f, 0.78f, 0.6f});
        part(s, frame, "PhotoFace", engine::Mesh::sphere(), {0.85f, 0.78f, 0.68f, 1}, {0, 0.1f, -0.7f},
             {0.22f, 0.3f, 0.2f});
        part(s, o, "PhotoStand", engine::Mesh::box(), {0.16f, 0.1f, 0.06f, 1}, {0, 0.15f, 0.1f}, {0.06f, 0.3f, 0.02f},
             {30, 0, 0});
        return o;
    };
}

GameObject& ginger(engine::Scene& s) {
    GameObject& o = itemRoot(s, "Ginger", 6, {0.5f, 0.25f, 0.3f});
    const engine::Vec4 skin{0.72f, 0.56f, 0.33f, 1};
    part(s, o, "GingerRoot", engine::Mesh::sphere(), skin, {0, 0.08f, 0}, {0.3f, 0.14f, 0.16f}, {0, 20, 0});
    part(s, o, "GingerKnob", engine::Mesh::sphere(), skin, {0.16f, 0.1f, 0.06f}, {0.14f, 0.12f, 0.1f});
    part(s, o, "GingerFinger", engine::Mesh::sphere(), skin, {-0.12f, 0.12f, 0.07f}, {0.1f, 0.16f, 0.09f}, {0, 0, 30});
    part(s, o, "GingerTip", engine::Mesh::sphere(), {0.85f, 0.7f, 0.45f, 1}, {0.05f, 0.07f, -0.1f},
         {0.09f, 0.08f, 0.08f});
    return o;
}

GameObject& doll(engine::Scene& s) {
    GameObject& o = itemRoot(s, "Doll", 7, {0.4f, 0.6f, 0.3f});
    const engine::Vec4 porcelain{0.92f, 0.86f, 0.8f, 1};
    part(s, o, "DollDress", engine::Mesh::cylinder(), {0.55f, 0.08f, 0.1f, 1}, {0, 0.15f, 0}, {0.2f, 0.15f, 0.2f});
    part(s, o, "DollHead", engine::Mesh::sphere(), porcelain, {0, 0.4f, 0}, {0.17f, 0.18f, 0.17f});
    part(s, o, "DollHair", engine::Mesh::sphere(), {0.15f, 0.08f, 0.04f, 1}, {0, 0.45f, 0.03f}, {0.19f, 0.14f, 0.18f});
    part(s, o, "DollEyeLeft", engine::Mesh::sphere(), {0, 0, 0, 1}, {-0.035f, 0.41f, -0.08f}, {0.03f, 0.03f, 0.02f});
    part(s, o, "DollEyeRight", engine::Mesh::sphere(), {0, 0, 0, 1}, {0.035f, 0.41f, -0.08f}, {0.03f, 0.03f, 0.02f});
    part(s, o, "DollArmLeft", engine::Mesh::box(), porcelain, {-0.13f, 0.22f, 0}, {0.04f, 0.16f, 0.04f}, {0, 0, -20});
    part(s, o, "DollArmRight", engine::Mesh::box(), porcelain, {0.13f, 0.22f, 0}, {0.04f, 0.16f, 0.04f}, {0, 0, 20});
    return o;
}

GameObject& knife(engine::Scene& s) {
    GameObject& o = itemRoot(s, "Knife", 8, {0.2f, 0.1f, 0.6f});
    part(s, o, "KnifeBlade", engine::Mesh::box(), {0.75f, 0.77f, 0.8f, 1}, {0, 0.03f, 0.12f}, {0.06f, 0.012f, 0.32f});
    part(s, o, "KnifeEdge", engine::Mesh::box(), {0.9f, 0.92f, 0.95f, 1}, {0.028f, 0.03f, 0.12f},
         {0.01f, 0.01f, 0.3f});
    part(s, o, "KnifeGuard", engine::Mesh::box(), {0.3f, 0.3f, 0.3f, 1}, {0, 0.03f, -0.05f}, {0.1f, 0.025f, 0.02f});
    part(s, o, "KnifeHandle", engine::Mesh::box(), {0.22f, 0.12f, 0.06f, 1}, {0, 0.03f, -0.14f},
         {0.05f, 0.035f, 0.16f});
    return o;
}

// The game's creature (the shooter's too), hidden until the spawner shows it:
// its one part is the skinned body, walking whenever it is shown.
GameObject& buildGrisk(engine::Scene& s, const GriskWalk& walking, engine::Transform& player) {
    GameObject& g = s.createObject("Grisk");
    auto& grisk = g.addComponent<game::Grisk>();
    grisk.player = &player;
    const auto model = gameModel("grisk");
    GameObject& body = s.createObject("Body", &g.transform());
    engine::Animator& look = addSkinnedLook(body, *model);
    look.addSkeletalState("walk", model->placeholder ? nullptr : model->clip("walk"));
    // The body's renderer is what the player sees: only while it is shown.
    body.addComponent<game::GriskPart>();
    grisk.griskParts.emplace_back(body);
    // Its appearance is the yard's scare: a scream each time it is shown, from
    // where it stands, loud from anywhere it can be placed.
    auto& shriek = body.addComponent<engine::AudioSource>();
    shriek.setClip(engine::SoundSynth::byName("grisk_scream"));
    shriek.setVolume(0.6f);
    shriek.setReferenceDistance(kAppearanceReach);
    body.setActive(false);
    auto& agent = g.addComponent<engine::NavMeshAgent>();
    walking.applyTo(agent);
    auto& voice = g.addComponent<engine::AudioSource>();
    voice.setClip(griskVoice());
    voice.setLoop(true);
    voice.setEnabled(false);  // on while the Grisk is shown
    return g;
}

// The opening: a camera flies over the yard down to where the player stands,
// then hands over to play.
void buildIntro(engine::Scene& s, const Level& level, const BuiltLevel& built, game::SurvivalIntro& intro) {
    const float seconds = level.settings.number("introSeconds", 7, 0.5f);
    auto clip = engine::AnimationClip::create("survival_intro", seconds, false);
    const auto path = level.markersIn("IntroPath");
    for (size_t i = 0; i < path.size(); ++i) {
        const float at = path.size() < 2 ? 0 : seconds * static_cast<float>(i) / static_cast<float>(path.size() - 1);
        clip->addKey("IntroCamera", engine::AnimationClip::Property::Position, at, path[i].position);
        clip->addKey("IntroCamera", engine::AnimationClip::Property::Rotation, at, path[i].rotation);
    }
    clip->addEvent(seconds, "animationFinished");
    GameObject& camera = s.createObject("IntroCamera", &intro.gameObject().transform());
    if (const GameObject* from = built.find("IntroFrom")) camera.transform().setPosition(from->transform().position());
    camera.addComponent<engine::Camera>().setFieldOfView(60);
    auto& animator = intro.gameObject().addComponent<engine::Animator>();
    animator.addState("intro", std::move(clip));
    animator.addEventHandler("animationFinished", call(intro, &game::SurvivalIntro::animationFinished));
}

// The death: a Grisk lunges at the camera and shakes over it, and the
// animation's last event shows the game-over screen.
void buildDeath(engine::Scene& s, GameObject& camera, GameObject& gameoverScreen) {
    static const auto lunge = [] {
        auto clip = engine::AnimationClip::create("survival_death", 2.2f, false);
        using P = engine::AnimationClip::Property;
        clip->addKey("DeathGrisk", P::Position, 0.0f, {0, -2.0f, 3.2f});
        clip->addKey("DeathGrisk", P::Position, 0.35f, {0, -1.85f, 0.9f});
        clip->addKey("DeathGrisk", P::Position, 2.2f, {0, -1.8f, 0.7f});
        for (int i = 0; i <= 8; ++i)
            clip->addKey("", P::Rotation, 0.35f + 0.1f * static_cast<float>(i), {i % 2 ? 4.0f : -4.0f, 0, i % 2 ? -3.0f : 3.0f});
        clip->addKey("", P::Rotation, 1.3f, {0, 0, 0});
        clip->addEvent(2.2f, "showRetryScreen");
        return clip;
    }();
    GameObject& death = s.createObject("DeathAnim", &camera.transform());
    GameObject& face = s.createObject("DeathGrisk", &death.transform());
    const engine::Vec4 skin{0.1f, 0.09f, 0.09f, 1};
    part(s, face, "DeathBody", engine::Mesh::box(), skin, {0, 1.1f, 0}, {0.5f, 1.4f, 0.35f});
    part(s, face, "DeathHead", engine::Mesh::sphere(), skin, {0, 2.0f, 0}, {0.38f, 0.48f, 0.4f});
    part(s, face, "DeathEyes", engine::Mesh::box(), {0.95f, 0.08f, 0.04f, 1}, {0, 2.05f, -0.2f}, {0.26f, 0.05f, 0.03f});
    face.setActive(false);
    // It screams in the player's face as it lunges (added while the face is
    // hidden, so it first plays when the lunge shows it).
    auto& scream = face.addComponent<engine::AudioSource>();
    scream.setClip(engine::SoundSynth::byName("grisk_scream"));
    scream.set2D(true);
    scream.setVolume(0.6f);
    auto& animator = death.addComponent<engine::Animator>();
    animator.addState("lunge", lunge);
    animator.setEnabled(false);
    auto& anim = death.addComponent<game::PlayerDeathAnim>();
    anim.animator = animator;
    anim.griskObject = face;
    anim.gameoverScreen = gameoverScreen;
    animator.addEventHandler("showRetryScreen", call(anim, &game::PlayerDeathAnim::showRetryScreen));
}

GameObject& endScreen(GameObject& ui, const char* name, const char* title, const char* menuButton,
                      const char* retryButton, game::SurvivalPlayer& player) {
    GameObject& screen = stretched(ui, name);
    screen.addComponent<engine::Image>().color = {0, 0, 0, 0.85f};
    label(screen, "Title", {{0.5f, 0.3f}, {0, 0}, {1400, 160}}, title, 120, Text::Alignment::MiddleCenter,
          colors::kBlood);
    button(screen, retryButton, {{0.5f, 0.6f}, {-220, 0}, {380, 130}}, "RETRY",
           call(player, &game::SurvivalPlayer::onRetryPressed));
    button(screen, menuButton, {{0.5f, 0.6f}, {220, 0}, {380, 130}}, "MENU",
           call(player, &game::SurvivalPlayer::onMenuPressed));
    screen.setActive(false);
    return screen;
}

// The receipt's button, its full-screen picture with the five lines, and the
// component that fills them.
game::noteList& buildReceipt(engine::Scene& s, GameObject& ui, GameObject& player, GameObject& joysticks,
                             game::MirroredLayout& layout) {
    auto& receipt = s.createObject("Receipt").addComponent<game::noteList>();
    receipt.player = player;
    receipt.joysticks = *joysticks.getComponent<engine::RectTransform>();
    engine::Button& open = button(ui, "ReceiptButton", {{0, 0}, {150, 250}, {200, 110}}, "RECEIPT",
                                  call(receipt, &game::noteList::onBtnClicked));
    layout.add(*open.gameObject().getComponent<engine::RectTransform>());

    GameObject& sheet = element(ui, "ReceiptImage", {{0.5f, 0.5f}, {0, 0}, {1920, 1080}});
    sheet.addComponent<engine::Image>().color = {0, 0, 0, 0.6f};
    auto& close = sheet.addComponent<engine::Button>();
    close.onClick.addListener(call(receipt, &game::noteList::onReceiptClicked));
    pressedByBack(close);
    receipt.receiptImage = close;
    auto& paper = image(sheet, "Paper", {{0.5f, 0.5f}, {0, 0}, {620, 860}}, {0.88f, 0.86f, 0.8f, 1});
    paper.raycastTarget = false;
    const engine::Vec4 ink{0.12f, 0.1f, 0.1f, 1};
    auto& heading = label(paper.gameObject(), "ReceiptTitle", {{0.5f, 0}, {0, 110}, {560, 90}}, "RECEIPT", 56,
                          Text::Alignment::MiddleCenter, ink);
    heading.raycastTarget = false;
    const char* unticked[5] = {"   candlE", "   photo (0/4)", "   gingEr", "   doll", "   knifE"};
    for (size_t i = 0; i < 5; ++i) {
        auto& line = label(paper.gameObject(), "ReceiptLine" + std::to_string(i),
                           {{0.5f, 0}, {0, 240 + 110 * static_cast<float>(i)}, {520, 90}}, unticked[i], 52,
                           Text::Alignment::MiddleLeft, ink);
        line.raycastTarget = false;
        receipt.texts[i] = line;
    }
    sheet.setActive(false);
    return receipt;
}

}  // namespace

void buildSurvival(engine::Scene& s) {
    const Level level = GameContent::level("survival");
    GameContent::useBakedNavMesh(s, "survival");
    const BuiltLevel built = buildLevel(s, level);

    const GameObject* start = built.find("PlayerStart");
    PlayerRig rig = buildPlayerRig(s, start ? start->transform().position() : Vec3(0, 1, 0),
                                   level.settings.number("playerSpeed", 3.5f, 0));
    rig.look->clampValue = level.settings.number("lookClamp", rig.look->clampValue, 0);
    // The moonlit sky behind the yard: the fog is black (the Grisk's red
    // comes into it), so the house, the trees and the fence read as
    // silhouettes against it long before they are lit.
    if (auto* cam = rig.camera->getComponent<engine::Camera>())
        cam->backgroundColor = Vec4(level.settings.vector("skyColor", Vec3(0), 0), 1);
    auto& player = rig.body->addComponent<game::SurvivalPlayer>();
    player.killDistance = level.settings.number("killDistance", 1.6f, 0);
    auto& dialog = rig.body->addComponent<game::DialogHelper>();

    // The screen effects the Grisk's distance drives.
    auto& grain = rig.camera->addComponent<engine::FilmGrain>();
    grain.intensity = 0;
    grain.size = 1.4f;
    auto& glitch = rig.camera->addComponent<engine::AnalogGlitch>();
    player.cam = grain;
    player.glitch = glitch;

    GameObject& ui = *rig.canvas;
    // The move stick and look area under one element the receipt scales to
    // nothing while it is open; first on the canvas, so every button is over them.
    GameObject& joysticks = element(ui, "Joysticks", {{0.5f, 0.5f}, {0, 0}, {1920, 1080}});
    for (const char* name : {"LookArea", "MoveArea"})
        if (engine::Transform* t = ui.transform().find(name)) t->setParent(&joysticks.transform(), false);
    if (engine::Transform* first = ui.transform().childCount() ? &ui.transform().child(0) : nullptr)
        if (first != &joysticks.transform()) {
            // Everything made before the joysticks element goes back over it, in order.
            std::vector<engine::Transform*> before;
            for (engine::Transform* c : ui.transform().children())
                if (c != &joysticks.transform()) before.push_back(c);
            for (engine::Transform* c : before) c->setAsLastSibling();
        }
    auto& message = label(ui, "MessageText", {{0.5f, 0.8f}, {0, 0}, {1400, 90}}, "", 48);
    message.setEnabled(false);
    message.raycastTarget = false;
    dialog.text = message;

    engine::Button& pickup = button(ui, "PickupButton", {{1, 1}, {-220, -260}, {220, 220}}, "TAKE", nullptr);
    pickup.gameObject().setActive(false);
    rig.layout->add(*pickup.gameObject().getComponent<engine::RectTransform>());

    auto& spawner = s.createObject("SurvivalGriskSpawner").addComponent<game::SurvivalGriskSpawner>();
    spawner.player = player;
    GameObject& grisk = buildGrisk(s, GriskWalk::from(level.settings, kYardWalker), rig.body->transform());
    spawner.grisk = *grisk.getComponent<game::Grisk>();
    grisk.transform().setPosition({0, 0, 30});  // out of the way behind the house until it is first placed

    auto& items = s.createObject("SpawnItems").addComponent<game::SpawnItems>();
    items.pickupButton = pickup.gameObject();
    items.player = *rig.body;
    for (GameObject* point : built.group("ItemSpawn")) items.objectsTransforms.emplace_back(*point);
    items.models = {candle, photo(1), photo(2), photo(3), photo(4), ginger, doll, knife};

    buildReceipt(s, ui, *rig.body, joysticks, *rig.layout);

    player.winScreen = endScreen(ui, "WinScreen", "YOU SURVIVED", "WinMenuButton", "WinRetryButton", player);
    GameObject& gameover =
        endScreen(ui, "GameOverScreen", "YOU DIED", "GameOverMenuButton", "GameOverRetryButton", player);
    buildDeath(s, *rig.camera, gameover);
    addSting(*player.winScreen.get(), "win_sting", 0.7f);
    addSting(gameover, "death_sting", 0.8f);

    // The night yard all round, the ruin's walls ringing inside it.
    addBed(s, "NightYard", "yard", 1.0f);
    addSceneEcho(s, engine::ReverbPreset::Yard);
    addRoomEcho(s, built, "HouseFloor", engine::ReverbPreset::Room, 3.2f);

    // Held back until the opening flight ends.
    auto& intro = s.createObject("SurvivalIntro").addComponent<game::SurvivalIntro>();
    intro.player = *rig.body;
    intro.canvas = *ui.getComponent<engine::Canvas>();
    buildIntro(s, level, built, intro);
    ui.getComponent<engine::Canvas>()->setEnabled(false);
    rig.body->setActive(false);

    s.createObject("AdsManager").addComponent<game::AdsManager>();
    addPauseControls(s, ui);
}

}  // namespace scenes
