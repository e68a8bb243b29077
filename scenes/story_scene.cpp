// The story scene: the house and the forest from levels/story.json, the
// player with its flashlight and screen effects, the on-screen controls the
// chain needs, the cut-scenes and every prop's component wired to them.
#include <array>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/core/debug.hpp"
#include "engine/render/analog_glitch.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/ads_manager.hpp"
#include "game/stalker/noise.hpp"
#include "game/story/another_world_door.hpp"
#include "game/story/another_world_paper.hpp"
#include "game/story/another_world_screamer.hpp"
#include "game/story/another_world_trigger.hpp"
#include "game/story/book.hpp"
#include "game/story/crowbar.hpp"
#include "game/story/electric.hpp"
#include "game/story/electric_screamer.hpp"
#include "game/story/end_animation.hpp"
#include "game/story/flashlight.hpp"
#include "game/story/govno.hpp"
#include "game/story/govno_item.hpp"
#include "game/story/grisk_anim_last_scene.hpp"
#include "game/story/intro.hpp"
#include "game/story/note.hpp"
#include "game/story/open_doors.hpp"
#include "game/story/receipt.hpp"
#include "game/story/rolling_open_door.hpp"
#include "game/story/safe.hpp"
#include "game/story/safe_screamer.hpp"
#include "game/story/tv.hpp"
#include "scenes/game_content.hpp"
#include "scenes/level_builder.hpp"
#include "scenes/player_rig.hpp"
#include "scenes/props.hpp"
#include "game/fpkit/ambience.hpp"
#include "scenes/scene_sound.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/model_look.hpp"
#include "scenes/story_cutscenes.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Vec3;

