/*
 * Drives CountriesManager with a dropdown in a small scene and checks the option list, the
 * caption, the flags and the stored preference. Tests that need the form call build, which runs
 * one frame so that the manager can fill the dropdown and restore a stored choice. A selection
 * travels from the dropdown through its listener to OnDropdownValueSelected, which stores the
 * index. The services outlive each build, so a preference set beforehand is seen at the next
 * start.
 */
#include <gtest/gtest.h>

#include "engine/ui/dropdown.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/countries_manager.hpp"
#include "game/shell/country_table.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using game::CountriesManager;

// Only the name is set, because flags are matched by it: the lower-case country code, where the
// table has codes in capitals such as ZW.
std::shared_ptr<const engine::Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    return s;
}

// A form with a dropdown (caption text and image) and the manager, given these flags.
struct CountriesTest : ::testing::Test {
    // Declared before the engine fixture so that it is destroyed after it; the engine is handed
    // these services in build.
    testing_support::ServicesFixture services;
    std::unique_ptr<testing_support::EngineFixture> f;
    // These point into the scene that f owns, so they are null before the first build and must be
    // read again after each later one.
    CountriesManager* manager = nullptr;
    engine::Dropdown* dropdown = nullptr;
    engine::Text* caption = nullptr;
    engine::Image* flag = nullptr;

    void build(std::vector<std::shared_ptr<const engine::Sprite>> flags) {
        // The old engine goes before the new one is made. Assigning directly would construct the
        // second while the first still lives.
        f.reset();
        f = std::make_unique<testing_support::EngineFixture>();
        services.provideTo(*f->engine);
        f->scene(0, [&](engine::Scene& s) {
            auto& o = s.createObject("CountryDropdown");
            dropdown = &o.addComponent<engine::Dropdown>();
            caption = &s.createObject("Label", &o.transform()).addComponent<engine::Text>();
            flag = &s.createObject("Flag", &o.transform()).addComponent<engine::Image>();
            dropdown->captionText = *caption;
            dropdown->captionImage = *flag;
            manager = &s.createObject("Countries").addComponent<CountriesManager>();
            manager->Dropdown = *dropdown;
            manager->sprites = std::move(flags);
            // The listener keeps a handle and tests it on each call instead of holding a raw
            // pointer to the manager.
            engine::Handle<CountriesManager> h(*manager);
            dropdown->onValueChanged.addListener([h](int v) {
                if (auto* m = h.get()) m->OnDropdownValueSelected(v);
            });
        });
        f->frames(1);
    }
};

// The preference stores a row index, so a row inserted or moved would change the meaning of
// choices already saved. The odd spellings are expected as they stand, since lookups by name
// compare exactly.
TEST_F(CountriesTest, TableHasItsFixedRowsAndSpellings) {
    const auto& t = game::countryTable();
    EXPECT_EQ(t.size(), 244u);
    EXPECT_STREQ(t[0].name, "Afghanistan");
    EXPECT_STREQ(t[1].name, "land Islands");
    EXPECT_STREQ(t[5].name, "AndorrA");
    EXPECT_STREQ(t[182].name, "RWANDA");
    EXPECT_STREQ(t[243].name, "Zimbabwe");
    EXPECT_STREQ(t[243].code, "ZW");
}

TEST_F(CountriesTest, FreshFormListsAllCountriesWithAGreyCaptionAndNoChoice) {
    build({sprite("af"), sprite("zw")});
    ASSERT_EQ(dropdown->options().size(), 244u);
    EXPECT_EQ(dropdown->options()[243].text, "Zimbabwe");
    EXPECT_EQ(caption->text, "country");
    EXPECT_EQ(caption->color, engine::Vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(manager->isCountryChosen);
    EXPECT_FALSE(services.prefs.hasKey("pref_country"));
}

TEST_F(CountriesTest, MissingFlagBorrowsTheFirstLeftWhichStaysForItsOwner) {
    // "af" is taken by Afghanistan; "land Islands" (ax) has none and borrows "dz",
    // the first left, which Algeria still finds afterwards.
    build({sprite("af"), sprite("dz"), sprite("al")});
    EXPECT_EQ(manager->countries[0].sprite->name, "af");
    EXPECT_EQ(manager->countries[1].sprite->name, "dz");
    EXPECT_EQ(manager->countries[2].sprite->name, "al");
    EXPECT_EQ(manager->countries[3].sprite->name, "dz");
    // Compares the pointers, so the option must show the very sprite the country holds, not
    // another of the same name.
    EXPECT_EQ(dropdown->options()[1].image, manager->countries[1].sprite);
}

TEST_F(CountriesTest, NoFlagsAtAllGiveNoFlag) {
    build({});
    EXPECT_EQ(manager->countries[0].sprite, nullptr);
}

TEST_F(CountriesTest, SelectingStoresTheIndexAndTurnsTheCaptionWhite) {
    build({sprite("af")});
    // Turns the caption red first, so the white below can only come from the selection.
    manager->ShowError();
    EXPECT_EQ(caption->color, engine::Vec4(1, 0, 0, 1));
    dropdown->select(80);
    EXPECT_TRUE(manager->isCountryChosen);
    EXPECT_EQ(services.prefs.getInt("pref_country", -1), 80);
    EXPECT_EQ(caption->color, engine::Vec4(1, 1, 1, 1));
    EXPECT_EQ(flag->color, engine::Vec4(1, 1, 1, 1));
}

TEST_F(CountriesTest, StoredCountryIsSelectedAgainAtStartIncludingTheFirstRow) {
    // Row 0 is the one a test for a nonzero index or for a changed value would miss; 243 is the
    // last row.
    for (int stored : {0, 80, 243}) {
        services.prefs.setInt("pref_country", stored);
        build({sprite("af")});
        EXPECT_EQ(dropdown->value(), stored);
        EXPECT_TRUE(manager->isCountryChosen) << stored;
        EXPECT_EQ(caption->text, game::countryTable()[static_cast<size_t>(stored)].name);
        EXPECT_EQ(services.prefs.getInt("pref_country", -1), stored);
    }
}

TEST_F(CountriesTest, StoredIndexOutsideTheTableLeavesFormAndStoreAlone) {
    // The table ends at 243, so 500 selects nothing, yet the stored value is neither cleared nor
    // clamped.
    services.prefs.setInt("pref_country", 500);
    build({sprite("af")});
    EXPECT_FALSE(manager->isCountryChosen);
    EXPECT_EQ(caption->text, "country");
    EXPECT_EQ(services.prefs.getInt("pref_country", -1), 500);
}

TEST_F(CountriesTest, LookupsByNameAreExactAndByIndexStayInTheTable) {
    build({sprite("af")});
    EXPECT_EQ(manager->GetCountryByName("RWANDA").name, "RWANDA");
    // A name that is not found yields the first row, not an empty country.
    EXPECT_EQ(manager->GetCountryByName("Rwanda").name, "Afghanistan");
    EXPECT_EQ(CountriesManager::GetCountryNameByIndex(80), game::countryTable()[80].name);
    EXPECT_EQ(CountriesManager::GetCountryNameByIndex(-1), "");
    EXPECT_EQ(CountriesManager::GetCountryNameByIndex(244), "");
}

}  // namespace
