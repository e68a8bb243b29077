// The profile form's country selector: fills the dropdown with the country
// table's names and flags, restores and stores the player's choice, and looks
// countries up by index and by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/dropdown.hpp"
#include "engine/ui/sprite.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class CountriesManager : public SingletonWithGet<CountriesManager> {
public:
    class Country {
    public:
        Country(std::string n, std::shared_ptr<const engine::Sprite> s) : name(std::move(n)), sprite(std::move(s)) {}
        std::string name;
        std::shared_ptr<const engine::Sprite> sprite;
    };

    engine::Handle<engine::Dropdown> Dropdown;
    // One flag per country, named by its lower-case code; consumed while the table is built.
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;
    std::vector<Country> countries;
    bool isCountryChosen = false;

    void start() override;

    // The table's name at `index`; empty for an index outside the table.
    // The table is fixed, so this needs no instance (the shooter asks after the menu is gone).
    static std::string GetCountryNameByIndex(int index);
    // The first row named exactly `name`, else row 0.
    Country GetCountryByName(const std::string& name) const;
    void ShowError();
    void OnDropdownValueSelected(int value);

protected:
    CountriesManager* getObject() override { return this; }

private:
    void FillCountries();
    void FillDropdown();
    std::shared_ptr<const engine::Sprite> FindSpriteByCode(const std::string& code);
};

}  // namespace game
