// The grisk-sim program itself: options, script from a file or standard input, exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "tests/support/sim_run.hpp"

namespace {

using testing_support::TempDir;

// Runs the grisk-sim executable as a child process and checks it from outside, through its exit
// code, its printed text and the files it leaves in its data directory. Each test passes an
// argument string, and sometimes a script for standard input, to one helper, which goes through
// the shell and returns a Result. Standard error is merged into the output, so error messages and
// game lines are matched in the same string. The tests tell apart 0 for a completed run, 1 for a
// script that fails or cannot be read, and 2 for bad options.
struct Result {
    int exitCode;
    std::string out;
};

Result runSim(const std::string& args, const std::string& stdinText = "") {
    TempDir scratch;
    const auto input = scratch.path / "stdin.txt";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the shell opens it as standard input.
    std::ofstream(input) << stdinText;
    // The shell splits args at spaces, so one string can carry several options; a path containing
    // a space would break apart.
    const std::string cmd = std::string(GRISK_SIM_PATH) + " " + args + " < " + input.string() + " 2>&1";
    // A real exit status lies between 0 and 255, so -1 can only mean that the program did not
    // start or did not exit normally.
    Result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    // A child killed by a signal, as in a crash, has no exit status and is reported as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SimProgram, RunsAScriptFromStandardInputWithTimedLines) {
    TempDir data;
    // At 60 frames a second, one frame plus the waited second is 61/60 = 1.0167 s, printed as
    // 1.02.
    const Result r = runSim("--data " + data.path.string() + " --seed 3", "wait 1\nprint text CoinsCount\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("t=0.00 scene 0\n"), std::string::npos) << r.out;
    // The menu's first frame ran before the script's first line.
    EXPECT_NE(r.out.find("t=1.02 text CoinsCount \"0\"\n"), std::string::npos) << r.out;
    // The data directory given is the one used; a run that changes no setting makes no store.
    EXPECT_TRUE(std::filesystem::exists(data.path / "device_id"));
    EXPECT_FALSE(std::filesystem::exists(data.path / "prefs.db"));
    EXPECT_FALSE(std::filesystem::exists(data.path / "cloud.db"));
}

TEST(SimProgram, RunsAScriptFileAndStopsAtABadLine) {
    TempDir data;
    const auto script = data.path / "bad.sim";
    // The unknown command is on the third line, which is the number the error must name.
    std::ofstream(script) << "frames 2\nprint scene\njump\n";
    const Result r = runSim("--data " + data.path.string() + " " + script.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("scene 0"), std::string::npos);
    EXPECT_NE(r.out.find("line 3: unknown command 'jump'"), std::string::npos) << r.out;
}

TEST(SimProgram, AScriptThatCannotBeReadStopsTheRun) {
    TempDir data;
    const Result dir = runSim("--data " + data.path.string() + " " + data.path.string());
    EXPECT_EQ(dir.exitCode, 1) << dir.out;
    // Comparing the whole output also proves that no scene line was printed before the error.
    EXPECT_EQ(dir.out, "grisk-sim: cannot read " + data.path.string() + ": it is a directory\n");
    const Result missing = runSim("--data " + data.path.string() + " " + (data.path / "none.sim").string());
    EXPECT_EQ(missing.exitCode, 1) << missing.out;
    EXPECT_EQ(missing.out, "grisk-sim: cannot open " + (data.path / "none.sim").string() + ": No such file or directory\n");
}

TEST(SimProgram, RejectsUnknownOptions) {
    EXPECT_EQ(runSim("--ads elsewhere").exitCode, 2);
    EXPECT_EQ(runSim("--seed many").exitCode, 2);
    EXPECT_EQ(runSim("--fullscreen").exitCode, 2);
}

TEST(SimProgram, BadOptionsSayWhatIsWrongAndShowTheUsage) {
    const std::pair<const char*, const char*> cases[] = {
        {"--ads elsewhere", "grisk-sim: --ads takes only 'house', got 'elsewhere'\n"},
        {"--seed", "grisk-sim: --seed needs a number\n"},
        {"--seed -1", "grisk-sim: --seed needs a number, got '-1'\n"},
        {"--seed 0x10", "grisk-sim: --seed needs a number, got '0x10'\n"},
        {"--screenshot shot.png", "grisk-sim: unknown option --screenshot\n"},
        {"one.sim two.sim", "grisk-sim: only one SCRIPT, got 'one.sim' and 'two.sim'\n"},
    };
    // Matching the full text pins one message followed by one usage line, with nothing run in
    // between.
    for (const auto& [args, message] : cases) {
        const Result r = runSim(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.out,
                  std::string(message) + "usage: grisk-sim [--data DIR] [--content DIR] [--seed N] [--ads house] [--cloud URL] [--size WxH] [--help] [SCRIPT]\n");
    }
}

TEST(SimProgram, HelpListsTheOptionsAndTheCommandsWithoutRunning) {
    TempDir data;
    // The script on standard input would run a frame if --help did not end the program first.
    const Result r = runSim("--data " + data.path.string() + " --help", "frames 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("usage: grisk-sim ", 0), 0u) << r.out;
    // The leading newline and two spaces tie each entry to the start of its own line in the
    // listing.
    for (const char* line : {"\n  --seed N ", "\n  wait S ", "\n  print pref KEY ", "\n  help "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("t=0.00 scene 0"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(data.path / "prefs.db"));
}

TEST(SimProgram, ADamagedPreferenceStoreIsMovedAsideAndTheGameStartsFromDefaults) {
    TempDir data;
    // A valid header is 16 bytes ending in a zero byte; streaming the literal writes only its 15
    // characters, so the sixteenth byte is 0x7f and the file is no database.
    std::ofstream(data.path / "prefs.db", std::ios::binary) << "SQLite format 3" << std::string(200, '\x7f');
    const Result r = runSim("--data " + data.path.string(), "frames 1\nprint text CoinsCount\nprint pref pref_coins\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("text CoinsCount \"0\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pref pref_coins missing"), std::string::npos) << r.out;
    // The name is matched by its prefix because the rest of it is not fixed here; exactly one
    // match means the replacement store was not moved aside as well.
    int movedAside = 0;
    for (auto& e : std::filesystem::directory_iterator(data.path))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++movedAside;
    EXPECT_EQ(movedAside, 1);
}

}  // namespace
