/*
 * Finds the content folder, reads whole files from it through SDL, and answers folder listings
 * from a manifest. Every read passes the name check before it is joined to the root, so a refused
 * name opens nothing. The chosen root and the parsed manifest sit in one process-wide state behind
 * a mutex. That mutex is not recursive, so code holding it must not call root() or read().
 */
#include "engine/core/content.hpp"

#include <SDL_filesystem.h>
#include <SDL_rwops.h>
#include <SDL_stdinc.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::optional<std::filesystem::path> set;
    std::optional<std::filesystem::path> found;
    // The manifest of the root it was read from.
    std::filesystem::path manifestRoot;
    std::vector<std::string> manifest;
    // Tells a manifest already read from none read yet; manifestRoot can't, since an empty path is
    // also a valid root.
    bool manifestRead = false;
};

State& state() {
    static State s;
    return s;
}

// Where the program is, from SDL (no SDL_Init needed). On Android there is
// none: the root stays empty and SDL opens the names from the package's assets.
std::filesystem::path programFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path folder(base);
    SDL_free(base);
    return folder;
}

struct RwCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

}  // namespace

void Content::setRoot(std::filesystem::path root) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.set = std::move(root);
}

std::filesystem::path Content::root() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // A root that was set wins even if it is an empty path.
    if (s.set) return *s.set;
    // Looked up again on each call and not kept; an empty value counts as unset.
    if (const char* dir = std::getenv("GRISK_CONTENT_DIR"); dir && *dir) return dir;
    // The search runs once: an empty result is kept too.
    if (!s.found) s.found = find(programFolder());
    return *s.found;
}

std::filesystem::path Content::find(const std::filesystem::path& programFolder) {
    if (programFolder.empty()) return {};
    for (const char* relative : {"../share/grisk/content", "content", "../content", "../../content"}) {
        const auto candidate = (programFolder / relative).lexically_normal();
        // With an error code, a folder that can't be examined counts as no match instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate / kManifest, ec)) return candidate;
    }
    return {};
}

bool Content::validName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t at = 0;
    // `<=` lets a trailing slash yield one last empty segment: for "a/", at becomes 2, equal to
    // the size, and the name is refused.
    while (at <= name.size()) {
        const size_t end = std::min(name.find('/', at), name.size());
        const std::string_view segment = name.substr(at, end - at);
        if (segment.empty() || segment == "." || segment == "..") return false;
        at = end + 1;
    }
    return true;
}

Content::File Content::read(std::string_view name) {
    File f;
    if (!validName(name)) {
        f.status = Status::Refused;
        f.problem = "\"" + std::string(name) + "\" is not a name inside the content folder";
        return f;
    }
    // With an empty root the path is the bare name.
    const std::string path = (root() / std::string(name)).string();
    std::unique_ptr<SDL_RWops, RwCloser> rw(SDL_RWFromFile(path.c_str(), "rb"));
    if (!rw) {
        f.status = Status::Missing;
        f.problem = "no file " + path;
        return f;
    }
    const Sint64 size = SDL_RWsize(rw.get());
    // A negative size means SDL could not tell it; exactly 2^31 bytes still passes.
    if (size < 0 || size > (Sint64{1} << 31)) {
        f.status = Status::Unreadable;
        f.problem = "cannot read " + path;
        return f;
    }
    f.bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    // One call may return less than asked, so reading goes on until the buffer is full or a call
    // gives 0.
    while (got < f.bytes.size()) {
        const size_t n = SDL_RWread(rw.get(), f.bytes.data() + got, 1, f.bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    if (got != f.bytes.size()) {
        f.status = Status::Unreadable;
        f.problem = "cannot read " + path;
        // No partial content reaches the caller.
        f.bytes.clear();
        return f;
    }
    f.status = Status::Read;
    return f;
}

std::vector<std::string> Content::list(std::string_view folder, std::string_view extension) {
    const auto dir = root();
    auto& s = state();
    std::vector<std::string> names;
    bool cached = false;
    {
        std::lock_guard lock(s.mutex);
        // Keyed by root, so a changed root causes a fresh read.
        cached = s.manifestRead && s.manifestRoot == dir;
        if (cached) names = s.manifest;
    }
    if (!cached) {
        const File m = read(kManifest);
        size_t at = 0;
        while (at < m.bytes.size()) {
            size_t end = m.bytes.find('\n', at);
            if (end == std::string::npos) end = m.bytes.size();
            std::string line = m.bytes.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (validName(line)) names.push_back(std::move(line));
            at = end + 1;
        }
        // Taken only now, because read() locks the same mutex through root().
        std::lock_guard lock(s.mutex);
        s.manifestRoot = dir;
        s.manifest = names;
        s.manifestRead = true;
    }
    const std::string prefix = std::string(folder) + "/";
    std::vector<std::string> out;
    for (const auto& n : names) {
        // Needs at least one character between folder and extension: for "levels" and ".json",
        // "levels/a.json" (13) passes and "levels/.json" (12) does not.
        if (n.size() <= prefix.size() + extension.size() || n.compare(0, prefix.size(), prefix) != 0) continue;
        // A further slash means a subfolder's file.
        if (n.find('/', prefix.size()) != std::string::npos) continue;
        const auto tail = std::string_view(n).substr(n.size() - extension.size());
        if (!std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            continue;
        out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
