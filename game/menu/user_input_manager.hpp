// The profile form's nickname field and save button: keeps the field to what
// the leaderboard server accepts, shows a refused nickname by colouring the
// field red, and stores and uploads a changed one.
#pragma once

#include <string>

#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class UserInputManager : public SingletonWithGet<UserInputManager> {
public:
    engine::Handle<engine::InputField> nicknameText;
    engine::Handle<engine::Text> nicknamePlaceholder;

    void start() override;
    void OnSaveClicked();
    // Bound to the field's end of edit; the value passed is not used.
    void OnNicknameEndEdit(const std::string& value);
    // Bound to the field's value changes: drops what the server would refuse
    // to take at all and keeps the length within the server's limit.
    void OnNicknameValueChanged(const std::string& value);

protected:
    UserInputManager* getObject() override { return this; }

private:
    void SaveUserInfo();
    bool IsUserInputCorrect();
    void SetErrorVisible(bool visible);
    // Shorter than the form's minimum, or a nickname the server would refuse.
    static bool IsNicknameRefused(const std::string& text);
};

}  // namespace game
