#include "platform/device_id.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/error_log.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr size_t kUuidLength = 36;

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

std::string newDeviceId() {
    std::random_device rd;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t r = rd();
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(r >> (8 * j));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(kUuidLength);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0f];
    }
    return out;
}

// Written to a side file, synced and renamed over the old one, so a crash
// never leaves a half-written id behind.
bool saveDeviceId(const fs::path& file, const std::string& id, std::string& why) {
    fs::path tmp = file;
    tmp += ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    const std::string line = id + '\n';
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    if (!written) why = std::strerror(errno);
    ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        why = ec.message();
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string loadOrCreateDeviceId(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const fs::path file = dataDir / "device_id";

    const bool present = fs::exists(fs::symlink_status(file, ec));
    if (present) {
        std::string text;
        std::ifstream in(file, std::ios::binary);
        if (in) {
            // A little more than an id is enough to judge it; never read a huge file whole.
            std::array<char, 64> buf{};
            in.read(buf.data(), buf.size());
            text.assign(buf.data(), static_cast<size_t>(in.gcount()));
        }
        // Tolerate the newline an editor or `echo` would leave.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
        if (isDeviceId(text)) return text;
    }

    const std::string id = newDeviceId();
    std::string why;
    const bool saved = saveDeviceId(file, id, why);
    if (present && saved) {
        logError("device id file " + file.string() + " did not hold a device id; replaced it with a new one");
    } else if (present) {
        logError("device id file " + file.string() + " did not hold a device id and could not be replaced (" + why +
                 "); using a new id for this run only");
    } else if (!saved) {
        logError("cannot save device id to " + file.string() + " (" + why + "); using a new id for this run only");
    }
    return id;
}

}  // namespace platform
