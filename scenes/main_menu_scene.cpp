/*
 * Builds the main menu: a 3D room with a camera, a canvas of buttons and counters over it, and a
 * leaderboard panel with two ranking columns and a profile form. buildMainMenu runs the helpers,
 * then wires the objects they return into the managers that run the scene, such as Menu,
 * MenuCameraPositionManager and TopManager. Once it returns, control comes back through button and
 * field callbacks into those managers. Creation order matters on the canvas, since later siblings
 * are drawn over earlier ones and take the press first.
 */
#include "engine/render/camera.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/fit_to_canvas.hpp"
#include "engine/ui/input_field.hpp"
#include "game/fpkit/ambience.hpp"
#include "game/menu/countries_manager.hpp"
#include "game/menu/list_layout.hpp"
#include "game/menu/menu_camera_position_manager.hpp"
#include "game/menu/top_manager.hpp"
#include "game/menu/user_input_manager.hpp"
#include "game/shell/menu.hpp"
#include "scenes/game_content.hpp"
#include "scenes/level_builder.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Text;

namespace {

// The list's spacing. rankingRow takes 6 off it for the row's own height, 62 - 6 = 56, the same 56
// its labels are given, so a change here needs those heights changed too.
constexpr float kRowHeight = 62;

// The dark room behind the menu and the camera that looks at it from the home view.
struct Backdrop {
    GameObject* camera = nullptr;
    // This and `top` are null when the menu level has no object of that name; buildBackdrop sets
    // `camera` in either case.
    GameObject* home = nullptr;
    GameObject* top = nullptr;
};

Backdrop buildBackdrop(engine::Scene& s) {
    const BuiltLevel built = buildLevel(s, GameContent::level("menu"));
    Backdrop b;
    b.home = built.find("CameraHome");
    b.top = built.find("CameraTop");
    GameObject& camera = s.createObject("MenuCamera");
    camera.tag = "MainCamera";
    auto& cam = camera.addComponent<engine::Camera>();
    cam.setFieldOfView(60);
    cam.backgroundColor = {0.01f, 0.01f, 0.015f, 1};
    if (b.home) {
        // The pose is copied once, so the scene opens on the home view before anything moves the
        // camera. Without a home object the camera keeps the pose it was created with.
        camera.transform().setPosition(b.home->transform().position());
        camera.transform().setRotation(b.home->transform().rotation());
    }
    b.camera = &camera;
    return b;
}

// One ranking row: rank, flag, nickname and, under the nickname, the result.
GameObject& rankingRow(engine::Scene& sc) {
    GameObject& row = sc.createObject("TopItem");
    auto& r = row.addComponent<engine::RectTransform>();
    // Anchor and pivot both lie at the top centre, so once the row is in a list its y offset runs
    // from the list's top edge to the row's own top edge.
    r.anchorMin = r.anchorMax = {0.5f, 0};
    r.pivot = {0.5f, 0};
    r.sizeDelta = {500, kRowHeight - 6};
    label(row, "Rank", {{0, 0.5f}, {35, 0}, {70, 56}}, "", 36, Text::Alignment::MiddleRight, colors::kDim).fitToRect =
        true;
    image(row, "Flag", {{0, 0.5f}, {110, 0}, {48, 32}}, colors::kText).raycastTarget = false;
    Text& nick = label(row, "Nick", {{0, 0.5f}, {260, 0}, {230, 56}}, "", 36, Text::Alignment::MiddleLeft);
    nick.fitToRect = true;
    // Anchored to the nickname's right edge, so it moves with that label: the centre is 105 past
    // the edge and half the width is 85, which leaves a gap of 20.
    label(nick.gameObject(), "Result", {{1, 0.5f}, {105, 0}, {170, 56}}, "", 32, Text::Alignment::MiddleRight,
          colors::kGold)
        .fitToRect = true;
    return row;
}

// Both pointers lead to objects that live in the scene; the struct only carries them to TopManager
// and owns nothing.
struct RankingColumn {
    GameObject* list;
    Text* status;  // says why the list is empty
};

// `x` is the column's centre, measured from the middle of the phone. Downwards the title spans 85
// to 155 and the list 170 to 810 (490 plus or minus 320), which leaves the strip below 810 for the
// player's own place.
RankingColumn rankingColumn(GameObject& phone, const std::string& name, const std::string& title, float x) {
    label(phone, name + "Title", {{0.5f, 0}, {x, 120}, {520, 70}}, title, 44, Text::Alignment::MiddleCenter,
          colors::kBlood)
        .fitToRect = true;
    GameObject& list = element(phone, name, {{0.5f, 0}, {x, 490}, {520, 640}});
    list.addComponent<game::ListLayout>().spacing = kRowHeight;
    // Spans 185 to 255, inside the top of the list's area, so the message stands where the first
    // rows would be.
    Text& status = label(phone, name + "Status", {{0.5f, 0}, {x, 220}, {520, 70}}, "", 36,
                         Text::Alignment::MiddleCenter, colors::kDim);
    status.fitToRect = true;
    return {&list, &status};
}

// The profile form: the nickname field, the country selector with flags and the save button.
void buildProfileForm(engine::Scene& s, GameObject& phone) {
    GameObject& form = element(phone, "ProfilePanel", {{0.5f, 0}, {560, 400}, {560, 560}});
    form.addComponent<engine::Image>().color = colors::kButton;
    label(form, "Title", {{0.5f, 0}, {0, 50}, {500, 70}}, "PROFILE", 44, Text::Alignment::MiddleCenter, colors::kDim);

    GameObject& nick = element(form, "NicknameInput", {{0.5f, 0}, {0, 150}, {500, 90}});
    nick.addComponent<engine::Image>().color = colors::kPanel;
    auto& field = nick.addComponent<engine::InputField>();
    // Same box and alignment as the typed text below, so the words do not shift when one replaces
    // the other.
    Text& placeholder = label(nick, "Placeholder", {{0.5f, 0.5f}, {0, 0}, {460, 80}}, "nickname", 40,
                              Text::Alignment::MiddleLeft, colors::kDim);
    field.placeholder = placeholder;
    field.textComponent = label(nick, "Text", {{0.5f, 0.5f}, {0, 0}, {460, 80}}, "", 40, Text::Alignment::MiddleLeft);
    // The form keeps the length to the server's count itself; the field's own
    // limit counts characters as typed, not as the server does.
    field.characterLimit = 0;

    GameObject& drop = element(form, "CountryDropdown", {{0.5f, 0}, {0, 270}, {500, 90}});
    drop.addComponent<engine::Image>().color = colors::kPanel;
    auto& dropdown = drop.addComponent<engine::Dropdown>();
    auto& flag = image(drop, "Flag", {{0, 0.5f}, {60, 0}, {64, 44}}, colors::kText);
    // Lets a press on the flag through to the dropdown's own image beneath it.
    flag.raycastTarget = false;
    dropdown.captionImage = flag;
    dropdown.captionText = label(drop, "Label", {{0.5f, 0.5f}, {50, 0}, {380, 80}}, "", 36, Text::Alignment::MiddleLeft);

    auto& countries = s.createObject("CountriesManager").addComponent<game::CountriesManager>();
    countries.Dropdown = dropdown;
    countries.sprites = GameContent::get().flags;
    // The listener holds a handle and not a reference, so a change that arrives after the manager
    // is gone finds null and does nothing.
    engine::Handle<game::CountriesManager> c(countries);
    dropdown.onValueChanged.addListener([c](int value) {
        if (auto* m = c.get()) m->OnDropdownValueSelected(value);
    });

    // One manager hears all three events of the form: each change of the text, the end of an edit,
    // and the save button. It shares the placeholder with the field.
    auto& input = s.createObject("UserInputManager").addComponent<game::UserInputManager>();
    input.nicknameText = field;
    input.nicknamePlaceholder = placeholder;
    engine::Handle<game::UserInputManager> u(input);
    field.onValueChanged.addListener([u](const std::string& value) {
        if (auto* m = u.get()) m->OnNicknameValueChanged(value);
    });
    field.onEndEdit.addListener([u](const std::string& value) {
        if (auto* m = u.get()) m->OnNicknameEndEdit(value);
    });
    button(form, "SaveButton", {{0.5f, 0}, {0, 420}, {300, 100}}, "SAVE", call(input, &game::UserInputManager::OnSaveClicked));
}

// The leaderboard view's panel, below the screen until the camera turns to it.
GameObject& buildPhone(engine::Scene& s, GameObject& ui) {
    GameObject& phone = element(ui, "Phone", {{0.5f, 0.5f}, {0, game::MenuCameraPositionManager::kPhoneHiddenY}, {1760, 900}});
    phone.addComponent<engine::Image>().color = colors::kPanel;
    // Clear of the view's back button at the top-left corner.
    phone.addComponent<engine::FitToCanvas>().margin = {40, 150};
    auto& top = s.createObject("TopManager").addComponent<game::TopManager>();
    // The offsets fit three blocks into the phone's 1760, that is -880 to 880: kills spans -850 to
    // -330, waves -300 to 220, and the profile form 280 to 840. Widening one means moving the
    // others.
    const RankingColumn kills = rankingColumn(phone, "KillsTop", "MOST KILLS", -590);
    const RankingColumn waves = rankingColumn(phone, "WavesTop", "HIGHEST WAVE", -40);
    top.playersTopLayout = *kills.list;
    top.playersTopStatus = *kills.status;
    top.wavesTopLayout = *waves.list;
    top.wavesTopStatus = *waves.status;
    // Uses the column's x of -590 again, so the two must change together; the line spans 820 to
    // 880, between the list's end at 810 and the phone's bottom at 900.
    top.killsOwnPlace = label(phone, "KillsOwnPlace", {{0.5f, 0}, {-590, 850}, {520, 60}}, "", 36,
                              Text::Alignment::MiddleCenter, colors::kText);
    top.wavesOwnPlace = label(phone, "WavesOwnPlace", {{0.5f, 0}, {-40, 850}, {520, 60}}, "", 36,
                              Text::Alignment::MiddleCenter, colors::kText);
    // The builder function itself is handed over, not a finished row. rankingRow leaves its texts
    // empty and gives the row no parent, so both are up to its caller.
    top.playersTopItemTemplate = rankingRow;
    buildProfileForm(s, phone);
    return phone;
}

}  // namespace

