/*
 * Turns each event into one line of JSON and appends it through a single stream. The constructor
 * and rotate() both go through open(), which sets the stream and fileBytes_ together. A failed
 * open, rename or write ends in fail(), and since failed_ is not cleared again, logEvent() then
 * returns at once.
 */
#include "platform/json_lines_analytics.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "platform/error_log.hpp"

namespace platform {

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, std::string sessionId,
                                       std::function<int64_t()> wallMillis, uint64_t maxFileBytes)
    : file_(std::move(file)),
      sessionId_(std::move(sessionId)),
      wallMillis_(std::move(wallMillis)),
      maxFileBytes_(maxFileBytes) {
    if (!wallMillis_) {
        wallMillis_ = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        };
    }
    // The error is not looked at here: without the folder, open() fails and reports it.
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    open();
}

void JsonLinesAnalytics::open() {
    // Cleared so an old error is not reported as the reason.
    errno = 0;
    out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    if (!out_) return fail(errno ? std::strerror(errno) : "cannot open for appending");
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_, ec);
    // Bytes left by an earlier run count towards the cap.
    fileBytes_ = ec ? 0 : size;
}

void JsonLinesAnalytics::rotate() {
    // The stream must be closed before open() can use it again.
    out_.close();
    std::filesystem::path previous = file_;
    previous += ".1";
    std::error_code ec;
    std::filesystem::rename(file_, previous, ec);
    if (ec) return fail("cannot keep the previous file as " + previous.string() + ": " + ec.message());
    open();
}

void JsonLinesAnalytics::fail(const std::string& why) {
    failed_ = true;
    logError("cannot write analytics to " + file_.string() + " (" + why + "); events will be dropped");
}

void JsonLinesAnalytics::logEvent(const std::string& name) {
    if (failed_) return;
    // ordered_json keeps the fields in the documented order for people reading the file.
    nlohmann::ordered_json line;
    line["time"] = wallMillis_();
    line["session"] = sessionId_;
    line["name"] = name;
    // Names can come from content files; bytes that are not UTF-8 become U+FFFD
    // instead of throwing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    // With a cap of 100 and 80 bytes held, a 20-byte line fits and 21 rotates. An empty file takes
    // a line of any length, as rotating would gain nothing.
    if (fileBytes_ > 0 && fileBytes_ + text.size() > maxFileBytes_) {
        rotate();
        if (failed_) return;
    }
    out_ << text;
    errno = 0;
    out_.flush();
    if (!out_) return fail(errno ? std::strerror(errno) : "write failed");
    fileBytes_ += text.size();
}

}  // namespace platform
