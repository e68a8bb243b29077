#include "platform/device_id.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/error_log.hpp"
#include "platform/random_id.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr size_t kUuidLength = 36;
// A little more than an id is enough to judge it; never read a huge file whole.
constexpr size_t kReadAtMost = 64;

bool isHexLower(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Only the form we write counts: anything else means the file was damaged.
bool isDeviceId(const std::string& s) {
    if (s.size() != kUuidLength) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !isHexLower(s[i])) return false;
    }
    const char variant = s[19];
    return s[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

std::string errnoText() { return std::strerror(errno); }

struct Stored {
    enum class State { Missing, Read, Unreadable } state = State::Missing;
    std::string text;  // when Read: what the file holds, trailing newline dropped
    std::string why;   // when Unreadable
};

// Only a file that was read and found not to hold an id may be replaced: an
// id we could not read is still the player's, and their leaderboard document
// is named by it.
Stored readStored(const fs::path& file) {
    // O_NONBLOCK: a FIFO put here would otherwise hold the start until someone writes to it.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) return {Stored::State::Unreadable, {}, errnoText()};
        struct stat link {};
        if (::lstat(file.c_str(), &link) != 0) return {};
        // A link that leads nowhere is there all the same; it is not ours to replace.
        if (S_ISLNK(link.st_mode)) return {Stored::State::Unreadable, {}, "a link to nothing"};
        // Another copy of the game stored its id between the two looks: read that.
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return {Stored::State::Unreadable, {}, errnoText()};
    }
    Stored out{Stored::State::Read, {}, {}};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out = {Stored::State::Unreadable, {}, errnoText()};
    } else if (!S_ISREG(st.st_mode)) {
        out = {Stored::State::Unreadable, {}, "not a regular file"};
    } else {
        std::array<char, kReadAtMost> buf{};
        size_t got = 0;
        while (got < buf.size()) {
            const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out = {Stored::State::Unreadable, {}, errnoText()};
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (out.state == Stored::State::Read) out.text.assign(buf.data(), got);
    }
    ::close(fd);
    // Tolerate the newline an editor or `echo` would leave.
    while (!out.text.empty() && (out.text.back() == '\n' || out.text.back() == '\r' || out.text.back() == ' ')) {
        out.text.pop_back();
    }
    return out;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// The id in a temporary file of this process alone (O_EXCL, a random name),
// synced, so that whatever is later linked or renamed into place is whole.
std::optional<fs::path> writeTemporary(const fs::path& file, const std::string& id, std::string& why) {
    fs::path tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + randomUuid().substr(0, 8);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = errnoText();
        return std::nullopt;
    }
    const std::string line = id + '\n';
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    if (!written) why = errnoText();
    ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        return std::nullopt;
    }
    return tmp;
}

// Puts id in place of a file that did not hold one.
bool replaceWith(const fs::path& file, const std::string& id, std::string& why) {
    const auto tmp = writeTemporary(file, id, why);
    if (!tmp) return false;
    if (::rename(tmp->c_str(), file.c_str()) != 0) {
        why = errnoText();
        ::unlink(tmp->c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

// Stores id where there was none, unless another copy of the game starting at
// the same moment stored its own first: a hard link never replaces a file,
// so exactly one id wins and every copy then uses that one.
std::optional<std::string> storeFirst(const fs::path& file, const std::string& id, std::string& why) {
    const auto tmp = writeTemporary(file, id, why);
    if (!tmp) return std::nullopt;
    std::optional<std::string> winner;
    if (::link(tmp->c_str(), file.c_str()) == 0) {
        winner = id;
    } else if (errno == EEXIST) {
        const Stored other = readStored(file);
        if (other.state == Stored::State::Read && isDeviceId(other.text)) {
            winner = other.text;
        } else {
            why = "another program wrote something else there at the same moment";
        }
    } else if (::rename(tmp->c_str(), file.c_str()) == 0) {
        // A file system without hard links; the moment two copies could collide is short.
        winner = id;
    } else {
        why = errnoText();
    }
    ::unlink(tmp->c_str());
    if (winner == id) syncFolder(file.parent_path());
    return winner;
}

}  // namespace

std::string loadOrCreateDeviceId(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const fs::path file = dataDir / "device_id";

    const Stored stored = readStored(file);
    if (stored.state == Stored::State::Read && isDeviceId(stored.text)) return stored.text;

    const std::string id = randomUuid();
    std::string why;
    switch (stored.state) {
        case Stored::State::Unreadable:
            logError("cannot read device id file " + file.string() + " (" + stored.why +
                     "); left it as it is and using a new id for this run only");
            return id;
        case Stored::State::Read:
            if (replaceWith(file, id, why)) {
                logError("device id file " + file.string() + " did not hold a device id; replaced it with a new one");
            } else {
                logError("device id file " + file.string() + " did not hold a device id and could not be replaced (" +
                         why + "); using a new id for this run only");
            }
            return id;
        case Stored::State::Missing:
            break;
    }
    if (auto winner = storeFirst(file, id, why)) return *winner;
    logError("cannot save device id to " + file.string() + " (" + why + "); using a new id for this run only");
    return id;
}

}  // namespace platform
