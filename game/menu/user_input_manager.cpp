/*
 * Checks the nickname at three points: each change is cut down to what may be typed, the end of an
 * edit colours the field by the full check, and a save repeats that check after demanding a chosen
 * country. The field holds the working text and the stored preference the last saved one; only a
 * difference between them leads to a store and an upload.
 */
#include "game/menu/user_input_manager.hpp"

#include "engine/core/debug.hpp"
#include "game/leaderboard/cloud_store_manager.hpp"
#include "game/leaderboard/escaped_text.hpp"
#include "game/leaderboard/nickname_rule.hpp"
#include "game/menu/countries_manager.hpp"
#include "game/shell/user_prefs_manager.hpp"

namespace game {

namespace {
const engine::Vec4 kRed{1, 0, 0, 1};
const engine::Vec4 kWhite{1, 1, 1, 1};
const engine::Vec4 kGrey{0.5f, 0.5f, 0.5f, 1};
// The form's own minimum, in UTF-16 units: "more than 3".
constexpr size_t kMinUnits = 4;
}  // namespace

void UserInputManager::start() {
    if (auto* placeholder = nicknamePlaceholder.get()) placeholder->setEnabled(true);
    if (auto* field = nicknameText.get()) field->setText(UserPrefsManager::GetNickname());
}

void UserInputManager::OnSaveClicked() { SaveUserInfo(); }

void UserInputManager::SaveUserInfo() {
    engine::InputField* field = nicknameText.get();
    if (!field) {
        engine::Debug::logError("UserInputManager: no nickname field");
        return;
    }
    // The check runs before the comparison, so the error colours appear even when the nickname has
    // not changed.
    if (!IsUserInputCorrect() || field->text() == UserPrefsManager::GetNickname()) return;
    // The upload call is given no nickname, so the new one is put in the preferences before it.
    UserPrefsManager::SetNickname(field->text());
    CloudStoreManager::UpdateUserInfo();
}

bool UserInputManager::IsUserInputCorrect() {
    CountriesManager* countries = CountriesManager::get();
    // The country comes first: when both it and the nickname are wrong, only the country caption
    // turns red on this attempt.
    if (!countries || !countries->isCountryChosen) {
        if (countries) countries->ShowError();
        return false;
    }
    const engine::InputField* field = nicknameText.get();
    // A missing field counts as a refusal, so saving stops.
    if (field && !IsNicknameRefused(field->text())) return true;
    SetErrorVisible(true);
    return false;
}

void UserInputManager::OnNicknameEndEdit(const std::string& /*value*/) {
    if (const engine::InputField* field = nicknameText.get()) SetErrorVisible(IsNicknameRefused(field->text()));
}

void UserInputManager::OnNicknameValueChanged(const std::string& value) {
    engine::InputField* field = nicknameText.get();
    if (!field) return;
    std::string kept = typedNickname(value);
    // Text that needed no cutting is left alone, so ordinary typing neither rewrites the field nor
    // logs.
    if (kept == value) return;
    engine::Debug::log("nickname field: kept " + escapedForLog(kept) + " of " + escapedForLog(value));
    // Set without notifying, so that this correction does not call the handler again.
    field->setTextWithoutNotify(std::move(kept));
}

bool UserInputManager::IsNicknameRefused(const std::string& text) {
    // "abc" is 3 units and refused here without a log line; "abcd" is 4 and goes on to the
    // server's rule. A character outside the basic plane counts as 2.
    if (utf16Length(text) < kMinUnits) return true;
    const NicknameCheck check = checkNickname(text);
    if (check.ok()) return false;
    engine::Debug::log("nickname " + escapedForLog(text) + " refused: " + nicknameFaultText(check.fault));
    return true;
}

void UserInputManager::SetErrorVisible(bool visible) {
    if (auto* field = nicknameText.get())
        if (auto* text = field->textComponent.get()) text->color = visible ? kRed : kWhite;
    // The two parts have different resting colours: typed text returns to white, the placeholder
    // to grey.
    if (auto* placeholder = nicknamePlaceholder.get()) placeholder->color = visible ? kRed : kGrey;
}

}  // namespace game
