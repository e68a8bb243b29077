#include <algorithm>
#include <string>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/slider.hpp"
#include "game/shooter/aim_increase_animator.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shooter/damage_effect.hpp"
#include "game/shooter/fire_button_handler.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/hit_marker.hpp"
#include "game/shooter/power_up.hpp"
#include "game/shooter/reload_ui_manager.hpp"
#include "game/shooter/retry_screen_manager.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/shooter_power_ups.hpp"
#include "game/shooter/weapon.hpp"
#include "game/fpkit/footsteps.hpp"
#include "game/fpkit/heartbeat.hpp"
#include "game/shell/ads_manager.hpp"
#include "scenes/game_content.hpp"
#include "scenes/grisk_walk.hpp"
#include "scenes/model_look.hpp"
#include "scenes/level_builder.hpp"
#include "scenes/player_rig.hpp"
#include "scenes/props.hpp"
#include "scenes/scene_sound.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Text;
using engine::Vec3;

namespace {

// The Grisk's walk where the level file says nothing: a plain walker's.
constexpr GriskWalk kPlainWalker{2.5f, 8, 360, 1, 0.4f};

using Clip = std::shared_ptr<const engine::AudioClip>;

// Made by code when first used, so nothing is downloaded.
Clip sound(const char* name) { return engine::SoundSynth::byName(name); }

engine::MeshRenderer& look(GameObject& o, std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> m) {
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {std::move(m)};
    return r;
}

// What every bullet of a scene looks like: made once, shared by all of them.
struct TracerLook {
    std::shared_ptr<engine::Mesh> mesh = engine::Mesh::sphere();
    std::shared_ptr<engine::Material> material = scenes::material("tracer", {1.0f, 0.85f, 0.4f, 1});
};

// One bullet: a small fast body that ignores gravity and is swept so it cannot skip a thin target.
GameObject& bulletBody(engine::Scene& s, const char* name, engine::Transform* parent, const TracerLook& tracer) {
    GameObject& b = s.createObject(name, parent);
    b.tag = game::Bullet::kTag;
    look(b, tracer.mesh, tracer.material).gameObject().transform().setLocalScale({0.06f, 0.06f, 0.06f});
    auto& body = b.addComponent<engine::Rigidbody>();
    body.setMass(1);
    body.setUseGravity(false);
    body.setContinuousCollision(true);
    b.addComponent<engine::SphereCollider>().setRadius(1);  // scaled with the object: 0.06
    b.addComponent<game::Bullet>();
    return b;
}

// What tells the player where a Grisk is without seeing it: its steps while
// it walks, its breath, and a scream as it comes in. All at the Grisk; the
// tag is what the player's heart listens for.
void addGriskVoices(engine::Scene& s, GameObject& grisk, float walkSpeed) {
    const Clip steps = sound("grisk_steps"), breath = sound("grisk_breath"), scream = sound("grisk_scream");
    grisk.tag = "Grisk";
    auto voice = [&](const char* name, const Clip& clip, float volume, float reference, float max) -> auto& {
        GameObject& o = s.createObject(name, &grisk.transform());
        o.transform().setLocalPosition({0, 1.2f, 0});
        auto& a = o.addComponent<engine::AudioSource>();
        a.setClip(clip);
        a.setVolume(volume);
        a.setReferenceDistance(reference);
        a.setMaxDistance(max);
        return a;
    };
    // A wave's worth of these close by is as loud as the game gets: set so the
    // crowd stays under the limiter and the shooter as loud as the other scenes.
    auto& walking = voice("Steps", steps, 0.45f, 2, 40);
    walking.playWhenEnabled = false;
    walking.gameObject().transform().setLocalPosition({0, 0.1f, 0});
    walking.gameObject().addComponent<game::Footsteps>().walkSpeed = walkSpeed;
    voice("Breath", breath, 0.33f, 1.5f, 20).setLoop(true);
    voice("Scream", scream, 0.38f, 3, 60);
}

// The creature's look: its skinned model on "Body", with the states the
// ShooterGrisk plays (walk, bite, hit, fall, die); bite and hit go back to
// walking when they are done.
void buildGriskLook(engine::Scene& s, GameObject& g, const engine::GltfModel& model, float walkingSpeed) {
    // The walk clip covers about 1.5 m a second; played faster or slower, its feet keep to the ground.
    constexpr float kClipWalkingSpeed = 1.5f;
    GameObject& body = s.createObject("Body", &g.transform());
    engine::Animator& look = addSkinnedLook(body, model);
    look.setSpeed(std::clamp(walkingSpeed / kClipWalkingSpeed, 0.5f, 2.0f));
    for (const char* state : {"walk", "bite", "hit", "fall", "die"})
        look.addSkeletalState(state, model.placeholder ? nullptr : model.clip(state));
    look.addExitTransition("bite", "walk");
    look.addExitTransition("hit", "walk");
}

GameObject& buildGrisk(engine::Scene& s, const GriskWalk& walking, const engine::GltfModel& model) {
    static const Clip death = sound("grisk_death");
    GameObject& g = s.createObject("Grisk");
    buildGriskLook(s, g, model, walking.speed);
    auto& box = g.addComponent<engine::BoxCollider>();
    box.setSize({0.8f, 2.3f, 0.6f});  // the creature's height, head and all
    box.setCenter({0, 1.15f, 0});
    // Walked by its agent every frame: as a kinematic body it moves without
    // the wake-up queries a moved piece of level geometry costs.
    auto& rb = g.addComponent<engine::Rigidbody>();
    rb.setKinematic(true);
    rb.setUseGravity(false);
    auto& agent = g.addComponent<engine::NavMeshAgent>();
    walking.applyTo(agent);
    auto& voice = g.addComponent<engine::AudioSource>();
    voice.playWhenEnabled = false;
    voice.setClip(death);
    voice.setReferenceDistance(2);
    addGriskVoices(s, g, walking.speed);
    g.addComponent<game::ShooterGrisk>();
    return g;
}

GameObject& buildBox(engine::Scene& s, game::PowerUpType type) {
    const bool ammo = type == game::PowerUpType::Military;
    GameObject& b = s.createObject(ammo ? "AmmoBox" : "HealthBox");
    GameObject& shell = s.createObject("Shell", &b.transform());
    addModelLook(shell, *gameModel(ammo ? "ammo_box" : "health_box"));
    b.addComponent<game::PowerUp>().type = type;
    // A thud where it lands, so a player facing away knows one came.
    auto& thud = b.addComponent<engine::AudioSource>();
    thud.setClip(sound("bang"));
    thud.setVolume(0.35f);
    thud.setReferenceDistance(2);
    return b;
}

// The weapons under the camera, in shop order, all inactive until the player
// picks one; their models are the generated ones at their own size (the
// level gives the size of the hull a dropped gun lands on).
void buildWeapons(engine::Scene& s, GameObject& camera, game::ShooterPlayer& player, const LevelSettings& settings) {
    const auto records = GameContent::get().shopWeapons();
    const char* names[] = {"Pistol", "Uzi", "Xm", "Ak", "MachineGun"};
    const char* files[] = {"pistol", "uzi", "xm", "ak", "machine_gun"};
    const Vec3 hold = settings.vector("weaponHoldPosition", {0.3f, -0.25f, 0.45f});
    const auto metal = material("gunmetal", {0.12f, 0.12f, 0.13f, 1});
    const Clip shot = sound("shot");
    const auto tracer = std::make_shared<const TracerLook>();
    for (size_t i = 0; i < 5; ++i) {
        const Vec3 size = settings.vector(std::string("weaponModelSize.") + names[i], {0.08f, 0.12f, 0.5f}, 0.001f);
        GameObject& w = s.createObject(names[i], &camera.transform());
        w.transform().setLocalPosition(hold);
        GameObject& model = s.createObject("Model", &w.transform());
        const auto gun = gameModel(files[i]);
        float front = size.z * 0.5f;
        if (gun->placeholder) {
            model.transform().setLocalScale(size);
            look(model, engine::Mesh::box(), metal);
        } else {
            addModelLook(model, *gun);
            front = gun->mesh->bounds.max.z;
        }
        GameObject& muzzle = s.createObject("Muzzle", &w.transform());
        muzzle.transform().setLocalPosition({0, 0.02f, front + 0.1f});
        auto& voice = w.addComponent<engine::AudioSource>();
        voice.playWhenEnabled = false;
        voice.setClip(shot);
        // The player's own gun is heard centred, though it is held to the right; it rings in the arena.
        voice.set2D(true);
        voice.setEchoes(true);
        // A player fires most of a game: full level would make the shooter the loudest scene.
        voice.setVolume(0.7f);
        // What the gun lands on when the player drops it; off while it is held.
        auto& hull = w.addComponent<engine::BoxCollider>();
        hull.setSize(size);
        hull.setEnabled(false);
        auto& weapon = w.addComponent<game::Weapon>();
        weapon.WeaponInfo = records[i];
        weapon.bulletOut = muzzle;
        if (records[i]->type == game::WeaponType::Heavy) {
            weapon.bullet = [tracer](engine::Scene& sc) -> GameObject& {
                GameObject& holder = sc.createObject("PelletHolder");
                // Pellets fan out a few degrees around the aim.
                const Vec3 fan[] = {{0, 0, 0}, {-3, 0, 0}, {3, 0, 0}, {0, -3, 0}, {0, 3, 0}, {2, 2, 0}, {-2, -2, 0}};
                for (const Vec3& e : fan)
                    bulletBody(sc, "Pellet", &holder.transform(), *tracer).transform().setLocalEulerAngles(e);
                return holder;
            };
        } else {
            weapon.bullet = [tracer](engine::Scene& sc) -> GameObject& {
                return bulletBody(sc, "Bullet", nullptr, *tracer);
            };
        }
        w.setActive(false);
        player.weapons.emplace_back(w);
    }
}

// A HUD picture in its own colours, `size` across, centred at `at` from the parent's top left.
void hudIcon(GameObject& parent, const std::string& name, const std::string& picture, Vec2 at, float size) {
    engine::Image& icon = image(parent, name, {{0, 0}, at, {size, size}}, {1, 1, 1, 1});
    icon.sprite = uiPicture(picture);
    icon.raycastTarget = false;
}

engine::CanvasGroup& group(GameObject& o, float alpha) {
    auto& g = o.addComponent<engine::CanvasGroup>();
    g.alpha = alpha;
    return g;
}

void buildHud(engine::Scene& s, GameObject& ui, game::ShooterPlayer& player, game::GriskSpawner& spawner,
              game::MirroredLayout& layout) {
    // The four counters in the safe area's top-left corner: health and the
    // Grisks left on the first row, coins and kills under them.
    // Each number with its picture before it: a heart, the Grisk's head, a coin.
    GameObject& counters = element(ui, "Counters", safe({0, 0}, {260, 75}, {520, 150}));
    hudIcon(counters, "HealthIcon", "icon_heart", {24, 40}, 46);
    player.healthText = label(counters, "HealthText", {{0, 0}, {154, 40}, {200, 64}}, "100", 56,
                              Text::Alignment::MiddleLeft, {1.0f, 0.36f, 0.30f, 1});
    hudIcon(counters, "RemainingIcon", "icon_grisk", {284, 40}, 46);
    player.remainingGrisksText = label(counters, "RemainingText", {{0, 0}, {414, 40}, {200, 64}}, "0", 56,
                                       Text::Alignment::MiddleLeft);
    hudIcon(counters, "CoinsIcon", "icon_coin", {24, 110}, 40);
    player.coinsText = label(counters, "CoinsText", {{0, 0}, {154, 110}, {200, 56}}, "0", 46,
                             Text::Alignment::MiddleLeft, colors::kGold);
    player.killsText = label(counters, "KillsText", {{0, 0}, {414, 110}, {200, 56}}, "kills: 0", 40,
                             Text::Alignment::MiddleLeft);

    // The wave: a small label with a progress bar at the top, and the big title between waves.
    GameObject& waveBox = element(ui, "WaveTextLayout", safe({0.5f, 0}, {0, 55}, {440, 110}));
    spawner.waveTextLayout = group(waveBox, 1);
    spawner.waveText = label(waveBox, "WaveText", {{0.5f, 0}, {0, 32}, {440, 60}}, "WAVE 1", 46);
    GameObject& slider = element(waveBox, "WaveSlider", {{0.5f, 0}, {0, 84}, {400, 14}});
    slider.addComponent<engine::Image>().color = {0, 0, 0, 0.45f};
    GameObject& fill = stretched(slider, "Fill");
    fill.addComponent<engine::Image>().color = colors::kBlood;
    spawner.waveSlider = slider.addComponent<engine::Slider>();
    spawner.waveSlider->fillRect = fill.getComponent<engine::RectTransform>();
    spawner.waveSlider->interactable = false;
    auto& title = label(ui, "WaveTitle", {{0.5f, 0.35f}, {0, 0}, {1200, 200}}, "WAVE 1", 150,
                        Text::Alignment::MiddleCenter, colors::kBlood);
    group(title.gameObject(), 0).blocksRaycasts = false;
    // Thin rules above and below the words; the title's group fades them with it.
    for (float y : {-92.0f, 92.0f}) {
        auto& rule = image(title.gameObject(), "Rule", {{0.5f, 0.5f}, {0, y}, {760, 10}}, colors::kBlood);
        rule.sprite = uiPicture("title_rule");
        rule.raycastTarget = false;
    }
    spawner.waveTitle = title;

    // Crosshair: bars that kick outwards with the spread, and the brief X of a hit between them.
    auto& aim = s.createObject("AimIncreaseAnimator").addComponent<game::AimIncreaseAnimator>();
    GameObject& cross = element(ui, "Crosshair", {{0.5f, 0.5f}, {0, 0}, {0, 0}});
    const auto barH = uiPicture("aim_bar_h"), barV = uiPicture("aim_bar_v");
    const struct {
        const char* name;
        engine::Vec2 at, size;
        bool horizontal;
    } bars[] = {{"AimLeft", {-30, 0}, {32, 8}, true},
                {"AimRight", {30, 0}, {32, 8}, true},
                {"AimDown", {0, 30}, {8, 32}, false},
                {"AimUp", {0, -30}, {8, 32}, false}};
    for (const auto& b : bars) {
        GameObject& holder = element(cross, std::string(b.name) + "Slot", {{0.5f, 0.5f}, b.at, {0, 0}});
        auto& bar = image(holder, b.name, {{0.5f, 0.5f}, {0, 0}, b.size}, {1, 1, 1, 0.9f});
        bar.sprite = b.horizontal ? barH : barV;
        bar.raycastTarget = false;
        auto* rect = bar.gameObject().getComponent<engine::RectTransform>();
        (b.horizontal ? aim.aimPartsX : aim.aimPartsY).emplace_back(rect);
    }
    auto& marker = image(cross, "HitMarker", {{0.5f, 0.5f}, {0, 0}, {76, 76}}, {1, 1, 1, 1});
    marker.sprite = uiPicture("hit_marker");
    marker.raycastTarget = false;
    group(marker.gameObject(), 0).blocksRaycasts = false;
    marker.gameObject().addComponent<game::HitMarker>();

    // Fire and reload in the bottom-right corner, under the right thumb; the
    // magazine's count over reload, where the eye goes when it runs low.
    GameObject& fire = element(ui, "FireButton", safe({1, 1}, {-150, -150}, {260, 260}));
    auto& fireFace = fire.addComponent<engine::Image>();
    fireFace.sprite = uiPicture("fire");
    fireFace.preserveAspect = true;
    fire.addComponent<game::FireButtonHandler>();
    auto& reloadUi = s.createObject("ReloadUiManager").addComponent<game::ReloadUiManager>();
    engine::Button& reload = iconButton(ui, "ReloadButton", safe({1, 1}, {-400, -110}, {160, 160}), "reload",
                                        call(reloadUi, &game::ReloadUiManager::OnReloadBtnClicked));
    auto& icon = image(reload.gameObject(), "ReloadIcon", {{0.5f, 0.5f}, {0, 0}, {160, 160}}, {1, 1, 1, 1});
    icon.sprite = uiPicture("reload_ring");
    icon.type = engine::Image::Type::Filled;
    icon.setFillAmount(0);
    icon.raycastTarget = false;
    reloadUi.reloadImage = icon;
    reloadUi.bulletsCountText = label(ui, "BulletsCount", safe({1, 1}, {-400, -225}, {200, 56}), "0/0", 44);
    for (GameObject* o : {&fire, &reload.gameObject(), &reloadUi.bulletsCountText.get()->gameObject()})
        layout.add(*o->getComponent<engine::RectTransform>());
}

void buildRetryScreen(GameObject& ui) {
    GameObject& screen = stretched(ui, "RetryScreen");
    screen.addComponent<engine::Image>().color = {0, 0, 0, 0.85f};
    auto& g = group(screen, 0);
    g.interactable = false;
    g.blocksRaycasts = false;
    auto& retry = screen.addComponent<game::RetryScreenManager>();
    // The screen is there from the start, faded out: its sting waits for Show().
    addSting(screen, "death_sting", 0.6f).playWhenEnabled = false;
    label(screen, "Title", {{0.5f, 0.2f}, {0, 0}, {1200, 160}}, "YOU DIED", 130, Text::Alignment::MiddleCenter,
          colors::kBlood);
    GameObject& earned = element(screen, "NewCoinsLayout", {{0.5f, 0.42f}, {0, 0}, {800, 100}});
    retry.newCoinsLayout = group(earned, 0);
    retry.newCoinsText = label(earned, "NewCoinsText", {{0.5f, 0.5f}, {0, 0}, {800, 100}}, "0", 72,
                               Text::Alignment::MiddleCenter, colors::kGold);
    GameObject& balance = element(screen, "AllCoinsLayout", {{0.5f, 0.42f}, {0, 0}, {800, 100}});
    retry.allCoinsLayout = group(balance, 0);
    retry.allCoinsText = label(balance, "AllCoinsText", {{0.5f, 0.5f}, {0, 0}, {800, 100}}, "0", 72);
    // A coin before each count, clear of the widest balance a player reaches.
    for (GameObject* row : {&earned, &balance}) hudIcon(*row, "CoinIcon", "icon_coin", {190, 50}, 80);
    button(screen, "RetryButton", {{0.5f, 0.65f}, {-360, 0}, {320, 120}}, "RETRY",
           call(retry, &game::RetryScreenManager::OnRetryBtnClicked));
    button(screen, "RetryMenuButton", {{0.5f, 0.65f}, {0, 0}, {320, 120}}, "MENU",
           call(retry, &game::RetryScreenManager::OnMenuBtnClicked));
    button(screen, "RetryShopButton", {{0.5f, 0.65f}, {360, 0}, {320, 120}}, "SHOP",
           call(retry, &game::RetryScreenManager::OnShopBtnClicked));
}

}  // namespace