namespace {

using Clip = std::shared_ptr<const engine::AudioClip>;

// Made by code when first used, so nothing is downloaded.
Clip sound(const char* name) { return engine::SoundSynth::byName(name); }
// The first of the names the synth knows: a clip made for the story where
// there is one, else a near one of the shared set.
Clip sound(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (engine::SoundSynth::knows(name)) return sound(name);
    return sound(*std::prev(names.end()));
}

// Calls a component's handler when the animation event fires; the call is
// dropped once the component is gone.
template <class T>
void onEvent(engine::Animator& animator, const std::string& event, T& component, void (T::*handler)()) {
    animator.addEventHandler(event, call(component, handler));
}

engine::AudioSource& voice(GameObject& o, const Clip& clip, bool loop, bool playWhenEnabled) {
    auto& a = o.addComponent<engine::AudioSource>();
    a.playWhenEnabled = playWhenEnabled;
    a.setLoop(loop);
    a.setClip(clip);
    return a;
}

void look(GameObject& o, std::shared_ptr<engine::Mesh> mesh, std::vector<std::shared_ptr<engine::Material>> materials) {
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = std::move(materials);
}

// A Grisk as the screamers show it: a root at its feet, turned the marker's
// way, with the body under "Model" (what its clips move) and a "Head" inside
// it, and an animator that stands until "run" is set.
struct GriskFigure {
    GameObject* root = nullptr;
    GameObject* head = nullptr;
    engine::Animator* animator = nullptr;
};

GriskFigure buildGrisk(engine::Scene& s, const std::string& name, engine::Transform* parent, const GameObject* place,
                       float runDistance, float runSeconds) {
    GriskFigure g;
    g.root = &s.createObject(name, parent);
    // Without a place (the noise's Grisk, moved by each burst) it waits at the origin.
    if (place) {
        g.root->transform().setPosition(place->transform().position());
        g.root->transform().setEulerAngles(place->transform().eulerAngles());
    }
    GameObject& model = s.createObject("Model", &g.root->transform());
    // The game's skinned creature, in the pose of its clip: running where the
    // screamer sends it, else the lunge of its bite, frozen at the player.
    const auto creature = gameModel("grisk");
    GameObject& body = s.createObject("Body", &model.transform());
    engine::Animator& pose = addSkinnedLook(body, *creature);
    const char* clip = runDistance > 0 ? "run" : "bite";
    pose.addSkeletalState(clip, creature->placeholder ? nullptr : creature->clip(clip));
    g.head = &s.createObject("Head", &model.transform());
    g.head->transform().setLocalPosition({0, 1.75f, 0.05f});
    g.animator = &g.root->addComponent<engine::Animator>();
    g.animator->addState("idle", story_clips::griskIdle());
    g.animator->addState("run", story_clips::griskRun(runDistance, runSeconds));
    g.animator->addBool("run");
    g.animator->addTransition("idle", "run", "run");
    return g;
}

// The sounds the story plays through the player, by the synth's names until
// recorded ones exist.
void giveSounds(game::SoundPlayer& sounds) {
    sounds.notification = sound("notification");
    sounds.lampBreak = sound("lamp_break");
    sounds.safeSCreamerSound = sound("grisk_scream");
    sounds.forestSound = sound("forest");
    sounds.griskScreamSound = sound("grisk_scream");
    sounds.pshpshSound = sound("hiss");
}

// What the story adds to the rig: the record, messages, sounds, the glow that
// stays off through the cut-scenes, the carried flashlight, the hands.
struct StoryPlayer {
    PlayerRig rig;
    game::Player* player = nullptr;
    game::SoundPlayer* sounds = nullptr;
    game::DialogHelper* dialog = nullptr;
    GameObject* glow = nullptr;
    GameObject* flashlight = nullptr;
    GameObject* hands = nullptr;
};

StoryPlayer buildStoryPlayer(engine::Scene& s, const BuiltLevel& built, const Level& level) {
    StoryPlayer p;
    const GameObject* start = built.find("PlayerStart");
    p.rig = buildPlayerRig(s, start ? start->transform().position() : Vec3(6, 6.5f, -21),
                           level.settings.number("playerSpeed", 2.2f, 0));
    GameObject& body = *p.rig.body;
    p.player = &body.addComponent<game::Player>();
    p.dialog = &body.addComponent<game::DialogHelper>();
    voice(body, nullptr, false, false);
    p.sounds = &body.addComponent<game::SoundPlayer>();
    giveSounds(*p.sounds);
    p.sounds->safeSCreamerSoundSpeed = level.settings.number("safeScreamerSoundSpeed", 1, 0.1f);
    p.rig.look->clampValue = level.settings.number("lookClamp", p.rig.look->clampValue, 0);

    // The player's first child: a faint light about the player so the dark
    // house stays readable in play; the cut-scenes are lit by the house alone.
    p.glow = &s.createObject("PlayerGlow", &body.transform());
    p.glow->transform().setLocalPosition({0, 0.8f, 0});
    auto& glow = p.glow->addComponent<engine::Light>();
    glow.type = engine::Light::Type::Point;
    glow.color = {0.6f, 0.62f, 0.7f, 1};
    glow.intensity = 1.8f;
    glow.range = 6;
    p.glow->setActive(false);
    p.rig.camera->transform().setAsLastSibling();

    GameObject& camera = *p.rig.camera;
    p.flashlight = &s.createObject("PlayerFlashlight", &camera.transform());
    p.flashlight->transform().setLocalPosition({0.2f, -0.15f, 0.1f});
    auto& beam = p.flashlight->addComponent<engine::Light>();
    beam.type = engine::Light::Type::Spot;
    beam.color = {1.0f, 0.93f, 0.78f, 1};
    beam.intensity = 3.0f;
    beam.range = 13;
    beam.spotAngle = 38;
    p.flashlight->setActive(false);

    p.hands = &s.createObject("Hands", &camera.transform());
    p.hands->transform().setLocalPosition({0, -0.6f, 0.4f});
    for (float side : {-0.16f, 0.16f}) {
        GameObject& hand = s.createObject(side < 0 ? "LeftHand" : "RightHand", &p.hands->transform());
        hand.transform().setLocalPosition({side, 0, 0});
        hand.transform().setLocalScale({0.09f, 0.06f, 0.22f});
        look(hand, engine::Mesh::box(), {material("story_hands", {0.55f, 0.42f, 0.36f, 1})});
    }
    p.hands->setActive(false);

    // The picture: grain that the noise flashes, and a faint failing signal.
    auto& grain = camera.addComponent<engine::FilmGrain>();
    grain.intensity = 0.138f;
    grain.size = 1.4f;
    auto& glitch = camera.addComponent<engine::AnalogGlitch>();
    glitch.scanLineJitter = 0.04f;
    glitch.horizontalShake = 0.0f;
    return p;
}

// The controls and screens the story shows on the rig's canvas. Names are
// the ones the driver and the bot press.
struct StoryUi {
    GameObject* joysticks = nullptr;
    GameObject* action = nullptr;
    GameObject* tvButton = nullptr;
    GameObject* doorButton = nullptr;
    GameObject* receiptButton = nullptr;
    GameObject* bookCanvas = nullptr;
    engine::Button* bookImage = nullptr;
    GameObject* noteCanvas = nullptr;
    engine::Button* noteImage = nullptr;
    GameObject* receiptImage = nullptr;
    std::array<engine::Text*, 5> receiptLines{};
};

engine::Button& storyButton(StoryPlayer& p, const std::string& name, const Place& place, const std::string& caption) {
    engine::Button& b = button(*p.rig.canvas, name, place, caption, nullptr);
    b.gameObject().setActive(false);
    p.rig.layout->add(*b.gameObject().getComponent<engine::RectTransform>());
    return b;
}

StoryUi buildStoryUi(StoryPlayer& p) {
    StoryUi ui;
    GameObject& canvas = *p.rig.canvas;

    // The joystick panel: the move stick and the look area under one object,
    // hidden by scaling it to nothing, under everything else on the canvas.
    ui.joysticks = &stretched(canvas, "Joysticks");
    std::vector<engine::Transform*> others;
    for (engine::Transform* t : canvas.transform().children())
        if (t != &ui.joysticks->transform()) others.push_back(t);
    for (engine::Transform* t : others) {
        const std::string& n = t->gameObject().name;
        if (n == "MoveArea" || n == "LookArea") t->setParent(&ui.joysticks->transform(), false);
    }
    for (engine::Transform* t : others)
        if (t->parent() == &canvas.transform()) t->setAsLastSibling();

    auto& message = label(canvas, "MessageText", {{0.5f, 0.78f}, {0, 0}, {1500, 90}}, "", 50);
    message.setEnabled(false);
    message.raycastTarget = false;
    p.dialog->text = message;
    auto& objective = label(canvas, "ObjectiveText", {{0, 0}, {440, 60}, {800, 70}}, "", 40,
                            engine::Text::Alignment::MiddleLeft, colors::kDim);
    objective.raycastTarget = false;
    objective.gameObject().addComponent<game::AimsText>();

    ui.action = &storyButton(p, "ActionButton", {{1, 1}, {-220, -260}, {220, 220}}, "USE").gameObject();
    ui.doorButton = &storyButton(p, "doorButton", {{1, 1}, {-470, -260}, {220, 220}}, "DOOR").gameObject();
    ui.tvButton = &storyButton(p, "TvButton", {{1, 1}, {-220, -500}, {260, 120}}, "TV OFF").gameObject();
    ui.receiptButton = &storyButton(p, "ReceiptButton", {{1, 0}, {-200, 190}, {240, 110}}, "RECEIPT").gameObject();

    // The open book: a page over the whole screen, read with a tap.
    ui.bookCanvas = &stretched(canvas, "BookCanvas");
    ui.bookCanvas->addComponent<engine::Image>().color = {0, 0, 0, 0.6f};
    ui.bookImage = &button(*ui.bookCanvas, "BookImage", {{0.5f, 0.5f}, {0, 0}, {1100, 760}}, "", nullptr);
    ui.bookImage->gameObject().getComponent<engine::Image>()->color = {0.82f, 0.77f, 0.64f, 1};
    label(ui.bookImage->gameObject(), "Page", {{0.5f, 0.45f}, {0, 0}, {900, 500}},
          "Don't forget!\n\nSafe: 3-1-7-4", 64, engine::Text::Alignment::MiddleCenter, {0.15f, 0.1f, 0.08f, 1})
        .raycastTarget = false;
    pressedByBack(*ui.bookImage);
    ui.bookImage->gameObject().setActive(false);
    ui.bookCanvas->setActive(false);

    // A note pinned in the hall, read the same way on a canvas of its own.
    ui.noteCanvas = &stretched(canvas, "NoteCanvas");
    ui.noteCanvas->addComponent<engine::Image>().color = {0, 0, 0, 0.6f};
    ui.noteImage = &button(*ui.noteCanvas, "NoteImage", {{0.5f, 0.5f}, {0, 0}, {700, 820}}, "", nullptr);
    ui.noteImage->gameObject().getComponent<engine::Image>()->color = {0.86f, 0.84f, 0.77f, 1};
    label(ui.noteImage->gameObject(), "Lines", {{0.5f, 0.5f}, {0, 0}, {580, 700}},
          "Don't leave the lights off.\n\nIt comes closer\nin the dark.", 52, engine::Text::Alignment::MiddleCenter,
          {0.15f, 0.12f, 0.1f, 1})
        .raycastTarget = false;
    pressedByBack(*ui.noteImage);
    ui.noteImage->gameObject().setActive(false);
    ui.noteCanvas->setActive(false);

    // The receipt: five lines the circles need, opened from its button.
    engine::Button& receipt = button(canvas, "ReceiptImage", {{0.5f, 0.5f}, {0, 0}, {760, 900}}, "", nullptr);
    receipt.gameObject().getComponent<engine::Image>()->color = {0.9f, 0.88f, 0.82f, 1};
    const char* lines[] = {"   candlE", "   photo (0/4)", "   gingEr", "   doll", "   knifE"};
    for (size_t i = 0; i < 5; ++i) {
        auto& line = label(receipt.gameObject(), "ReceiptLine" + std::to_string(i),
                           {{0.5f, 0.2f}, {0, 120.0f * static_cast<float>(i)}, {640, 90}}, lines[i], 56,
                           engine::Text::Alignment::MiddleLeft, {0.1f, 0.1f, 0.1f, 1});
        line.raycastTarget = false;
        ui.receiptLines[i] = &line;
    }
    pressedByBack(receipt);
    ui.receiptImage = &receipt.gameObject();
    ui.receiptImage->setActive(false);
    return ui;
}

// The cut-scene that opens the story, on an object under the camera that
// holds the phone; its handlers are the intro's.
void buildIntro(engine::Scene& s, StoryPlayer& p, const BuiltLevel& built, GameObject& music) {
    GameObject& holder = s.createObject("Intro", &p.rig.camera->transform());
    GameObject& phone = s.createObject("Phone", &holder.transform());
    phone.transform().setLocalScale({0.07f, 0.14f, 0.01f});
    // Slot 1 is the screen the notifications light up.
    look(phone, engine::Mesh::box(),
         {material("phone_case", {0.04f, 0.04f, 0.05f, 1}), material("phone_screen_off", {0.02f, 0.02f, 0.03f, 1})});

    auto& in = holder.addComponent<game::intro>();
    if (GameObject* lamp = built.find("Lamp")) in.lamp = *lamp;
    in.player = *p.rig.body;
    in.phone = phone;
    if (GameObject* tv = built.find("TV")) in.tv = *tv;
    in.ui = *p.rig.canvas;
    in.music = music;
    in.screen2 = material("phone_screen_message", {0.55f, 0.75f, 1.0f, 1});
    in.screen3 = material("phone_screen_missed", {1.0f, 0.45f, 0.35f, 1});
    in.tvGLitch = material("tv_glitch", {0.45f, 0.5f, 0.55f, 1});
    in.tvGLitch->mainTexture = "noise";

    auto& animator = holder.addComponent<engine::Animator>();
    animator.addState("intro", story_clips::intro());
    animator.addEventHandler(story_clips::kPhoneScreen2, [h = engine::Handle<game::intro>(in)] {
        if (auto* c = h.get()) c->changePhoneScreen(2);
    });
    animator.addEventHandler(story_clips::kPhoneScreen3, [h = engine::Handle<game::intro>(in)] {
        if (auto* c = h.get()) c->changePhoneScreen(3);
    });
    onEvent(animator, "soundNotification", in, &game::intro::soundNotification);
    onEvent(animator, "tvGlitch", in, &game::intro::tvGlitch);
    onEvent(animator, "soundTvGlitch", in, &game::intro::soundTvGlitch);
    onEvent(animator, "lampBreak", in, &game::intro::lampBreak);
    onEvent(animator, "onIntroFinished", in, &game::intro::onIntroFinished);
    // Off until the intro ends: no controls, no pause, the cut-scene owns the screen.
    p.rig.canvas->getComponent<engine::Canvas>()->setEnabled(false);
}

// Steps 3 to 9 of the chain: the TV, the flashlight, the crowbar, the
// electric panel with its screamer, the book and the safe.
struct HouseProps {
    GameObject* safeScreamer = nullptr;
    game::Safe* safe = nullptr;
    GameObject* safeDoor = nullptr;
};

HouseProps wireHouseProps(engine::Scene& s, StoryPlayer& p, StoryUi& ui, const BuiltLevel& built, const Level& level) {
    HouseProps h;
    GameObject& body = *p.rig.body;
    if (GameObject* tv = built.find("TV")) {
        voice(*tv, nullptr, true, false);
        auto& c = tv->addComponent<game::TV>();
        c.tvButton = *ui.tvButton;
        c.player = body;
        c.tvGlitch = sound({"tv_glitch", "electric_buzz"});
    }
    if (GameObject* o = built.find("Flashlight")) {
        auto& c = o->addComponent<game::Flashlight>();
        c.playerFlashlight = *p.flashlight;
        c.player = body;
        c.btn = *ui.action;
    }
    if (GameObject* o = built.find("Crowbar")) {
        auto& c = o->addComponent<game::Crowbar>();
        c.player = body;
        c.btn = *ui.action;
    }

    // The Grisk at the panel, its buzz and its bang, all gone when it ends.
    GameObject& electric = s.createObject("ElectricScreamer");
    GriskFigure grisk = buildGrisk(s, "Grisk", &electric.transform(), built.find("ElectricGrisk"), 0, 1);
    // The screamer holds the player facing 1.3 above this point: the body's own height.
    GameObject& aim = s.createObject("GriskHead", &grisk.root->transform());
    aim.transform().setLocalPosition({0, -0.35f, 0});
    GameObject& buzz = s.createObject("ElectroSound", &electric.transform());
    voice(buzz, sound({"electric_hum", "electric_buzz"}), true, true);
    GameObject& bang = s.createObject("BangSound", &electric.transform());
    voice(bang, sound("bang"), false, true);
    bang.setActive(false);
    auto& screamer = electric.addComponent<game::ElectricScreamer>();
    screamer.player = *p.rig.controller;
    screamer.electroSound = buzz;
    screamer.bangSound = bang;
    if (GameObject* light = built.find("PanelLight")) screamer.light = *light;
    screamer.grisk = *grisk.root;
    screamer.griskHead = aim;
    screamer.destroyDelay = level.settings.number("electricDestroyDelay", screamer.destroyDelay, 0);
    screamer.bangDestroyDelay = level.settings.number("electricBangDelay", screamer.bangDestroyDelay, 0);
    auto& shudder = electric.addComponent<engine::Animator>();
    shudder.addState("shudder", story_clips::electricScreamer());
    onEvent(shudder, "turnLever", screamer, &game::ElectricScreamer::turnLever);
    electric.setActive(false);
    if (GameObject* o = built.find("Panel")) {
        auto& c = o->addComponent<game::Electric>();
        c.btn = *ui.action;
        c.electricScreamer = electric;
        c.player = body;
        screamer.electric = c;
    }

    GameObject* book = built.find("Book");
    if (book) {
        auto& c = book->addComponent<game::Book>();
        c.player = body;
        c.btn = *ui.action;
        c.btnCanvas = *ui.bookCanvas;
        c.bookImage = *ui.bookImage;
        c.joysticks = *ui.joysticks;
    }
    if (GameObject* o = built.find("Note")) {
        auto& c = o->addComponent<game::Note>();
        c.player = body;
        c.btn = *ui.action;
        c.btnCanvas = *ui.noteCanvas;
        c.bookImage = *ui.noteImage;
        c.joysticks = *ui.joysticks;
    }
    if (GameObject* o = built.find("Safe")) {
        auto& c = o->addComponent<game::Safe>();
        c.player = body;
        c.btn = *ui.action;
        c.joysticks = *ui.joysticks;
        if (book) c.book = *book;
        h.safe = &c;
    }
    h.safeDoor = built.find("SafeDoor");
    return h;
}

// The safe screamer's object, off until the safe opens: the Grisk that runs
// at the player, the shot, and its own canvas with the fire button and the
// black screen, so both leave the screen with it.
GameObject& buildSafeScreamer(engine::Scene& s, const BuiltLevel& built, HouseProps& house, StoryPlayer& p,
                              StoryUi& ui, GameObject& music, game::Noise& noise) {
    GameObject& root = s.createObject("SafeScreamer");
    const GameObject* place = built.find("SafeGrisk");
    GriskFigure grisk = buildGrisk(s, "Grisk", &root.transform(), place, 5.2f, 1.6f);
    auto& scream = voice(*grisk.root, sound("grisk_scream"), true, true);
    scream.setEnabled(false);
    auto& gun = voice(root, sound("shot"), false, false);

    GameObject& screen = canvas(s, "SafeScreamerUi", 3);
    screen.transform().setParent(&root.transform(), false);
    GameObject& fire = element(screen, "FireButton", {{1, 1}, {-230, -230}, {260, 260}});
    fire.addComponent<engine::Image>().color = {0.6f, 0.08f, 0.08f, 0.6f};
    fire.setActive(false);
    GameObject& black = stretched(screen, "BlackScreen");
    black.addComponent<engine::Image>().color = {0, 0, 0, 1};
    black.setActive(false);

    auto& c = root.addComponent<game::SafeScreamer>();
    c.griskHead = *grisk.head;
    c.cam = *p.rig.camera;
    c.audioSource = gun;
    c.shot = sound("shot");
    c.music = *music.getComponent<engine::AudioSource>();
    c.forestSound = sound("forest");
    c.griskAnim = *grisk.animator;
    c.blackScreen = black;
    c.fireBtn = fire;
    if (house.safe) c.safe = *house.safe;
    if (house.safeDoor) c.safeDoor = *house.safeDoor;
    c.player = *p.rig.body;
    c.joysticks = *ui.joysticks;
    if (GameObject* o = built.find("AnotherWorld")) c.anotherWorld = *o;
    if (GameObject* o = built.find("Environment")) c.environment = *o;
    c.noise = noise;
    c.griskScream = scream;
    auto& animator = root.addComponent<engine::Animator>();
    animator.addState("screamer", story_clips::safeScreamer());
    onEvent(animator, "setOpenSafe", c, &game::SafeScreamer::setOpenSafe);
    onEvent(animator, "setHasPistol", c, &game::SafeScreamer::setHasPistol);
    onEvent(animator, "startGriskAnim", c, &game::SafeScreamer::startGriskAnim);
    onEvent(animator, "shotSound", c, &game::SafeScreamer::shotSound);
    onEvent(animator, "startDeath", c, &game::SafeScreamer::startDeath);
    root.setActive(false);
    return root;
}

// The house's doors, all worked by the one "doorButton"; the last one waits,
// disabled, for the end animation, and its press starts the final scene.
void wireDoors(const BuiltLevel& built, GameObject& lastScene) {
    struct Hinged {
        const char* name;
        bool closeable, invert;
    };
    for (const Hinged& d : {Hinged{"HallDoor", false, false}, Hinged{"BathroomDoor", false, false},
                            Hinged{"StudyDoor", true, true}})
        if (GameObject* o = built.find(d.name)) {
            auto& door = o->addComponent<game::openDoors>();
            door.closeable = d.closeable;
            door.invert = d.invert;
        }
    if (GameObject* o = built.find("KitchenDoor")) o->addComponent<game::RollingOpenDoor>();
    // The leaves move under their doors: as kinematic bodies the physics
    // follows them every step, so an opened doorway is free to walk through.
    for (const char* leaf : {"HallDoorLeaf", "BathroomDoorLeaf", "StudyDoorLeaf", "LastDoorLeaf", "KitchenDoorLeaf"})
        if (GameObject* o = built.find(leaf)) {
            auto& body = o->addComponent<engine::Rigidbody>();
            body.setKinematic(true);
            body.setUseGravity(false);
        }
    if (GameObject* o = built.find("LastDoor")) {
        auto& last = o->addComponent<game::openDoors>();
        last.lastDoor = true;
        last.closeable = false;
        last.lastScene = lastScene;
        last.setEnabled(false);
    }
}

// The final scene beyond the last door: a Grisk that runs in screaming, and
// a black screen on a canvas of its own over everything.
GameObject& buildLastScene(engine::Scene& s, const BuiltLevel& built, StoryPlayer& p, StoryUi& ui) {
    GameObject* holder = built.find("LastScene");
    GameObject& root = holder ? *holder : s.createObject("LastScene");
    GriskFigure grisk = buildGrisk(s, "Grisk", &root.transform(), built.find("LastSceneGrisk"), 3.4f, 1.2f);
    GameObject& screen = canvas(s, "LastSceneUi", 4);
    screen.transform().setParent(&root.transform(), false);
    GameObject& black = stretched(screen, "BlackScreen");
    black.addComponent<engine::Image>().color = {0, 0, 0, 1};
    black.setActive(false);
    auto& c = root.addComponent<game::griskAnimLastScene>();
    c.griskAnim = *grisk.animator;
    c.griskScream = *p.sounds;
    c.blackScreen = black;
    c.joysticks = *ui.joysticks;
    c.player = *p.rig.body;
    auto& animator = root.addComponent<engine::Animator>();
    animator.addState("final", story_clips::finalScene());
    onEvent(animator, "griskRun", c, &game::griskAnimLastScene::griskRun);
    onEvent(animator, "showBlackScreen", c, &game::griskAnimLastScene::showBlackScreen);
    animator.setEnabled(false);
    root.setActive(false);
    return root;
}

// The forest floor's cover: ferns and tufts of long grass over the
// ground's top, drawn only (a player wades through them), at places and
// turns from a fixed seed so every run plants the same forest. Each kind is
// one model, so all of them draw as a few instanced batches.
void plantGroundCover(engine::Scene& s, GameObject& world, const GameObject& ground) {
    const Vec3 centre = ground.transform().localPosition(), size = ground.transform().localScale();
    const float top = centre.y + size.y * 0.5f;
    struct Cover {
        const char* model;
        int count;
        float minScale, maxScale;
    };
    constexpr Cover kCover[] = {{"fern", 260, 0.8f, 1.6f}, {"grass_tuft", 420, 0.8f, 1.5f}};
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> unit(0, 1);
    for (const Cover& c : kCover) {
        const auto model = gameModel(c.model);
        // One set of the model's materials for every plant, copied so the
        // model's own (shared with any other user) keep their shadows.
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (const auto& m : model->materials) {
            auto copy = std::make_shared<engine::Material>(*m);
            copy->castShadows = false;
            materials.push_back(std::move(copy));
        }
        for (int i = 0; i < c.count; ++i) {
            GameObject& o = s.createObject(c.model, &world.transform());
            o.transform().setLocalPosition(
                {centre.x + (unit(random) - 0.5f) * size.x, top, centre.z + (unit(random) - 0.5f) * size.z});
            o.transform().setLocalEulerAngles({0, unit(random) * 360, 0});
            o.transform().setLocalScale(Vec3(c.minScale + (c.maxScale - c.minScale) * unit(random)));
            addModelLook(o, *model).materials = materials;
        }
    }
}

// The forest: the Grisk its trigger sends running, the paper with the
// receipt, and the door back into the house.
void wireAnotherWorld(engine::Scene& s, const BuiltLevel& built, StoryPlayer& p, StoryUi& ui, GameObject& music,
                      game::Noise& noise) {
    GameObject* world = built.find("AnotherWorld");
    if (!world) return;
    if (GameObject* ground = built.find("ForestGround")) plantGroundCover(s, *world, *ground);
    GriskFigure grisk = buildGrisk(s, "RunningGrisk", &world->transform(), built.find("RunningGrisk"), 0, 1);
    auto& scream = voice(*grisk.root, nullptr, true, false);
    auto& screamer = grisk.root->addComponent<game::AnotherWorldScreamer>();
    screamer.grisk = *grisk.root;
    screamer.griskScream = scream;
    screamer.griskScreamClip = sound("grisk_scream");
    screamer.player = *p.rig.body;
    if (GameObject* o = built.find("ForestTrigger")) o->addComponent<game::AnotherWorldTrigger>().screamer = screamer;
    if (GameObject* o = built.find("Paper")) {
        auto& c = o->addComponent<game::AnotherWorldPaper>();
        c.player = *p.rig.body;
        c.btn = *ui.action;
        c.paperBtn = *ui.receiptButton;
    }
    if (GameObject* o = built.find("DoorBack")) {
        auto& c = o->addComponent<game::AnotherWorldDoor>();
        c.player = *p.rig.body;
        if (GameObject* e = built.find("Environment")) c.environment = *e;
        if (GameObject* g = built.find("Circles")) c.govno = *g;
        if (GameObject* g = built.find("GovnoObjects")) c.govnoObjects = *g;
        c.anotherWorld = *world;
        c.noise = noise;
        c.music = *music.getComponent<engine::AudioSource>();
        c.houseSound = sound({"house", "drone"});
    }
}

// Back in the house: the eight items, the circles that take them, the
// receipt that lists them, and the end animation on the player.
void wireCircles(engine::Scene& s, const BuiltLevel& built, StoryPlayer& p, StoryUi& ui) {
    struct Item {
        const char* name;
        int32_t id;
    };
    const Item items[] = {{"Candle", 1}, {"Photo1", 2}, {"Photo2", 3}, {"Photo3", 4},
                          {"Photo4", 5}, {"Ginger", 6}, {"Doll", 7},   {"Knife", 8}};
    for (const Item& i : items)
        if (GameObject* o = built.find(i.name)) {
            auto& c = o->addComponent<game::GovnoItem>();
            c.player = *p.rig.body;
            c.btn = *ui.action;
            c.id = i.id;
        }

    auto& receipt = s.createObject("Receipt").addComponent<game::Receipt>();
    receipt.player = *p.rig.body;
    for (size_t i = 0; i < 5; ++i) receipt.texts[i] = *ui.receiptLines[i];
    receipt.receiptImage = *ui.receiptImage->getComponent<engine::Button>();
    receipt.joysticks = *ui.joysticks;
    ui.receiptButton->getComponent<engine::Button>()->onClick.addListener(call(receipt, &game::Receipt::onBtnClicked));
    ui.receiptImage->getComponent<engine::Button>()->onClick.addListener(
        call(receipt, &game::Receipt::onReceiptClicked));

    if (GameObject* circles = built.find("Circles")) {
        auto& c = circles->addComponent<game::Govno>();
        c.player = *p.rig.body;
        c.btn = *ui.action;
        c.receiptButton = *ui.receiptButton;
        c.joysticks = *ui.joysticks;
        for (size_t i = 0; i < 5; ++i)
            if (GameObject* o = built.find("Circle" + std::to_string(i))) {
                auto& paint = o->addComponent<engine::SpriteRenderer>();
                paint.sprite = "circle";
                paint.color = {0.55f, 0.05f, 0.04f, 1};
                paint.size = {0.9f, 0.9f};
                c.circles[i] = paint;
            }
        // A red glow over the circles when the Grisk is destroyed.
        GameObject& effect = s.createObject("GovnoEffect", &circles->transform());
        effect.transform().setLocalPosition({0, 0.6f, 0});
        auto& flare = effect.addComponent<engine::Light>();
        flare.type = engine::Light::Type::Point;
        flare.color = {1, 0.2f, 0.1f, 1};
        flare.intensity = 1.6f;
        flare.range = 6;
        voice(effect, sound("grisk_death"), false, true);
        effect.setActive(false);
        c.govnoEffect = effect;
    }

    GameObject& body = *p.rig.body;
    auto& end = body.addComponent<game::EndAnimation>();
    end.joysticks = *ui.joysticks;
    end.hands = *p.hands;
    if (GameObject* o = built.find("LastDoor")) end.lastDoor = *o;
    end.setEnabled(false);
    auto& hands = body.addComponent<engine::Animator>();
    hands.addState("end", story_clips::endAnimation());
    onEvent(hands, "soundNotification", end, &game::EndAnimation::soundNotification);
    onEvent(hands, "endAnim", end, &game::EndAnimation::endAnim);
    hands.setEnabled(false);
}

// The house's room tone, with the house (off while the player is in the
// forest), the echo of each room and of the forest.
void addStorySound(engine::Scene& s, const BuiltLevel& built) {
    if (GameObject* house = built.find("Environment")) addBed(s, "HouseTone", "house", 0.35f, engine::AudioGroup::Effects, &house->transform());
    constexpr float kRoomHeight = 3.1f;  // floor to ceiling
    using engine::ReverbPreset;
    addRoomEcho(s, built, "LivingFloor", ReverbPreset::House, kRoomHeight);
    addRoomEcho(s, built, "HallFloor", ReverbPreset::Hallway, kRoomHeight);
    addRoomEcho(s, built, "BathroomFloor", ReverbPreset::Bathroom, kRoomHeight);
    addRoomEcho(s, built, "KitchenFloor", ReverbPreset::Room, kRoomHeight);
    addRoomEcho(s, built, "StudyFloor", ReverbPreset::Room, kRoomHeight);
    addRoomEcho(s, built, "ForestGround", ReverbPreset::Forest, 20);
    addSceneEcho(s, ReverbPreset::Yard);
}

}  // namespace

