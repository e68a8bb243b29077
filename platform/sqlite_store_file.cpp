/*
 * Tells a damaged SQLite store from one that is only busy or out of reach, and moves a damaged one
 * away together with its side files. Result codes and the integrity check's verdict become Failure
 * values, whose flags say whether the file itself is bad or another try may help. A SideFiles must
 * be made before the store is opened, because moveAside uses that snapshot to tell the store's own
 * side files from those an open attempt left behind.
 */
#include "platform/sqlite_store_file.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

namespace platform::sqlite_store {
namespace fs = std::filesystem;

namespace {

// Files SQLite keeps beside the store; they belong to it when it moves.
constexpr const char* kSiblingSuffixes[] = {"-wal", "-shm", "-journal"};

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff gives 11, SQLITE_CORRUPT.
bool isUnreadableCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    fs::path r = p;
    r += suffix;
    return r;
}

// Looks at the name itself without following a link, so a link whose target is gone still counts
// as present.
bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Side files count too: a leftover "-wal" under a free store name would otherwise be overwritten
// when moveAside renames ours onto it.
bool anyExists(const fs::path& base) {
    if (present(base)) return true;
    return std::any_of(std::begin(kSiblingSuffixes), std::end(kSiblingSuffixes),
                       [&](const char* s) { return present(withSuffix(base, s)); });
}

}  // namespace

bool isBusyCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// With a connection, the text is that of its latest failed call, so call this before using db
// again. Without one, only the general text for rc is left.
Failure failureFrom(sqlite3* db, int rc, const char* step) {
    return Failure{std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), isUnreadableCode(rc),
                   isBusyCode(rc)};
}

std::optional<Failure> checkIntegrity(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A failed prepare leaves stmt null, which makes this a no-op and keeps the message
        // failureFrom reads next.
        sqlite3_finalize(stmt);
        return failureFrom(db, rc, "reading the store");
    }
    // One step is enough: a whole store gives the single row "ok", a damaged one starts straight
    // away with its first problem.
    rc = sqlite3_step(stmt);
    std::optional<Failure> failure;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const std::string verdict = text ? text : "";
        // The full report can run to pages; its start is enough to say what broke.
        if (verdict != "ok") failure = Failure{"integrity check: " + verdict.substr(0, 200), true, false};
    } else {
        // No row means the check itself could not run. A lock ends up here as busy, not as damage,
        // so retryWhileBusy can try again.
        failure = failureFrom(db, rc, "integrity check");
    }
    sqlite3_finalize(stmt);
    return failure;
}

std::optional<std::string> notAFile(const fs::path& file) {
    std::error_code ec;
    switch (fs::symlink_status(file, ec).type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return std::nullopt;
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::symlink:
            return "a symbolic link";
        case fs::file_type::socket:
            return "a socket";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        default:
            // Not even looked at (a folder on the way we may not search): SQLite says why.
            if (ec) return std::nullopt;
            return "not a regular file";
    }
}

SideFiles::SideFiles(const fs::path& store) : store_(store) {
    for (const char* s : kSiblingSuffixes)
        if (present(withSuffix(store_, s))) existing_.emplace_back(s);
}

bool SideFiles::existed(const std::string& suffix) const {
    return std::find(existing_.begin(), existing_.end(), suffix) != existing_.end();
}

// Errors are dropped, so a file that cannot be removed stays. Those in the snapshot are kept
// because a -wal may hold commits the main file lacks.
void SideFiles::removeCreated() const {
    for (const char* s : kSiblingSuffixes) {
        if (existed(s)) continue;
        std::error_code ec;
        fs::remove(withSuffix(store_, s), ec);
    }
}

std::optional<fs::path> moveAside(const fs::path& file, const SideFiles& before, std::string& why) {
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fs::path aside;
    // Never overwrite an earlier moved-aside store, even one from the same millisecond.
    do {
        // The number goes up after each use: if ".corrupt-1000" is taken, ".corrupt-1001" is tried
        // next.
        aside = withSuffix(file, ".corrupt-" + std::to_string(millis++));
    } while (anyExists(aside));

    // Empty side files our own look at the store created hold nothing of it.
    before.removeCreated();
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    for (const char* s : kSiblingSuffixes) {
        const fs::path from = withSuffix(file, s);
        if (!present(from)) continue;
        // The suffix goes after the new name, as in "x.corrupt-1000-wal", where SQLite looks for
        // it when "x.corrupt-1000" is opened.
        fs::rename(from, withSuffix(aside, s), ec);
        if (ec) {
            // A stale -wal left beside a fresh store would be replayed into it.
            why = "moved the store to " + aside.string() + " but not its " + s + " file: " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

std::string fileUri(const fs::path& path, const std::string& query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string absolute = fs::absolute(path).string();
    std::string uri = "file:";
    for (char c : absolute) {
        // Plain char may be signed, and a negative value would index outside kHex. As unsigned,
        // '?' is 0x3F and becomes "%3F", so it cannot start the query early.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' ||
                           u == '-' || u == '_' || u == '.' || u == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 0x0f];
        }
    }
    return uri + "?" + query;
}

}  // namespace platform::sqlite_store