void buildMainMenu(engine::Scene& s) {
    const Backdrop room = buildBackdrop(s);

    GameObject& ui = canvas(s, "MenuCanvas");
    // Dims the room so the menu reads over it.
    image(ui, "Backdrop", {{0.5f, 0.5f}, {0, 0}, {1920, 1080}}, {0.0f, 0.0f, 0.0f, 0.45f}).raycastTarget = false;
    // The title is drawn, not set in a font: its dripping strokes are the game's own mark.
    engine::Image& title = image(ui, "Title", {{0.3f, 0.16f}, {0, 0}, {880, 320}}, {1, 1, 1, 1});
    title.sprite = uiPicture("title");
    title.preserveAspect = true;
    title.raycastTarget = false;
    // uiPicture can come back empty; the name is then written as text on the title's object.
    if (!title.sprite) label(title.gameObject(), "Text", {{0.5f, 0.5f}, {0, 0}, {1000, 220}}, "GRISK", 180,
                             Text::Alignment::MiddleCenter, colors::kBlood);

    auto& menu = s.createObject("Menu").addComponent<game::Menu>();
    // The five buttons share one anchor and step down by 150, a height of 120 and a gap of 30. On
    // a canvas 1080 high the anchor lies at about 410, so the last button ends near 410 + 600 + 60
    // = 1070, with no room for a sixth.
    button(ui, "StoryButton", {{0.3f, 0.38f}, {0, 0}, {620, 120}}, "STORY", call(menu, &game::Menu::startStory));
    button(ui, "SurvivalButton", {{0.3f, 0.38f}, {0, 150}, {620, 120}}, "SURVIVAL",
           call(menu, &game::Menu::startSurvival));
    button(ui, "ShooterButton", {{0.3f, 0.38f}, {0, 300}, {620, 120}}, "SHOOTER",
           call(menu, &game::Menu::startShooter));
    button(ui, "ShopButton", {{0.3f, 0.38f}, {0, 450}, {620, 120}}, "SHOP", call(menu, &game::Menu::GoToShop));
    // Made without an action because the settings screen does not exist yet; its listener is added
    // once that screen is built.
    engine::Button& settingsButton =
        button(ui, "SettingsButton", {{0.3f, 0.38f}, {0, 600}, {620, 120}}, "SETTINGS", nullptr);

    // The right edge lies 60 in from the canvas side (420 - 360). The anchors at 0.25 and 0.75 of
    // the height 160 put the two lines at 40 and 120.
    GameObject& counters = element(ui, "Counters", {{1, 0}, {-420, 110}, {720, 160}});
    label(counters, "CoinsLabel", {{0, 0.25f}, {150, 0}, {300, 70}}, "COINS", 40, Text::Alignment::MiddleLeft,
          colors::kDim);
    menu.coinsCountText = label(counters, "CoinsCount", {{1, 0.25f}, {-150, 0}, {300, 70}}, "0", 48,
                                Text::Alignment::MiddleRight, colors::kGold);
    label(counters, "KillsLabel", {{0, 0.75f}, {150, 0}, {300, 70}}, "KILLS", 40, Text::Alignment::MiddleLeft,
          colors::kDim);
    menu.killsCountText = label(counters, "KillsCount", {{1, 0.75f}, {-150, 0}, {300, 70}}, "0", 48,
                                Text::Alignment::MiddleRight);

    // Under the leaderboard view while it is up: the home view neither shows through nor takes a press.
    GameObject& cover = stretched(ui, "TopCover");
    // Opaque, and made after the home controls but before the phone, so it hides the first and
    // stays behind the second.
    cover.addComponent<engine::Image>().color = {0.02f, 0.02f, 0.03f, 1.0f};
    cover.setActive(false);
    GameObject& phone = buildPhone(s, ui);

    auto& views = s.createObject("MenuCameraPositionManager").addComponent<game::MenuCameraPositionManager>();
    views.cam = room.camera;
    views.pos1 = room.home;
    views.pos2 = room.top;
    views.phone = phone.getComponent<engine::RectTransform>();
    views.cover = cover;
    // The cover and the BackButton below call the same GoBackFromTop, so both ways out of the
    // leaderboard run the same steps.
    closesOnBack(cover, call(views, &game::MenuCameraPositionManager::GoBackFromTop));

    // The pulsing hint of the home view opens the leaderboard; the back control of that view returns.
    engine::Button& hint = button(ui, "TouchImage", {{1, 1}, {-330, -150}, {460, 130}}, "LEADERBOARD",
                                  call(views, &game::MenuCameraPositionManager::GoToTop));
    views.touchImage = hint.gameObject().getComponent<engine::Image>();
    // Centred 80 down and 110 high, it ends at 135, within the 150 margin the phone keeps. A
    // taller button needs a larger margin there.
    engine::Button& back = button(ui, "BackButton", {{0, 0}, {170, 80}, {260, 110}}, "BACK",
                                  call(views, &game::MenuCameraPositionManager::GoBackFromTop));
    auto* backImage = back.gameObject().getComponent<engine::Image>();
    views.backBtn = backImage;
    // Only the components are switched off, and the object stays active. Disabling the image does
    // not reach the child texts, so each caption is disabled as well. The image is used without a
    // null check, which relies on button() putting one on its object.
    backImage->setEnabled(false);
    for (auto* caption : back.gameObject().getComponentsInChildren<engine::Text>(true)) caption->setEnabled(false);

    // Added after the other controls of this canvas, so the open screen lies over them.
    game::SettingsScreen& settings = addSettingsScreen(s, ui);
    settingsButton.onClick.addListener(call(settings, &game::SettingsScreen::open));

    // Drawn over everything else once a button starts a load.
    GameObject& loading = canvas(s, "LoadingCanvas", 10);
    GameObject& overlay = stretched(loading, "Loading");
    overlay.addComponent<engine::Image>().color = {0, 0, 0, 1};
    label(overlay, "Text", {{0.5f, 0.5f}, {0, 0}, {800, 120}}, "LOADING...", 72);
    overlay.setActive(false);
    // Menu was created long before the overlay, so it gets it here, still inactive.
    menu.loading = overlay;
    // The menu's score, on the music volume.
    auto& music = s.createObject("Ambience_music").addComponent<game::Ambience>();
    music.clip = "music";
    music.volume = 0.75f;
    music.group = engine::AudioGroup::Music;
}

}  // namespace scenes
