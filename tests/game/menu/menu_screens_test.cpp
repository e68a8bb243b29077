// The leaderboard view of the main menu on a small scene of its own: the
// camera's two views, the two rankings drawn from a canned database, and the
// nickname field with its checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/leaderboard/cloud_store_manager.hpp"
#include "game/menu/countries_manager.hpp"
#include "game/menu/list_layout.hpp"
#include "game/menu/menu_camera_position_manager.hpp"
#include "game/menu/top_manager.hpp"
#include "game/menu/user_input_manager.hpp"
#include "game/shell/user_prefs_manager.hpp"
#include "platform/cloud_documents.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using engine::Vec3;
using engine::Vec4;
using game::UserPrefsManager;
using platform::Document;

const Vec4 kRed{1, 0, 0, 1};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kGrey{0.5f, 0.5f, 0.5f, 1};
// Differs from red, white and grey, so a colour left alone can be told from one that was set.
const Vec4 kAuthored{0.9f, 0.9f, 0.8f, 1};  // the field's colours as the scene left them

// Answers every request when the test says so, from a thread of its own.
class CannedDocuments final : public platform::CloudDocuments {
public:
    std::vector<Document> documents;
    // Counted when the request arrives, before its answer is delivered.
    int updates = 0, queries = 0;

    // Reports success without storing the fields, so a later query still returns what the test put
    // in documents.
    void update(const std::string&, const std::string&, platform::Fields, UpdateCallback done) override {
        ++updates;
        pending_.push_back([done] { done(Result{true, ""}); });
    }
    // The collection, the sort field and the direction are ignored: documents come back in the
    // order the test listed them, cut to the limit. The answer is copied now, so changing
    // documents later does not alter a request already waiting.
    void query(const std::string&, const std::string&, bool, int limit, QueryCallback done) override {
        ++queries;
        std::vector<Document> answer(documents.begin(),
                                     documents.begin() + std::min<long>(limit, static_cast<long>(documents.size())));
        pending_.push_back([done, answer] { done(QueryResult{true, "", answer}); });
    }
    void deliver() {
        // Taking the batch out first means that a request made by one of the callbacks lands in
        // the emptied queue and waits for the next deliver. The clear matters because a moved-from
        // vector has no guaranteed content.
        auto batch = std::move(pending_);
        pending_.clear();
        // The callbacks run off the calling thread, but the join holds the test until they have
        // finished. That keeps the order of events fixed and lets the lambda refer to the local
        // batch.
        std::thread([&batch] {
            for (auto& answer : batch) answer();
        }).join();
    }

private:
    std::vector<std::function<void()>> pending_;
};

Document player(const std::string& nick, const std::string& country, int64_t score, int64_t maxWave) {
    return {nick, {{"nick", nick}, {"country", country}, {"score", score}, {"maxWave", maxWave}}};
}

std::shared_ptr<const engine::Sprite> flag(const std::string& code) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = code;
    return s;
}

// The list layout and the phone are checked through anchoredPosition, which lives on the
// RectTransform added here.
engine::GameObject& uiElement(engine::Scene& s, const std::string& name, engine::Transform* parent) {
    engine::GameObject& o = s.createObject(name, parent);
    o.addComponent<engine::RectTransform>();
    return o;
}

engine::Text& text(engine::Scene& s, const std::string& name, engine::Transform* parent) {
    return uiElement(s, name, parent).addComponent<engine::Text>();
}

// A menu with the three screens' components wired as the authored menu wires them.
struct MenuScreensTest : ::testing::Test {
    testing_support::GameFixture f;
    CannedDocuments canned;

    game::CountriesManager* countries = nullptr;
    game::TopManager* top = nullptr;
    game::MenuCameraPositionManager* views = nullptr;
    game::UserInputManager* input = nullptr;
    engine::InputField* field = nullptr;
    engine::Text* placeholder = nullptr;
    engine::GameObject* camera = nullptr;
    engine::GameObject* home = nullptr;
    engine::GameObject* leaderboard = nullptr;
    engine::RectTransform* phone = nullptr;
    engine::Image* touchImage = nullptr;
    engine::Image* backBtn = nullptr;
    engine::Text* backCaption = nullptr;

