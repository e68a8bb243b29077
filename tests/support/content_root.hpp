// Points the content layer at a folder while it lives (the system's
// temporary folder unless told; through $GRISK_CONTENT_DIR, putting back what
// was there before), so a test's own files are read by their content names.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace testing_support {

class ContentRoot {
public:
    explicit ContentRoot(std::filesystem::path root = std::filesystem::temp_directory_path())
        : root_(std::move(root)) {
        if (const char* old = std::getenv("GRISK_CONTENT_DIR")) previous_ = old;
        ::setenv("GRISK_CONTENT_DIR", root_.c_str(), 1);
    }
    ~ContentRoot() {
        if (previous_)
            ::setenv("GRISK_CONTENT_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("GRISK_CONTENT_DIR");
    }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

    // The content name of a file under the temporary folder.
    std::string name(const std::filesystem::path& file) const { return file.lexically_relative(root_).string(); }

private:
    std::filesystem::path root_;
    std::optional<std::string> previous_;
};

}  // namespace testing_support
