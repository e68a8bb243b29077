// What a copy of the game started now would read from a data directory's
// preferences file: the keys' integers, "-" for a missing one, each followed
// by a space. Read over a connection of its own in one read transaction, so
// only committed values show, all from the same commit.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace testing_support {

inline std::string storedOnDisk(const std::filesystem::path& dataDir, std::initializer_list<const char*> keys) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2((dataDir / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const char* key : keys) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            out += (sqlite3_step(stmt) == SQLITE_ROW ? std::to_string(sqlite3_column_int(stmt, 0)) : "-") + " ";
            sqlite3_finalize(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace testing_support
