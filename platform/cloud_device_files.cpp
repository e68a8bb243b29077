/*
 * Reads, replaces and removes two small files under the data directory, one for the device token
 * and one for an unsent update. Both saves go through writePrivateFile, which hands back nothing
 * on success and a reason on failure; both loads go through readSmallFile, which caps the size,
 * and then check the content before returning it. The object holds just the two paths, so each
 * call works on the disk as it is at that moment.
 */
#include "platform/cloud_device_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/cloud_json.hpp"
#include "platform/error_log.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr size_t kTokenLength = 64;
// A kept update is four short fields; anything far larger is not ours.
constexpr size_t kMaxPendingBytes = 64 * 1024;

// Asks for one byte more than the limit, so an oversized file shows itself without being read
// whole: with limit 66, a file of 67 bytes or more yields 67 and is refused, while one of 66
// passes.
std::optional<std::string> readSmallFile(const fs::path& file, size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > limit) return std::nullopt;
    return text;
}

}  // namespace

bool isDeviceToken(std::string_view text) {
    if (text.size() != kTokenLength) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

std::optional<std::string> writePrivateFile(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    // An error here is not checked, because mkstemp then fails in the missing folder and reports
    // the reason.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // A name of its own per write: two runs of the game never share a half-written file.
    std::string tmp = file.string() + ".XXXXXX";
    // mkstemp fills in the X's in place, so tmp then holds the real name for the rename or unlink.
    // Being beside the target keeps the rename within one folder.
    const int fd = ::mkstemp(tmp.data());  // creates it 0600
    if (fd < 0) return std::string("creating a temporary file: ") + std::strerror(errno);
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                         ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    // Copied before close and unlink, which may overwrite errno.
    const std::string why = written ? "" : std::strerror(errno);
    ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        return "writing: " + why;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const std::string renameWhy = std::strerror(errno);
        ::unlink(tmp.c_str());
        return "renaming: " + renameWhy;
    }
    // The rename itself lasts only once the folder is on the disk too.
    const int dir = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new file is in place, so failing to open or sync the folder is not reported as a
    // failed write.
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

CloudDeviceFiles::CloudDeviceFiles(fs::path dataDir)
    : tokenFile_(dataDir / "cloud_token"), pendingFile_(dataDir / "cloud_pending.json") {}

std::optional<std::string> CloudDeviceFiles::loadToken() const {
    // Room for 64 digits and a CR LF ending; saveToken itself writes 65 bytes.
    auto text = readSmallFile(tokenFile_, kTokenLength + 2);
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    if (!isDeviceToken(*text)) {
        logError("cloud token file " + tokenFile_.string() + " holds no token; it is left as it is");
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> CloudDeviceFiles::saveToken(const std::string& token) const {
    return writePrivateFile(tokenFile_, token + '\n');
}

void CloudDeviceFiles::clearToken() const {
    std::error_code ec;
    fs::remove(tokenFile_, ec);
}

std::optional<Fields> CloudDeviceFiles::loadPending() const {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and gets reported
    // below instead of passing for no update.
    if (!fs::exists(fs::symlink_status(pendingFile_, ec))) return std::nullopt;
    const auto text = readSmallFile(pendingFile_, kMaxPendingBytes);
    nlohmann::json json;
    // With exceptions off, malformed text gives a discarded value instead of throwing.
    if (text) json = nlohmann::json::parse(*text, nullptr, false);
    Fields fields = fieldsFromJson(json);
    if (fields.empty()) {
        logError("kept leaderboard update " + pendingFile_.string() + " cannot be read; it is not sent");
        return std::nullopt;
    }
    return fields;
}

std::optional<std::string> CloudDeviceFiles::savePending(const Fields& fields) const {
    const auto json = fieldsAsJson(fields);
    // Returns before the file is touched, so an update kept earlier stays.
    if (!json) return std::string("a text is not valid UTF-8");
    return writePrivateFile(pendingFile_, *json);
}

void CloudDeviceFiles::clearPending() const {
    std::error_code ec;
    fs::remove(pendingFile_, ec);
}

}  // namespace platform