    // Set before any scene exists, so the first ranking requests already go to the canned
    // database.
    MenuScreensTest() { f.set.cloudDocuments = &canned; }

    // Stored preferences and canned documents must be in place before this is called, because the
    // components read them when they start. Calling it again sets up a new scene and points the
    // members at its objects; the fixture and the canned database carry over.
    void build() {
        f.scene(0, [this](engine::Scene& s) {
            engine::GameObject& canvas = uiElement(s, "Canvas", nullptr);

            engine::GameObject& drop = uiElement(s, "CountryDropdown", &canvas.transform());
            auto& dropdown = drop.addComponent<engine::Dropdown>();
            dropdown.captionText = text(s, "Label", &drop.transform());
            dropdown.captionImage = uiElement(s, "Flag", &drop.transform()).addComponent<engine::Image>();
            countries = &s.createObject("Countries").addComponent<game::CountriesManager>();
            countries->Dropdown = dropdown;
            countries->sprites = {flag("af"), flag("de"), flag("fr")};
            // As with the nickname listeners below, the handle is tested on each call, so no raw
            // pointer to the manager is kept.
            engine::Handle<game::CountriesManager> c(*countries);
            dropdown.onValueChanged.addListener([c](int v) {
                if (auto* m = c.get()) m->OnDropdownValueSelected(v);
            });

            engine::GameObject& nick = uiElement(s, "NicknameInput", &canvas.transform());
            field = &nick.addComponent<engine::InputField>();
            placeholder = &text(s, "Placeholder", &nick.transform());
            // The colours are set before the first frame, so they are what the input manager finds
            // at start and what the saving test expects where no error is shown.
            placeholder->color = kAuthored;
            field->placeholder = *placeholder;
            field->textComponent = text(s, "Text", &nick.transform());
            field->textComponent->color = kAuthored;
            input = &s.createObject("UserInput").addComponent<game::UserInputManager>();
            input->nicknameText = *field;
            input->nicknamePlaceholder = *placeholder;
            engine::Handle<game::UserInputManager> u(*input);
            field->onValueChanged.addListener([u](const std::string& v) {
                if (auto* m = u.get()) m->OnNicknameValueChanged(v);
            });
            field->onEndEdit.addListener([u](const std::string& v) {
                if (auto* m = u.get()) m->OnNicknameEndEdit(v);
            });

            top = &s.createObject("TopManager").addComponent<game::TopManager>();
            engine::GameObject& kills = uiElement(s, "KillsTop", &canvas.transform());
            // Only the kills ranking gets a layout, and the row positions are checked there alone:
            // with a spacing of 50, row 6 lands at 300.
            kills.addComponent<game::ListLayout>().spacing = 50;
            top->playersTopLayout = kills;
            top->wavesTopLayout = uiElement(s, "WavesTop", &canvas.transform());
            // Called to make a row, which starts without a parent. The order of creation is the
            // child order that rows() reads: rank at 0, flag at 1, nickname at 2, and the result
            // as the first child of the nickname. Moving a line here breaks those lookups.
            top->playersTopItemTemplate = [](engine::Scene& sc) -> engine::GameObject& {
                engine::GameObject& row = uiElement(sc, "Row", nullptr);
                text(sc, "Rank", &row.transform());
                uiElement(sc, "Flag", &row.transform()).addComponent<engine::Image>();
                engine::Text& n = text(sc, "Nick", &row.transform());
                text(sc, "Result", &n.transform());
                return row;
            };

            camera = &s.createObject("MenuCamera");
            home = &s.createObject("CameraHome");
            // The two poses differ in position and in rotation, so a move that handles only one of
            // them is noticed.
            home->transform().setPosition({0, 1.6f, -4});
            home->transform().setEulerAngles({10, 0, 0});
            leaderboard = &s.createObject("CameraTop");
            leaderboard->transform().setPosition({2, 1.5f, 0});
            leaderboard->transform().setEulerAngles({0, 90, 0});
            // The menu opens on the home view: camera at the home pose, phone hidden, touch hint
            // on, back control and its caption off.
            camera->transform().setPosition(home->transform().position());
            camera->transform().setRotation(home->transform().rotation());
            phone = uiElement(s, "Phone", &canvas.transform()).getComponent<engine::RectTransform>();
            phone->anchoredPosition.y = game::MenuCameraPositionManager::kPhoneHiddenY;
            touchImage = &uiElement(s, "TouchImage", &canvas.transform()).addComponent<engine::Image>();
            engine::GameObject& back = uiElement(s, "BackButton", &canvas.transform());
            backBtn = &back.addComponent<engine::Image>();
            backBtn->setEnabled(false);
            backCaption = &text(s, "Text", &back.transform());
            backCaption->setEnabled(false);
            views = &s.createObject("Views").addComponent<game::MenuCameraPositionManager>();
            views->cam = *camera;
            views->pos1 = *home;
            views->pos2 = *leaderboard;
            views->phone = *phone;
            views->touchImage = *touchImage;
            // The caption is not handed over; the manager has only this image to reach it from.
            views->backBtn = *backBtn;
        });
        // Lets the components start, which also sends the first ranking requests.
        f.frames(1);
    }

