#include "engine/ui/dropdown.hpp"
#include "engine/ui/input_field.hpp"
#include "game/menu/countries_manager.hpp"
#include "game/shell/menu.hpp"
#include "scenes/game_content.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Text;

namespace {

// The profile form: the country selector with flags, and the nickname field.
void buildProfileForm(engine::Scene& s, GameObject& ui) {
    GameObject& form = element(ui, "ProfilePanel", {{1, 1}, {-420, -300}, {720, 420}});
    form.addComponent<engine::Image>().color = colors::kPanel;
    label(form, "Title", {{0.5f, 0}, {0, 50}, {640, 70}}, "PROFILE", 44, Text::Alignment::MiddleCenter, colors::kDim);

    GameObject& nick = element(form, "NicknameInput", {{0.5f, 0}, {0, 150}, {640, 90}});
    nick.addComponent<engine::Image>().color = colors::kButton;
    auto& field = nick.addComponent<engine::InputField>();
    field.placeholder = label(nick, "Placeholder", {{0.5f, 0.5f}, {0, 0}, {600, 80}}, "nickname", 40,
                              Text::Alignment::MiddleLeft, colors::kDim);
    field.textComponent = label(nick, "Text", {{0.5f, 0.5f}, {0, 0}, {600, 80}}, "", 40, Text::Alignment::MiddleLeft);
    field.characterLimit = 16;

    GameObject& drop = element(form, "CountryDropdown", {{0.5f, 0}, {0, 270}, {640, 90}});
    drop.addComponent<engine::Image>().color = colors::kButton;
    auto& dropdown = drop.addComponent<engine::Dropdown>();
    auto& flag = image(drop, "Flag", {{0, 0.5f}, {60, 0}, {64, 44}}, colors::kText);
    flag.raycastTarget = false;
    dropdown.captionImage = flag;
    dropdown.captionText = label(drop, "Label", {{0.5f, 0.5f}, {50, 0}, {500, 80}}, "", 40, Text::Alignment::MiddleLeft);

    auto& countries = s.createObject("CountriesManager").addComponent<game::CountriesManager>();
    countries.Dropdown = dropdown;
    countries.sprites = GameContent::get().flags;
    engine::Handle<game::CountriesManager> h(countries);
    dropdown.onValueChanged.addListener([h](int value) {
        if (auto* c = h.get()) c->OnDropdownValueSelected(value);
    });
}

}  // namespace

void buildMainMenu(engine::Scene& s) {
    GameObject& ui = canvas(s, "MenuCanvas");
    image(ui, "Backdrop", {{0.5f, 0.5f}, {0, 0}, {1920, 1080}}, {0.03f, 0.02f, 0.02f, 1}).raycastTarget = false;
    label(ui, "Title", {{0.3f, 0.16f}, {0, 0}, {1000, 220}}, "GRISK", 180, Text::Alignment::MiddleCenter,
          colors::kBlood);

    auto& menu = s.createObject("Menu").addComponent<game::Menu>();
    button(ui, "StoryButton", {{0.3f, 0.38f}, {0, 0}, {620, 120}}, "STORY", call(menu, &game::Menu::startStory));
    button(ui, "SurvivalButton", {{0.3f, 0.38f}, {0, 150}, {620, 120}}, "SURVIVAL",
           call(menu, &game::Menu::startSurvival));
    button(ui, "ShooterButton", {{0.3f, 0.38f}, {0, 300}, {620, 120}}, "SHOOTER",
           call(menu, &game::Menu::startShooter));
    button(ui, "ShopButton", {{0.3f, 0.38f}, {0, 450}, {620, 120}}, "SHOP", call(menu, &game::Menu::GoToShop));

    GameObject& counters = element(ui, "Counters", {{1, 0}, {-420, 110}, {720, 160}});
    label(counters, "CoinsLabel", {{0, 0.25f}, {150, 0}, {300, 70}}, "COINS", 40, Text::Alignment::MiddleLeft,
          colors::kDim);
    menu.coinsCountText = label(counters, "CoinsCount", {{1, 0.25f}, {-150, 0}, {300, 70}}, "0", 48,
                                Text::Alignment::MiddleRight, colors::kGold);
    label(counters, "KillsLabel", {{0, 0.75f}, {150, 0}, {300, 70}}, "KILLS", 40, Text::Alignment::MiddleLeft,
          colors::kDim);
    menu.killsCountText = label(counters, "KillsCount", {{1, 0.75f}, {-150, 0}, {300, 70}}, "0", 48,
                                Text::Alignment::MiddleRight);

    buildProfileForm(s, ui);

    // Drawn over everything else once a button starts a load.
    GameObject& loading = canvas(s, "LoadingCanvas", 10);
    GameObject& overlay = stretched(loading, "Loading");
    overlay.addComponent<engine::Image>().color = {0, 0, 0, 1};
    label(overlay, "Text", {{0.5f, 0.5f}, {0, 0}, {800, 120}}, "LOADING...", 72);
    overlay.setActive(false);
    menu.loading = overlay;
}

}  // namespace scenes
