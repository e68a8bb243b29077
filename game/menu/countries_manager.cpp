/*
 * Pairs every row of the country table with a flag sprite, offers the pairs in a dropdown and
 * writes the player's pick to the stored preferences. The order inside start() matters: the
 * options are made from the countries list, and a stored choice is range-checked against that list
 * before it is selected. The list keeps the table's order, so one number serves as list position,
 * stored choice and table index. Other screens look flags up here by country name and read
 * isCountryChosen.
 */
#include "game/menu/countries_manager.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/debug.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/country_table.hpp"
#include "game/shell/user_prefs_manager.hpp"

namespace game {

namespace {
// The caption's colour tells the state of the choice: grey before one is made, red when it was
// demanded and missing, white once made.
const engine::Vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const engine::Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

void CountriesManager::start() {
    FillCountries();
    FillDropdown();
    const int32_t stored = UserPrefsManager::GetCountry();
    // -1 counts as no choice stored, so it passes without the error line that other values outside
    // the list get.
    if (stored == -1) return;
    if (stored < 0 || static_cast<size_t>(stored) >= countries.size()) {
        // Not a row of the table: leave the form unchosen and the stored value as it is.
        engine::Debug::logError("stored country " + std::to_string(stored) + " is not in the table");
        return;
    }
    if (auto* d = Dropdown.get()) d->setValue(stored);
}

void CountriesManager::FillCountries() {
    for (const CountryRow& row : countryTable()) countries.emplace_back(row.name, FindSpriteByCode(row.code));
}

// A match is removed from sprites, so each flag goes to one owner and the search shortens as the
// table is walked. Names are compared in lower case: code "FR" finds the sprite named "fr".
std::shared_ptr<const engine::Sprite> CountriesManager::FindSpriteByCode(const std::string& code) {
    std::string lower = code;
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto it = sprites.begin(); it != sprites.end(); ++it) {
        if (*it && (*it)->name == lower) {
            // The pointer is copied out first, since erase destroys the element that the iterator
            // refers to.
            auto found = *it;
            sprites.erase(it);
            return found;
        }
    }
    // No flag of its own: borrow the first one left, which stays for its owner.
    return sprites.empty() ? nullptr : sprites.front();
}

void CountriesManager::FillDropdown() {
    auto* d = Dropdown.get();
    if (!d) {
        engine::Debug::logError("CountriesManager: no dropdown");
        return;
    }
    if (auto* caption = d->captionText.get()) {
        caption->setText("country");
        caption->color = kGrey;
    }
    if (auto* image = d->captionImage.get()) {
        image->setEnabled(true);
        image->color = kGrey;
    }
    std::vector<engine::Dropdown::OptionData> options;
    options.reserve(countries.size());
    for (const Country& c : countries) options.push_back({c.name, c.sprite});
    d->addOptions(options);
}

std::string CountriesManager::GetCountryNameByIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kCountryCount) {
        engine::Debug::logError("no country at index " + std::to_string(index));
        return "";
    }
    return countryTable()[static_cast<size_t>(index)].name;
}

CountriesManager::Country CountriesManager::GetCountryByName(const std::string& name) const {
    for (const Country& c : countries)
        if (c.name == name) return c;
    // Before start() has filled the list there is no row 0 to fall back on, so the caller gets an
    // empty name and a null sprite.
    if (countries.empty()) return Country("", nullptr);
    return countries.front();
}

void CountriesManager::ShowError() {
    if (auto* d = Dropdown.get())
        if (auto* caption = d->captionText.get()) caption->color = kRed;
}

// The choice is stored at once and does not wait for the save button; the flag set here is what
// lets UserInputManager accept a save.
void CountriesManager::OnDropdownValueSelected(int value) {
    isCountryChosen = true;
    UserPrefsManager::SetCountry(value);
    if (auto* d = Dropdown.get()) {
        if (auto* caption = d->captionText.get()) caption->color = kWhite;
        if (auto* image = d->captionImage.get()) image->color = kWhite;
    }
}

}  // namespace game