void buildShooter(engine::Scene& s) {
    const Level level = GameContent::level("shooter");
    GameContent::useBakedNavMesh(s, "shooter");
    const BuiltLevel built = buildLevel(s, level);

    const GameObject* start = built.find("PlayerStart");
    PlayerRig rig = buildPlayerRig(s, start ? start->transform().position() : Vec3(0, 1, 0),
                                   level.settings.number("playerSpeed", 4, 0));
    auto& player = rig.body->addComponent<game::ShooterPlayer>();
    auto& deathVoice = rig.body->addComponent<engine::AudioSource>();
    deathVoice.playWhenEnabled = false;
    deathVoice.setClip(sound("player_death"));
    buildWeapons(s, *rig.camera, player, level.settings);

    auto& spawner = s.createObject("GriskSpawner").addComponent<game::GriskSpawner>();
    if (GameObject* corner = built.find("SideLimit1")) spawner.sideLimit1 = *corner;
    if (GameObject* corner = built.find("SideLimit2")) spawner.sideLimit2 = *corner;
    // Made now rather than as the first wave walks in, which would stall its first frame.
    for (const char* clip : {"grisk_steps", "grisk_breath", "grisk_scream", "grisk_death", "bang"}) sound(clip);
    spawner.griskTemplate = [walking = GriskWalk::from(level.settings, kPlainWalker),
                             model = gameModel("grisk")](engine::Scene& sc) -> GameObject& {
        return buildGrisk(sc, walking, *model);
    };

    auto& powerUps = s.createObject("ShooterPowerUps").addComponent<game::ShooterPowerUps>();
    powerUps.militaryBoxTemplate = [](engine::Scene& sc) -> GameObject& {
        return buildBox(sc, game::PowerUpType::Military);
    };
    powerUps.healthBoxTemplate = [](engine::Scene& sc) -> GameObject& {
        return buildBox(sc, game::PowerUpType::Health);
    };
    for (GameObject* place : built.group("PowerUpPlace")) powerUps.powerupsPlaces.emplace_back(*place);

    GameObject& ui = *rig.canvas;
    buildHud(s, ui, player, spawner, *rig.layout);
    auto& drop = label(ui, "PowerUpText", {{0.5f, 0.25f}, {0, 0}, {1400, 80}}, "", 48);
    group(drop.gameObject(), 0).blocksRaycasts = false;
    powerUps.powerUpDroppedText = drop;

    GameObject& overlay = stretched(ui, "DamageOverlay");
    auto& red = overlay.addComponent<engine::Image>();
    red.color = {0.8f, 0, 0, 1};
    red.raycastTarget = false;
    group(overlay, 0).blocksRaycasts = false;
    overlay.addComponent<game::DamageEffect>();

    // The heart listens for the Grisks' tag.
    rig.body->addComponent<game::Heartbeat>();

    buildRetryScreen(ui);
    // The arena's drone under everything, its walls answering every shot.
    addBed(s, "ArenaDrone", "drone", 0.6f);
    addSceneEcho(s, engine::ReverbPreset::Arena);
    s.createObject("AdsManager").addComponent<game::AdsManager>();
    addPauseControls(s, ui);
}

}  // namespace scenes
