#pragma once
// What the leaderboard client keeps on the device between runs, beside the
// preferences: the token the server gave this device, and the one update that
// could not be sent yet. Both are private files (mode 0600), each replaced
// whole through a unique temporary file and a rename, so a crash leaves the
// old file or the new one, never half of either.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/cloud_documents.hpp"

namespace platform {

// A token as the server hands it out: exactly 64 lower- or upper-case hex digits.
bool isDeviceToken(std::string_view text);

// Replaces `file` with `bytes`, readable by this user only, synced before the
// rename. The reason when it could not; the old file is then as it was.
[[nodiscard]] std::optional<std::string> writePrivateFile(const std::filesystem::path& file, std::string_view bytes);

class CloudDeviceFiles {
public:
    explicit CloudDeviceFiles(std::filesystem::path dataDir);

    const std::filesystem::path& tokenFile() const { return tokenFile_; }
    const std::filesystem::path& pendingFile() const { return pendingFile_; }

    // The saved token, or nothing when there is none or the file holds no
    // token (a damaged file is left as it is, for the player to look at).
    std::optional<std::string> loadToken() const;
    [[nodiscard]] std::optional<std::string> saveToken(const std::string& token) const;
    // Removes a token the server no longer knows.
    void clearToken() const;

    // The kept update of this device's document, or nothing. A file that does
    // not read as one is reported and not sent; the next kept update replaces it.
    std::optional<Fields> loadPending() const;
    [[nodiscard]] std::optional<std::string> savePending(const Fields& fields) const;
    // Removes the kept update once it has been delivered or refused for good.
    void clearPending() const;

private:
    std::filesystem::path tokenFile_;
    std::filesystem::path pendingFile_;
};

}  // namespace platform
