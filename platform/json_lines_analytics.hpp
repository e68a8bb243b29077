#pragma once
// Analytics written locally as one JSON object per line:
//   {"time":<unix-millis>,"session":"...","name":"..."}
// Each line is flushed as it is written, so a crash loses at most the event
// being logged. If the file cannot be written, one error line is printed and
// later events are dropped. The file is kept under a size: when the next line
// would pass it, the file becomes "<file>.1" (replacing the one before) and a
// new file is started, so the folder never holds more than twice the cap.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/analytics.hpp"

namespace platform {

class JsonLinesAnalytics final : public Analytics {
public:
    static constexpr uint64_t kMaxFileBytes = 1 << 20;

    // Appends to file (creating it and its folder if needed). An empty
    // wallMillis falls back to the system clock. sessionId names this run
    // (a random one, never the device id: the file is not to tell who plays).
    JsonLinesAnalytics(std::filesystem::path file, std::string sessionId, std::function<int64_t()> wallMillis,
                       uint64_t maxFileBytes = kMaxFileBytes);

    void logEvent(const std::string& name) override;

private:
    void fail(const std::string& why);
    void open();
    void rotate();

    std::filesystem::path file_;
    std::string sessionId_;
    std::function<int64_t()> wallMillis_;
    uint64_t maxFileBytes_;
    uint64_t fileBytes_ = 0;
    std::ofstream out_;
    bool failed_ = false;
};

}  // namespace platform
