// Where player files go, following the XDG base directory rules.

#include "platform/data_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable, restoring it afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // Copies the text, because the pointer from getenv may no longer be valid after the setenv
        // below.
        if (const char* old = std::getenv(name)) old_ = old;
        // Null removes the variable while "" sets it to empty. The cases below need both.
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvVar() {
        // An empty optional means the variable was not set before, so it is removed again and not
        // left as an empty string.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the old value a second time, possibly over a newer one.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object, as a literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgThenHomeThenTheWorkingFolder) {
    struct Case {
        const char* xdg;   // null: unset
        const char* home;  // null: unset
        const char* want;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/grisk"},
        {"/xdg/data/", "/home/p", "/xdg/data/grisk"},
        {nullptr, "/home/p", "/home/p/.local/share/grisk"},
        {"", "/home/p", "/home/p/.local/share/grisk"},
        {"relative/data", "/home/p", "/home/p/.local/share/grisk"},
        {nullptr, nullptr, "./grisk-data"},
        {nullptr, "", "./grisk-data"},
        {"relative/data", nullptr, "./grisk-data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        // Normalising works on the text alone and touches no files: "./grisk-data" and
        // "grisk-data" compare equal.
        EXPECT_EQ(platform::defaultDataDir().lexically_normal(), std::filesystem::path(c.want).lexically_normal());
    }
}

}  // namespace
