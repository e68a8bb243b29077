// The game's shipped files (levels, weapon records, models, textures, sounds,
// navmeshes, pictures, fonts), opened by a name relative to the content root,
// such as "levels/story.json". On a phone they sit inside the app's package,
// where only SDL's RWops reach them and no folder can be listed; so every
// read of one goes through here, and what a folder holds comes from the
// manifest the build writes (MANIFEST: every name, one a line).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Content {
public:
    enum class Status { Read, Missing, Refused, Unreadable };
    struct File {
        Status status = Status::Missing;
        std::string bytes;
        std::string problem;  // why it was not read, for a debug line
        explicit operator bool() const { return status == Status::Read; }
    };

    static constexpr const char* kManifest = "MANIFEST";

    // The folder the names are found in: the one set here (a program's
    // --content DIR, a test's fixture), else $GRISK_CONTENT_DIR, else the
    // one found beside the running program (find).
    static void setRoot(std::filesystem::path root);
    static std::filesystem::path root();
    // The first of ../share/grisk/content, content/, ../content and
    // ../../content from a program's folder that holds a manifest: an
    // installed prefix and a build tree alike. Empty when none does (on a phone: the package's assets).
    static std::filesystem::path find(const std::filesystem::path& programFolder);

    // A name stays inside the root: relative, of plain segments ("a/b.png"),
    // no "." or "..", no empty segment, no backslash.
    static bool validName(std::string_view name);
    // The whole file. A name that is not valid is refused without a look.
    static File read(std::string_view name);
    // The manifest's names directly in `folder` that end in `extension` (in any case), sorted.
    static std::vector<std::string> list(std::string_view folder, std::string_view extension);
};

}  // namespace engine