    // One frame after the database has answered everything asked so far.
    void answer() {
        canned.deliver();
        // The callbacks have run by now; this frame lets the game turn their results into rows.
        f.frames(1);
    }

    // What each row of a ranking shows: rank, flag, nickname, result.
    struct Row {
        std::string rank, flag, nick, result;
        bool operator==(const Row&) const = default;
    };
    // Reads the rows by fixed child positions and does not guard against a missing component, so a
    // change to the row template must be matched here. A flag image without a sprite reads as an
    // empty name.
    std::vector<Row> rows(game::TopManager& screen, bool waves) {
        engine::GameObject* layout = waves ? screen.wavesTopLayout.get() : screen.playersTopLayout.get();
        std::vector<Row> out;
        for (engine::Transform* r : layout->transform().children()) {
            // Destruction is deferred, so replaced rows can still hang in the layout for a while
            // and must not be counted.
            if (r->gameObject().isDestroying()) continue;
            auto* image = r->child(1).gameObject().getComponent<engine::Image>();
            out.push_back({r->child(0).gameObject().getComponent<engine::Text>()->text,
                           image->sprite ? image->sprite->name : "", r->child(2).gameObject().getComponent<engine::Text>()->text,
                           r->child(2).child(0).gameObject().getComponent<engine::Text>()->text});
        }
        return out;
    }
};

// ---- the two views ----------------------------------------------------------------------