void buildStory(engine::Scene& s) {
    const Level level = GameContent::level("story");
    GameContent::useBakedNavMesh(s, "story");
    const BuiltLevel built = buildLevel(s, level);

    StoryPlayer p = buildStoryPlayer(s, built, level);
    StoryUi ui = buildStoryUi(p);

    GameObject& music = s.createObject("Music");
    auto& tune = voice(music, sound({"music", "drone"}), true, true);
    tune.setGroup(engine::AudioGroup::Music);
    tune.setVolume(0.75f);
    // Heard as a score, not from a place: the forest's wind plays on it too.
    tune.set2D(true);
    music.addComponent<game::PauseDuck>();
    music.setActive(false);

    buildIntro(s, p, built, music);
    // The Grisk the noise flashes in front of the player.
    GameObject& haunt = *buildGrisk(s, "NoiseGrisk", nullptr, nullptr, 0, 1).root;
    haunt.setActive(false);
    auto& noise = p.rig.camera->addComponent<game::Noise>();
    noise.player = *p.sounds;
    noise.grisk = haunt;

    HouseProps house = wireHouseProps(s, p, ui, built, level);
    GameObject& safeScreamer = buildSafeScreamer(s, built, house, p, ui, music, noise);
    if (house.safe) house.safe->safeScreamer = safeScreamer;
    wireAnotherWorld(s, built, p, ui, music, noise);
    wireCircles(s, built, p, ui);
    addStorySound(s, built);
    wireDoors(built, buildLastScene(s, built, p, ui));

    s.createObject("AdsManager").addComponent<game::AdsManager>();
    // On a canvas of its own: the intro switches the controls' canvas off,
    // and the game can still be paused while it plays.
    addPauseControls(s, canvas(s, "PauseCanvas", 5));
}

}  // namespace scenes
