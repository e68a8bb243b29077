// The player's remarks: messages queued and shown one at a time on the
// message line, each for its time, strictly in order.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/component.hpp"
#include "engine/ui/text.hpp"

namespace game {

class DialogHelper : public engine::Component {
public:
    struct Message {
        std::string message;
        int32_t onScreenTime = -1;  // whole seconds; -1: no limit
        int32_t showDelay = -1;     // whole seconds; 0 or less: at once

        Message() = default;
        explicit Message(std::string m) : message(std::move(m)) {}
        Message(std::string m, int32_t time) : message(std::move(m)), onScreenTime(time) {}
        Message(std::string m, int32_t time, int32_t delay) : message(std::move(m)), onScreenTime(time), showDelay(delay) {}
    };

    engine::Handle<engine::Text> text;  // the message line, enabled only while one is shown
    std::deque<Message> messages;       // the head is on screen (or about to be)
    bool messageOnScreen = false;

    void showMessage(const std::string& message);
    void showMessage(const std::string& message, int32_t onScreenTime);
    void showMessage(const std::string& message, int32_t onScreenTime, int32_t showDelay);

private:
    void showMessage(Message message);
    void checkCanShowMessage();
    void show(const Message& m);
    void finishHead();
    engine::Routine disableText(int32_t onScreenTime);
    engine::Routine showAndDisableText(int32_t onScreenTime, int32_t showDelay);
};

}  // namespace game
