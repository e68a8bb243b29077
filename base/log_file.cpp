/*
 * Keeps one run's log in a bounded file: opening sets the last run's file aside, writing appends
 * and flushes, and a line that would pass the bound first turns the file over. One mutex guards
 * the handle and the byte count, since a sync may run beside a write. A null handle marks a file
 * that failed, and from then on writes and syncs do nothing.
 */
#include "base/log_file.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace base {

namespace {

std::filesystem::path withSuffix(const std::filesystem::path& p, const std::string& suffix) {
    return p.parent_path() / (p.filename().string() + suffix);
}

std::string prefixed(Level level, const std::string& line) {
    return (level == Level::Error ? "error: " : "debug: ") + line + '\n';
}

}  // namespace

std::filesystem::path LogFile::previousPath(const std::filesystem::path& path) {
    // The suffix goes before the extension: `game.log` becomes `game.previous.log`, where
    // withSuffix would give `game.log.1`.
    return path.parent_path() / (path.stem().string() + ".previous" + path.extension().string());
}

std::unique_ptr<LogFile> LogFile::open(const std::filesystem::path& path, std::string& error, uintmax_t maxBytes) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot make " + path.parent_path().string() + ": " + ec.message();
        return nullptr;
    }
    // Only a file is moved aside: a directory of that name is not ours to touch.
    if (std::filesystem::is_regular_file(path, ec)) {
        std::filesystem::rename(path, previousPath(path), ec);
        if (ec) {
            error = "cannot keep the last run's log as " + previousPath(path).string() + ": " + ec.message();
            return nullptr;
        }
    }
    // The earlier part of the last run is not kept: its latest lines are.
    std::filesystem::remove(withSuffix(path, ".1"), ec);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<LogFile>(new LogFile(path, f, maxBytes));
}

LogFile::LogFile(std::filesystem::path path, std::FILE* file, uintmax_t maxBytes)
    : path_(std::move(path)), file_(file), maxBytes_(maxBytes) {}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

// Needs mutex_ held and file_ open. If reopening fails, file_ stays null, which write() tests
// right after.
void LogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, withSuffix(path_, ".1"), ec);
    // Reopening truncates even when the rename failed: the bound holds either way.
    file_ = std::fopen(path_.c_str(), "w");
    written_ = 0;
}

void LogFile::sync() {
    std::lock_guard lock(mutex_);
    // fsync sees only what has reached the kernel, so stdio's buffer is flushed first.
    if (file_ && std::fflush(file_) == 0) (void)::fsync(::fileno(file_));
}

void LogFile::write(Level level, const std::string& line) {
    const std::string text = prefixed(level, line);
    std::lock_guard lock(mutex_);
    // An empty file is not rotated, or one overlong line would replace the earlier part with
    // nothing. With a bound of 100 and 90 bytes written, a text of 15 would make 105, so it starts
    // a fresh file.
    if (file_ && written_ > 0 && written_ + text.size() > maxBytes_) rotate();
    if (!file_) return;
    // A single line longer than the bound is cut to it.
    const size_t n = static_cast<size_t>(std::min<uintmax_t>(text.size(), maxBytes_));
    if (std::fwrite(text.data(), 1, n, file_) != n || std::fflush(file_) != 0) {
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    written_ += n;
}

Sink LogFile::withTerminal(bool showDebug) {
    return [this, showDebug](Level level, const std::string& line) {
        write(level, line);
        if (level == Level::Error || showDebug) writeToStandardError(level, line);
    };
}

}  // namespace base