bool near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-3f; }
// A quaternion and its negative describe the same rotation, hence the absolute value. The bound of
// 0.9999 allows about 1.6 degrees of difference.
bool sameTurn(const engine::Quat& a, const engine::Quat& b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

// The checks at 0.5 and 1.1 seconds bracket the end of the move: the first must find it under way,
// the second must find it finished.
TEST_F(MenuScreensTest, TheCameraTurnsToTheLeaderboardAndBackAndOnlyTheRestingViewsControlIsOn) {
    build();
    const Vec3 from = home->transform().position(), to = leaderboard->transform().position();

    views->GoToTop();
    EXPECT_FALSE(touchImage->enabled()) << "the hint goes at once";
    f.seconds(0.5);
    EXPECT_FALSE(touchImage->enabled() || backBtn->enabled()) << "during the move neither control can be touched";
    // Being at neither end shows that the camera travels instead of jumping.
    EXPECT_FALSE(near(camera->transform().position(), from) || near(camera->transform().position(), to));
    f.seconds(0.6);
    EXPECT_TRUE(near(camera->transform().position(), to));
    EXPECT_TRUE(sameTurn(camera->transform().rotation(), leaderboard->transform().rotation()));
    EXPECT_FLOAT_EQ(phone->anchoredPosition.y, game::MenuCameraPositionManager::kPhoneShownY);
    EXPECT_TRUE(backBtn->enabled());
    EXPECT_TRUE(backCaption->enabled()) << "the back control's caption comes with it";
    EXPECT_FALSE(touchImage->enabled());

    views->GoBackFromTop();
    EXPECT_FALSE(backBtn->enabled() || backCaption->enabled());
    f.seconds(1.1);
    EXPECT_TRUE(near(camera->transform().position(), from));
    EXPECT_TRUE(sameTurn(camera->transform().rotation(), home->transform().rotation()));
    // Written as a number, not as kPhoneHiddenY, so the constant's own value is checked too; build
    // placed the phone with that constant.
    EXPECT_FLOAT_EQ(phone->anchoredPosition.y, 996.5f);
    EXPECT_TRUE(touchImage->enabled());
    EXPECT_FALSE(backBtn->enabled());
}

TEST_F(MenuScreensTest, TurningBackMidwayLeavesTheLeaderboardsBackControlOff) {
    build();
    views->GoToTop();
    f.seconds(0.5);
    views->GoBackFromTop();
    // At 2.0 seconds in total both moves have had time to end, so anything the abandoned one still
    // switched on would show by now.
    f.seconds(1.5);
    EXPECT_TRUE(near(camera->transform().position(), home->transform().position()));
    EXPECT_TRUE(touchImage->enabled());
    EXPECT_FALSE(backBtn->enabled()) << "the move that was given up enables nothing";
}

TEST_F(MenuScreensTest, TheTouchHintPulsesToOnePointTwoAndBackEndlessly) {
    build();
    auto scale = [&] { return touchImage->transform().localScale().x; };
    // One swing takes 0.8 seconds. The last check comes after 5.6 seconds, which is seven swings,
    // and an odd number ends at the large size. The tolerance covers frames that do not fall
    // exactly on the turning point.
    f.seconds(0.8);
    EXPECT_NEAR(scale(), 1.2f, 0.01f);
    f.seconds(0.8);
    EXPECT_NEAR(scale(), 1.0f, 0.01f);
    f.seconds(4.0);  // five more swings: out again
    EXPECT_NEAR(scale(), 1.2f, 0.01f);
}

// ---- the rankings -----------------------------------------------------------------------

TEST_F(MenuScreensTest, RankingsShowRankFlagNicknameAndResultInTheOrderReceived) {
    // The scores fall but the waves do not: 3, 9, 1, 2, 5. Anna staying ahead of Bert in the waves
    // ranking therefore shows that the screen keeps the order it is given and leaves sorting to
    // the query.
    canned.documents = {player("Anna", "Germany", 70, 3), player("Bert", "France", 60, 9),
                        player("Cleo", "Atlantis", 50, 1), player("Dora", "Germany", 40, 2),
                        player("Emil", "France", 30, 5), player("Finn", "Germany", 20, 4),
                        player("Gina", "Germany", 10, 6)};
    build();
    answer();
    using R = Row;
    // Atlantis is not a known country, so the lookup falls back to the first row of the table,
    // Afghanistan, and Cleo gets its flag. The kills ranking shows all seven players.
    EXPECT_EQ(rows(*top, false), (std::vector<R>{{"1.", "de", "Anna", "kills: 70"},
                                                 {"2.", "fr", "Bert", "kills: 60"},
                                                 {"3.", "af", "Cleo", "kills: 50"},  // not in the table
                                                 {"4.", "de", "Dora", "kills: 40"},
                                                 {"5.", "fr", "Emil", "kills: 30"},
                                                 {"6.", "de", "Finn", "kills: 20"},
                                                 {"7.", "de", "Gina", "kills: 10"}}));
    // The waves ranking: the first five that parse, with their wave.
    const std::vector<R> waves = rows(*top, true);
    // Seven players were delivered, so five rows show the shorter limit of this ranking. It is an
    // ASSERT because the indexing below needs those rows to exist.
    ASSERT_EQ(waves.size(), 5u);
    EXPECT_EQ(waves[0], (R{"1.", "de", "Anna", "waves: 3"}));
    EXPECT_EQ(waves[4], (R{"5.", "fr", "Emil", "waves: 5"}));

    // Laid out as a list, one row under the other.
    const auto& kills = top->playersTopLayout->transform().children();
    EXPECT_FLOAT_EQ(kills[0]->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.y, 0);
    EXPECT_FLOAT_EQ(kills[6]->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.y, 300);
}

TEST_F(MenuScreensTest, EachDeliveryReplacesTheRowsAndAProfileUploadRefreshesBoth) {
    canned.documents = {player("Anna", "Germany", 70, 3), player("Bert", "France", 60, 9)};
    build();
    answer();
    ASSERT_EQ(rows(*top, false).size(), 2u);

    // The first requests were already answered with the old list, so only a new query can bring
    // this one in.
    canned.documents = {player("Zora", "France", 90, 12)};
    // UpdateUserInfo takes no arguments, so the profile has to be stored before the call.
    UserPrefsManager::SetNickname("Zora");
    UserPrefsManager::SetCountry(0);
    game::CloudStoreManager::UpdateUserInfo();
    answer();  // the update; its refresh asks for both rankings
    // The refresh asks for the rankings only after the first delivery has taken its batch, so
    // those two queries need a delivery of their own.
    answer();
    f.frames(1);  // the old rows go at the end of the frame that replaced them
    EXPECT_EQ(canned.updates, 1);
    EXPECT_EQ(rows(*top, false), (std::vector<Row>{{"1.", "fr", "Zora", "kills: 90"}}));
    EXPECT_EQ(rows(*top, true), (std::vector<Row>{{"1.", "fr", "Zora", "waves: 12"}}));
    // Counts the children directly, because rows() passes over those being destroyed and would not
    // notice old rows that were never removed.
    EXPECT_EQ(top->playersTopLayout->transform().children().size(), 1u);
}

// ---- the nickname field -----------------------------------------------------------------

TEST_F(MenuScreensTest, SavingChecksCountryAndNicknameAndUploadsOnlyAChange) {
    // An empty stored nickname stands for a player who has not saved one yet. The three colours
    // tell which check stopped the save: the field's text and hint for the nickname, the caption
    // for the country.
    struct Case {
        const char* what;
        bool countryChosen;
        const char* stored;
        const char* typed;
        bool saved;         // stored and uploaded
        Vec4 text, hint;    // the field's colours after the save
        Vec4 caption;       // the country caption's colour
    };
    // A stored country is selected again at start, which already turns the caption white before
    // the save.
    const Vec4 chosen = kWhite;
    // The country is checked first: with none chosen, even the short ab leaves the field's colours
    // alone and only the caption turns red. Saving the stored nickname again is no error either,
    // so nothing changes colour and nothing is uploaded.
    const Case cases[] = {
        {"four characters", true, "", "abcd", true, kAuthored, kAuthored, chosen},
        {"three characters", true, "", "abc", false, kRed, kRed, chosen},
        {"no country, short nickname", false, "", "ab", false, kAuthored, kAuthored, kRed},
        {"no country, good nickname", false, "", "abcd", false, kAuthored, kAuthored, kRed},
        {"the stored nickname again", true, "Anna", "Anna", false, kAuthored, kAuthored, chosen},
        {"a changed nickname", true, "Anna", "Annabel", true, kAuthored, kAuthored, chosen},
        // Four UTF-16 units but three characters: the server would refuse it.
        {"ab and an emoji", true, "", "ab\xf0\x9f\x98\x80", false, kRed, kRed, chosen},
        {"a leading space", true, "", " abcd", false, kRed, kRed, chosen},
        {"a trailing no-break space", true, "", "abcd\xc2\xa0", false, kRed, kRed, chosen},
        {"accents and a space inside", true, "", "Ni\xc3\xb1" "a Owl", true, kAuthored, kAuthored, chosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The canned database lives through all the cases, so its counter has to start again for
        // each.
        canned.updates = 0;
        UserPrefsManager::SetNickname(c.stored);
        // -1 lies outside the table, so the form starts with no country chosen.
        UserPrefsManager::SetCountry(c.countryChosen ? 80 : -1);
        build();
        field->setText(c.typed);
        input->OnSaveClicked();
        // Where the typed and the stored nickname are equal this line passes either way, and only
        // the upload count below tells a save from none.
        EXPECT_EQ(UserPrefsManager::GetNickname(), c.saved ? c.typed : c.stored);
        EXPECT_EQ(canned.updates, c.saved ? 1 : 0);
        EXPECT_EQ(field->textComponent->color, c.text);
        EXPECT_EQ(placeholder->color, c.hint);
        EXPECT_EQ(countries->Dropdown->captionText->color, c.caption);
    }
}

TEST_F(MenuScreensTest, EndingTheEditColoursTheFieldByWhetherTheNicknameWouldBeKept) {
    struct Case {
        const char* typed;
        bool error;
    };
    // Characters are what counts: the four kana take 12 bytes and pass, while ab and an emoji take
    // four UTF-16 units but are three characters and fail. The empty text is too short, and abcd
    // with a trailing space fails for its edge although it is long enough.
    const Case cases[] = {
        {"abc", true}, {"abcd", false}, {"", true}, {"abcd ", true}, {"ab\xf0\x9f\x98\x80", true},
        {"\xe3\x81\x8a\xe3\x81\x8b\xe3\x81\x95\xe3\x82\x93", false},  // four kana
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // One scene serves all the cases, so without this step a good nickname could pass on
        // colours left by the case before it.
        field->setText("ab");
        input->OnNicknameEndEdit("ab");  // starts from the error colours
        field->setText(c.typed);
        input->OnNicknameEndEdit(c.typed);
        // A good nickname gives white text and a grey hint here, not the authored colours that a
        // successful save leaves.
        EXPECT_EQ(field->textComponent->color, c.error ? kRed : kWhite);
        EXPECT_EQ(placeholder->color, c.error ? kRed : kGrey);
    }
}

TEST_F(MenuScreensTest, TheFieldDropsWhatTheServerRefusesAndCutsAtSixteenAsTheServerCounts) {
    std::string sixteenDecomposed;  // "é" as e + combining acute, 32 code points, 16 after NFC
    for (int i = 0; i < 16; ++i) sixteenDecomposed += "e\xcc\x81";
    struct Case {
        const char* what;
        std::string typed, kept;
    };
    // The decomposed accents are kept as typed, not composed; a limit on code points would have
    // cut them after eight letters. The emoji after sixteen letters goes as a whole, with none of
    // its four bytes left behind. In the malformed case the stray bytes vanish but the c after the
    // lone C3 stays.
    const Case cases[] = {
        {"plain", "Night Owl", "Night Owl"},
        {"control characters", "ab\ncd\x01\x7f", "abcd"},
        {"bidi override and zero-width joiner", "ab\xe2\x80\xae" "cd\xe2\x80\x8d", "abcd"},
        {"malformed bytes", "ab\xff\xc3" "cd\xe2\x82", "abcd"},
        {"seventeen letters", "abcdefghijklmnopq", "abcdefghijklmnop"},
        {"sixteen decomposed accents and one more", sixteenDecomposed + "x", sixteenDecomposed},
        {"sixteen emoji and one more", std::string(16 * 1, 'z') + "\xf0\x9f\x98\x80", std::string(16, 'z')},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a whole edit, from activation through typing to the end, so the text takes
        // the path of real input and what remains is checked after the edit has closed.
        field->activateInput();
        field->setTextAsTyped(c.typed);
        field->endEdit();
        EXPECT_EQ(field->text(), c.kept);
        EXPECT_EQ(field->textComponent->text, c.kept) << "what is shown is what is kept";
    }
}

TEST_F(MenuScreensTest, TheFieldShowsTheStoredNicknameAtStart) {
    // Stored before build, since the field takes its text from the preferences at start.
    UserPrefsManager::SetNickname("Night Owl");
    build();
    EXPECT_EQ(field->text(), "Night Owl");
    EXPECT_FALSE(placeholder->enabled()) << "the placeholder shows only while the text is empty";
}

}  // namespace
