// The programs' shared option parser: what each accepts, what it refuses and
// in which words, and the usage it prints.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using app::Option;

const app::Program kSim{"grisk-sim", {Option::Data, Option::Content, Option::Seed, Option::Ads, Option::Cloud, Option::Help}, "SCRIPT"};
const app::Program kWindow{
    "grisk",
    {Option::Data, Option::Fullscreen, Option::Size, Option::Screenshot, Option::Scene, Option::After, Option::Verbose,
     Option::Help},
    ""};

app::ParsedOptions parse(const app::Program& program, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return app::parseOptions(program, argv);
}

TEST(Options, ReadsEveryValueItsProgramAccepts) {
    const auto sim = parse(kSim, {"--data", "/tmp/d", "--content", "/opt/grisk", "--seed", "18446744073709551615", "--ads", "house", "--cloud",
                                  "http://127.0.0.1:8080", "run.sim"});
    ASSERT_EQ(sim.error, "");
    EXPECT_EQ(sim.options.cloudUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(sim.options.dataDir, "/tmp/d");
    EXPECT_EQ(sim.options.contentDir, "/opt/grisk");
    EXPECT_EQ(sim.options.seed, 18446744073709551615ull);
    EXPECT_TRUE(sim.options.houseAds);
    EXPECT_EQ(sim.options.operands, (std::vector<std::string>{"run.sim"}));

    const auto window =
        parse(kWindow, {"--fullscreen", "--screenshot", "a.png", "--scene", "4", "--after", "2.5", "--verbose", "--size",
                        "800x600"});
    ASSERT_EQ(window.error, "");
    EXPECT_EQ(window.options.size, std::make_pair(800, 600));
    EXPECT_TRUE(window.options.fullscreen);
    ASSERT_TRUE(window.options.screenshot.has_value());
    EXPECT_EQ(*window.options.screenshot, "a.png");
    EXPECT_EQ(window.options.scene, 4);
    EXPECT_DOUBLE_EQ(window.options.after, 2.5);
    EXPECT_TRUE(window.options.verbose);
    EXPECT_FALSE(window.options.help);
}

TEST(Options, AValueMayFollowAnEqualsSign) {
    const auto sim = parse(kSim, {"--data=/tmp/a=b", "--seed=7", "--cloud=http://127.0.0.1:8080", "run.sim"});
    ASSERT_EQ(sim.error, "");
    EXPECT_EQ(sim.options.dataDir, "/tmp/a=b") << "only the first '=' splits";
    EXPECT_EQ(sim.options.seed, 7u);
    EXPECT_EQ(sim.options.cloudUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(sim.options.operands, (std::vector<std::string>{"run.sim"}));
}

TEST(Options, DefaultsWithoutArguments) {
    const auto none = parse(kWindow, {});
    ASSERT_EQ(none.error, "");
    EXPECT_FALSE(none.options.dataDir.empty());
    EXPECT_EQ(none.options.seed, 1u);
    EXPECT_FALSE(none.options.screenshot.has_value());
    EXPECT_EQ(none.options.scene, 0);
    EXPECT_DOUBLE_EQ(none.options.after, 1.0);
    EXPECT_FALSE(none.options.verbose);
    EXPECT_TRUE(none.options.operands.empty());
    EXPECT_EQ(none.options.cloudUrl, "") << "no server: the leaderboard stays on the device";
}

TEST(Options, BadArgumentsAreRefusedInPlainWords) {
    struct Case {
        const app::Program* program;
        std::vector<std::string> words;
        std::string error;
    };
    const Case cases[] = {
        {&kSim, {"--fullscreen"}, "unknown option --fullscreen"},
        {&kSim, {"--verbose"}, "unknown option --verbose"},
        {&kWindow, {"--seed", "3"}, "unknown option --seed"},
        {&kSim, {"-x"}, "unknown option -x"},
        {&kSim, {"--data"}, "--data needs a directory"},
        {&kSim, {"--content"}, "--content needs a directory"},
        {&kSim, {"--seed"}, "--seed needs a number"},
        {&kSim, {"--seed", "many"}, "--seed needs a number, got 'many'"},
        {&kSim, {"--seed", "-1"}, "--seed needs a number, got '-1'"},
        {&kSim, {"--seed", "3x"}, "--seed needs a number, got '3x'"},
        {&kSim, {"--ads", "elsewhere"}, "--ads takes only 'house', got 'elsewhere'"},
        {&kSim, {"a.sim", "b.sim"}, "only one SCRIPT, got 'a.sim' and 'b.sim'"},
        {&kSim, {"--cloud"}, "--cloud needs a server URL"},
        {&kSim, {"--cloud", "127.0.0.1:8080"}, "--cloud URL is not http:// or https://"},
        {&kSim, {"--cloud", "http://u:secret@h.example"}, "--cloud URL holds a user name or password"},
        {&kSim, {"--cloud", "http://h.example/?a=1"}, "--cloud URL holds a query or a fragment"},
        {&kWindow, {"stray"}, "unexpected argument 'stray'"},
        {&kWindow, {"--screenshot"}, "--screenshot needs a file"},
        {&kWindow, {"--scene", "-1"}, "--scene needs a scene number, got '-1'"},
        {&kWindow, {"--scene", "1001"}, "--scene needs a scene number, got '1001'"},
        {&kWindow, {"--scene", "2.5"}, "--scene needs a scene number, got '2.5'"},
        {&kWindow, {"--after", "soon"}, "--after needs seconds, got 'soon'"},
        {&kWindow, {"--after", "-1"}, "--after needs seconds, got '-1'"},
        {&kWindow, {"--after", "inf"}, "--after needs seconds, got 'inf'"},
        {&kWindow, {"--after", "3601"}, "--after needs seconds, got '3601'"},
        {&kWindow, {"--size"}, "--size needs WIDTHxHEIGHT, each 240 to 16384"},
        {&kWindow, {"--size", "800"}, "--size needs WIDTHxHEIGHT, each 240 to 16384, got '800'"},
        {&kWindow, {"--size", "800x"}, "--size needs WIDTHxHEIGHT, each 240 to 16384, got '800x'"},
        {&kWindow, {"--size", "800x600x2"}, "--size needs WIDTHxHEIGHT, each 240 to 16384, got '800x600x2'"},
        {&kWindow, {"--size", "100x600"}, "--size needs WIDTHxHEIGHT, each 240 to 16384, got '100x600'"},
        {&kWindow, {"--size", "-800x600"}, "--size needs WIDTHxHEIGHT, each 240 to 16384, got '-800x600'"},
        {&kSim, {"--seed=many"}, "--seed needs a number, got 'many'"},
        {&kSim, {"--seed="}, "--seed needs a number"},
        {&kSim, {"--bogus=1"}, "unknown option --bogus"},
        {&kWindow, {"--fullscreen=yes"}, "--fullscreen takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(parse(*c.program, c.words).error, c.error);
    }
}

TEST(Options, HelpStopsTheParseSoLaterMistakesDoNotHideIt) {
    const auto r = parse(kSim, {"--seed", "2", "--help", "--bogus"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.help);
    // A mistake before --help is still a mistake.
    EXPECT_EQ(parse(kSim, {"--bogus", "--help"}).error, "unknown option --bogus");
}

TEST(Options, UsageAndHelpNameOnlyTheProgramsOwnOptions) {
    EXPECT_EQ(app::usageLine(kSim), "usage: grisk-sim [--data DIR] [--content DIR] [--seed N] [--ads house] [--cloud URL] [--help] [SCRIPT]");
    EXPECT_EQ(app::usageLine(kWindow),
              "usage: grisk [--data DIR] [--fullscreen] [--size WxH] [--screenshot FILE] [--scene N] [--after S] [--verbose] "
              "[--help]");
    std::ostringstream help;
    app::writeOptionHelp(kSim, help);
    const std::string text = help.str();
    EXPECT_EQ(text.rfind(app::usageLine(kSim) + "\n", 0), 0u) << text;
    for (const char* flag : {"--data DIR", "--seed N", "--ads house", "--cloud URL", "--help"})
        EXPECT_NE(text.find("\n  " + std::string(flag) + " "), std::string::npos) << flag << "\n" << text;
    EXPECT_EQ(text.find("--fullscreen"), std::string::npos) << text;
}

}  // namespace
