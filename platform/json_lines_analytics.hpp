#pragma once
// Analytics written locally as one JSON object per line:
//   {"time":<unix-millis>,"session":"...","name":"..."}
// Each line is flushed as it is written, so a crash loses at most the event
// being logged. If the file cannot be written, one error line is printed and
// later events are dropped.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/analytics.hpp"

namespace platform {

class JsonLinesAnalytics final : public Analytics {
public:
    // Appends to file (creating it and its folder if needed). An empty
    // wallMillis falls back to the system clock.
    JsonLinesAnalytics(std::filesystem::path file, std::string sessionId, std::function<int64_t()> wallMillis);

    void logEvent(const std::string& name) override;

private:
    void fail(const std::string& why);

    std::filesystem::path file_;
    std::string sessionId_;
    std::function<int64_t()> wallMillis_;
    std::ofstream out_;
    bool failed_ = false;
};

}  // namespace platform
