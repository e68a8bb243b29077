// The log file in the user data directory: every line of a run, the debug
// lines a player is not shown on the terminal included, bounded in size, with
// the run before kept beside it for a bug report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "base/log.hpp"

namespace base {

class LogFile {
public:
    static constexpr uintmax_t kDefaultMaxBytes = 1024 * 1024;

    // Starts this run's file at `path`. The last run's file becomes
    // `<stem>.previous<ext>`, replacing the one before. A run that writes more
    // than `maxBytes` moves its earlier lines to `<path>.1` and goes on in a
    // fresh file, so at most three files of `maxBytes` are ever on disk and the
    // latest lines are always kept. Null, with `error` set, when the file
    // cannot be written.
    [[nodiscard]] static std::unique_ptr<LogFile> open(const std::filesystem::path& path, std::string& error,
                                                       uintmax_t maxBytes = kDefaultMaxBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Where the last run's lines are.
    static std::filesystem::path previousPath(const std::filesystem::path& path);

    // One line, prefixed as on the terminal, flushed at once so a crash keeps
    // it. Not locked: it is meant to be called from a sink, which base::log
    // serialises. A file that can no longer be written drops the line.
    void write(Level level, const std::string& line);

    // Puts what was written on the disk itself (fsync), for a program the
    // system may end at any moment. Safe beside write() on another thread.
    void sync();

    // A sink for a player's terminal: every line to this file; on standard
    // error only the errors, and the debug lines too when `showDebug`. The
    // file must outlive the sink's use.
    [[nodiscard]] Sink withTerminal(bool showDebug);

private:
    LogFile(std::filesystem::path path, std::FILE* file, uintmax_t maxBytes);
    void rotate();

    std::filesystem::path path_;
    std::mutex mutex_;  // write() and sync() may come from different threads
    std::FILE* file_;
    uintmax_t maxBytes_;
    uintmax_t written_ = 0;
};

}  // namespace base
