// The log file a run leaves in the data directory: what goes in it, that the
// run before is kept, that it never grows past its bound, and the terminal
// sink that shows a player only the errors.

#include "base/log_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/sim_run.hpp"

namespace {

namespace fs = std::filesystem;
using base::Level;
using base::LogFile;

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Swaps std::cerr's buffer for the lifetime of the object.
class CerrCapture {
public:
    CerrCapture() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

TEST(LogFile, KeepsEveryLineOfTheRunAndTheRunBefore) {
    testing_support::TempDir dir;
    const fs::path path = dir.path / "data" / "grisk.log";  // the data directory is made if missing
    std::string error;
    for (const char* run : {"first", "second", "third"}) {
        auto file = LogFile::open(path, error);
        ASSERT_NE(file, nullptr) << error;
        file->write(Level::Info, std::string(run) + " run");
        file->write(Level::Error, "trouble");
    }
    EXPECT_EQ(read(path), "debug: third run\nerror: trouble\n");
    EXPECT_EQ(LogFile::previousPath(path), dir.path / "data" / "grisk.previous.log");
    EXPECT_EQ(read(LogFile::previousPath(path)), "debug: second run\nerror: trouble\n");
}

TEST(LogFile, ALongRunStaysWithinItsBoundAndKeepsItsLatestLines) {
    testing_support::TempDir dir;
    const fs::path path = dir.path / "grisk.log";
    constexpr uintmax_t kMax = 200;
    std::string error;
    {
        auto file = LogFile::open(path, error, kMax);
        ASSERT_NE(file, nullptr) << error;
        for (int i = 0; i < 1000; ++i) file->write(Level::Info, "line " + std::to_string(i));
        file->write(Level::Info, std::string(500, 'x'));  // one line past the bound on its own
        file->write(Level::Info, "last");
    }
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        EXPECT_LE(e.file_size(), kMax) << e.path();
        total += e.file_size();
    }
    EXPECT_LE(total, 2 * kMax);
    EXPECT_EQ(read(path), "debug: last\n");

    // The next run starts small again and keeps the end of this one.
    auto next = LogFile::open(path, error, kMax);
    ASSERT_NE(next, nullptr) << error;
    EXPECT_EQ(read(LogFile::previousPath(path)), "debug: last\n");
    EXPECT_FALSE(fs::exists(dir.path / "grisk.log.1"));
}

TEST(LogFile, APlaceThatCannotHoldTheFileIsAnErrorNotACrash) {
    testing_support::TempDir dir;
    std::ofstream(dir.path / "plain") << "a file where a directory should be";
    fs::create_directories(dir.path / "grisk.log");  // a directory where the file should be
    std::string error;
    for (const fs::path& p : {dir.path / "plain" / "grisk.log", dir.path / "grisk.log"}) {
        error.clear();
        EXPECT_EQ(LogFile::open(p, error), nullptr) << p;
        EXPECT_NE(error.find(dir.path.string()), std::string::npos) << error;  // says where
    }
    EXPECT_TRUE(fs::is_directory(dir.path / "grisk.log"));
}

TEST(LogFile, TheTerminalShowsErrorsAndTheDebugLinesOnlyWhenVerbose) {
    for (bool verbose : {false, true}) {
        testing_support::TempDir dir;
        std::string error;
        auto file = LogFile::open(dir.path / "grisk.log", error);
        ASSERT_NE(file, nullptr) << error;
        CerrCapture err;
        {
            base::ScopedSink sink(file->withTerminal(verbose));
            base::log(Level::Info, "navmesh built");
            base::log(Level::Error, "store moved aside");
        }
        EXPECT_EQ(err.text(), verbose ? "debug: navmesh built\nerror: store moved aside\n" : "error: store moved aside\n");
        EXPECT_EQ(read(file->path()), "debug: navmesh built\nerror: store moved aside\n");
    }
}

}  // namespace
