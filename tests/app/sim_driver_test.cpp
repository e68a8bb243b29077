// The driver's command table as a script writer meets it: bad lines stop the
// run with their line number and usage, the help lists every command the
// README does, and the print verbs tell a missing thing from a false fact.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;
using Facts = std::vector<std::string>;

// Every row is run as the third line of a script of its own. The checks then cover the exit code,
// the shape of the error text and the facts printed before the stop, so a new row needs only the
// bad line and a piece of its message.
TEST(DriverCommands, BadLinesStopTheRunWithTheirLineNumberAndUsage) {
    // The message is searched for anywhere in the error, so a row may give the whole text with its
    // usage or just the part that matters.
    struct Case {
        const char* line;
        const char* message;
    };
    // Several rows probe how numbers are cut off as well as their range. 4294967299 is 2^32 + 3,
    // so a parser that kept only the low 32 bits would read it as 3, which is a valid build index,
    // and the bad line would pass. The frame bound of 5184000 is 86400 × 60, the longest wait
    // counted at 60 frames a second. A change to a command's usage, its bounds or its list of
    // names has to be made here too.
    const Case cases[] = {
        // unknown verbs
        {"fly away", "unknown command 'fly'"},
        {"Wait 1", "unknown command 'Wait'"},
        {"print", "usage: print text|active|rect|pref|visible|position|flag|timescale|scene|gains|objects|frametimes ..."},
        {"print colour X", "print: unknown fact 'colour'"},
        // missing arguments
        {"wait", "wait: missing S (usage: wait S)"},
        {"drag LookArea 10", "drag: missing DY (usage: drag NAME DX DY)"},
        {"set-pref pref_coins int", "set-pref: missing VALUE (usage: set-pref KEY int|string VALUE)"},
        {"ad", "ad: missing started|finished|error (usage: ad started|finished|error [TEXT])"},
        {"print text", "print text: missing NAME (usage: print text NAME)"},
        // extra arguments
        {"frames 1 2", "frames: too many arguments, from '2' (usage: frames N)"},
        {"tap ShopButton now", "tap: too many arguments, from 'now' (usage: tap NAME)"},
        {"print scene 0", "print scene: too many arguments, from '0' (usage: print scene)"},
        {"help me", "help: too many arguments, from 'me'"},
        // ill-typed arguments
        {"wait soon", "wait: bad number of seconds 'soon', expected a number from 0 to 86400 (usage: wait S)"},
        {"wait -1", "wait: bad number of seconds '-1'"},
        {"wait nan", "wait: bad number of seconds 'nan'"},
        // numbers read strictly: no hex, no sign or blank the parser would skip, nothing past the bounds
        {"wait 0x10", "wait: bad number of seconds '0x10'"},
        {"wait +1", "wait: bad number of seconds '+1'"},
        {"wait 1e17", "wait: bad number of seconds '1e17'"},
        {"wait 1e300", "wait: bad number of seconds '1e300'"},
        {"wait 1e3", "wait: bad number of seconds '1e3'"},
        {"wait 1E1", "wait: bad number of seconds '1E1'"},
        {"joystick 1e-1 0", "joystick: bad axis '1e-1'"},
        {"wait 86400.5", "wait: bad number of seconds '86400.5'"},
        {"frames 1.5", "frames: bad frame count '1.5'"},
        {"frames 0x10", "frames: bad frame count '0x10'"},
        {"frames 99999999999999", "frames: bad frame count '99999999999999', expected a whole number from 0 to 5184000"},
        {"joystick 0x1 0", "joystick: bad axis '0x1'"},
        {"drag LookArea 1e300 0", "drag: bad number of pixels '1e300'"},
        {"load 4294967299", "load: bad build index '4294967299'"},
        {"select CountryDropdown 4294967299", "select: bad index '4294967299'"},
        {"joystick 0 2", "joystick: bad axis '2', expected a number in [-1, 1] (usage: joystick H V)"},
        {"drag LookArea left 0", "drag: bad number of pixels 'left', expected a number in [-100000, 100000]"},
        {"key f13", "key: bad key 'f13'"},
        {"select CountryDropdown second", "select: bad index 'second'"},
        {"select CountryDropdown 99999999999", "select: bad index '99999999999'"},
        {"ad skipped", "ad: bad report 'skipped', expected one of started|finished|error"},
        {"set-pref pref_coins float 1.5", "set-pref: bad type 'float', expected one of int|string"},
        {"set-pref pref_coins int 12.5", "set-pref: '12.5' is not a whole number from -2147483648 to 2147483647"},
        {"set-pref pref_coins int 2147483648", "set-pref: '2147483648' is not a whole number"},
        {"set-pref k int abc",
         "set-pref: 'abc' is not a whole number from -2147483648 to 2147483647 (usage: set-pref KEY int|string VALUE)"},
        {"load x", "load: bad build index 'x'"},
        {"load 9", "load: no scene with build index '9'"},
        {"load 7", "load: no scene with build index '7' (usage: load N; N is one of 0, 1, 2, 3, 4, 90)"},
        {"bot nobody",
         "bot: no bot named 'nobody' (usage: bot NAME|off; NAME is one of shooter, story, survival, survival-still)"},
        {"set music_volume 101", "set: '101' is not a value of music_volume (usage: set NAME VALUE; music_volume takes 0 to 100)"},
        {"set frame_cap 45", "set: '45' is not a value of frame_cap (usage: set NAME VALUE; frame_cap takes 30 or 60)"},
        {"set vibration maybe", "vibration takes on or off)"},
        {"set loudness 3", "set: no setting 'loudness' (usage: set NAME VALUE; NAME is one of look_sensitivity, "},
        {"open", "usage: open settings"},
        {"open shop", "open: unknown word 'shop' (usage: open settings)"},
        {"walk-to", "walk-to: missing NAME (usage: walk-to NAME [SECONDS])"},
        {"walk-to Crate soon", "walk-to: bad number of seconds 'soon'"},
        {"walk-to Crate -1", "walk-to: bad number of seconds '-1'"},
        {"walk-to Crate 1e9", "walk-to: bad number of seconds '1e9'"},
        {"walk-to Crate 5 more", "walk-to: too many arguments, from 'more'"},
        {"face", "face: missing NAME (usage: face NAME)"},
        {"print flag", "print flag: missing NAME"},
        {"print flag hasCrowbar", "print flag: no story player in the scene"},
        {"print flag hasKey", "print flag: no flag 'hasKey' (one of griskDestroyed, safeScreamerPassed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new directory for each row keeps a preference or other saved state of one run from
        // reaching the next.
        TempDir data;
        SimRun sim(data.path);
        // The line before runs; the one after never does.
        EXPECT_EQ(sim.run(std::string("frames 1\n# a comment\n") + c.line + "\nprint scene\n"), 1);
        const std::string err = sim.err.str();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test. The bad line is number 3 because the comment line before it is
        // counted as well.
        EXPECT_EQ(err.rfind("grisk-sim: line 3: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Exactly one newline means one error line per run: the driver stops at the first bad line
        // and adds nothing after it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The single scene fact comes from the start of the game. Had the last line of the script
        // run, there would be a second "scene 0", as there is for the accepted script further
        // down.
        EXPECT_EQ(sim.facts(), (Facts{"scene 0"}));
    }
}

TEST(DriverCommands, TheFirstCommandSeesTheMenuStarted) {
    // The three runs share this directory, so the second one reads the coins that the first one
    // saved. Each driver sits in its own scope and is gone before the next one starts on the same
    // data.
    TempDir data;
    { ASSERT_EQ(SimRun(data.path).run("set-pref pref_coins int 500\n"), 0); }
    {
        SimRun sim(data.path);
        // No frame is asked for before the print, so the label can hold "500" only if the menu has
        // already started and filled it when the first command runs.
        ASSERT_EQ(sim.run("print text CoinsCount\n"), 0) << sim.err.str();
        EXPECT_EQ(sim.factsStartingWith("text"), (Facts{"text CoinsCount \"500\""}));
    }
    SimRun sim(data.path);
    // The dropdown must have its options by the first command too. Without option 80 the select
    // would be refused and the preference would print as missing.
    ASSERT_EQ(sim.run("select CountryDropdown 80\nprint pref pref_country\n"), 0) << sim.err.str();
    EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref pref_country 80"}));
}

// Each value makes the full trip: it is written by set-pref as a string, read back and printed in
// quotes. The same bytes are also tried in an object name, where the error text carries no quotes.
TEST(DriverCommands, PrintedLinesEscapeControlBytesAndBrokenUtf8) {
    struct Case {
        std::string value;
        const char* printed;
    };
    // Well-formed characters pass unchanged, while each byte that belongs to none is written as
    // its own \x escape. The bytes c2 85 are valid UTF-8 but encode a control character, so they
    // are escaped as well. A backslash in the input is doubled: a typed \x41 prints as \\x41 and
    // cannot be mistaken for an escaped byte.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\xbb", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\xbb\""},  // é € and a ghost stay
        {"bell\x07 esc\x1b[2J del\x7f", "\"bell\\x07 esc\\x1b[2J del\\x7f\""},
        {"tab\tcr\rend", "\"tab\\tcr\\rend\""},
        {"lone \xff, cut \xc3, overlong \xc0\xaf, surrogate \xed\xa0\x80",
         "\"lone \\xff, cut \\xc3, overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80\""},
        {"c1 \xc2\x85", "\"c1 \\xc2\\x85\""},
        {"quote \" and \\x41", "\"quote \\\" and \\\\x41\""},  // a written escape stays told apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        TempDir data;
        SimRun sim(data.path);
        // Asking for the text of an object that does not exist gives an error fact and leaves the
        // exit code at 0, so both prints can be checked in one run.
        ASSERT_EQ(sim.run("set-pref nick string " + c.value + "\nprint pref nick\nprint text Nick\x01\xfe\n"), 0)
            << sim.err.str();
        EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{std::string("pref nick ") + c.printed}));
        EXPECT_EQ(sim.factsStartingWith("error"), (Facts{"error no active object Nick\\x01\\xfe"}));
    }
    // A bad line's error names the word as it was, escaped the same way.
    TempDir data;
    SimRun sim(data.path);
    EXPECT_EQ(sim.run("wait \x1b[2J\n"), 1);
    EXPECT_NE(sim.err.str().find("bad number of seconds '\\x1b[2J'"), std::string::npos) << sim.err.str();
}

TEST(DriverCommands, GoodLinesOfEveryShapeAreAccepted) {
    TempDir data;
    SimRun sim(data.path);
    // This script holds the shapes next to those refused above: both ends of the joystick range,
    // zero counts, free text with spaces in it, and blanks before, between and after words. A name
    // that matches no field or dropdown, or an index of -1, is still a well-formed line and must
    // not stop the run.
    EXPECT_EQ(sim.run("wait 0\nwait 0.5\nframes 0\njoystick -1 1\njoystick 0 0\nkey escape\n"
                      "ad error no fill today\nad started\nset-pref pref_nickname string  spaced  out \n"
                      "type NoSuchField\nselect NoSuchDropdown -1\nbot off\n  print   scene  \n"),
              0)
        << sim.err.str();
    EXPECT_EQ(sim.err.str(), "");
    EXPECT_EQ(sim.factsStartingWith("scene"), (Facts{"scene 0", "scene 0"}));
}

TEST(DriverCommands, ACommandThatCanChangeNothingSaysWhy) {
    TempDir data;
    SimRun sim(data.path);
    // Each of these lines parses, so the run ends with 0 and the reason appears among the printed
    // facts instead of on the error stream.
    ASSERT_EQ(sim.run("select CountryDropdown 9999\nad finished\nad started\ngrisk-in 1\nprint pref pref_country\n"), 0)
        << sim.err.str();
    const Facts errors = sim.factsStartingWith("error");
    ASSERT_EQ(errors.size(), 2u);
    // Only the start is compared, because the text goes on with the highest index, which depends
    // on the length of the country list.
    EXPECT_EQ(errors[0].rfind("error CountryDropdown has no option 9999 (0 to ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "error no survival Grisk in this scene");
    // An ad report with no ad open is a plain "ad" fact and does not count among the two errors.
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(sim.factsStartingWith("ad "), (Facts{"ad finished: no ad is showing", "ad started: no ad is showing"}));
    // The refused index must not have been saved: the preference is still absent, not 9999.
    EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref pref_country missing"}));
}

// The command table's rows as help prints them: usage, then what it does.
std::vector<std::pair<std::string, std::string>> helpRows(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) != 0) continue;
        // The first double blank after the indent ends the usage, so a usage may contain single
        // blanks only and needs at least two before its description. For "  wait S    text" the
        // gap is at 8, which gives "wait S", and the padding is then skipped to reach "text".
        const size_t gap = line.find("  ", 2);
        if (gap == std::string::npos) continue;
        const size_t what = line.find_first_not_of(' ', gap);
        rows.emplace_back(line.substr(2, gap - 2), line.substr(what));
    }
    return rows;
}

// The README's driver table, with markdown's escaped bars undone.
std::vector<std::pair<std::string, std::string>> readmeRows() {
    // Three steps up from this source file lead to the root of the tree. If the file cannot be
    // opened, the result is an empty list, which then fails the comparison with the help rows.
    std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md");
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    bool inTable = false;
    // Erasing one character at the match drops the backslash and keeps the bar. Each pass removes
    // one backslash, so the loop ends.
    auto unescape = [](std::string s) {
        for (size_t p; (p = s.find("\\|")) != std::string::npos;) s.erase(p, 1);
        return s;
    };
    while (std::getline(in, line)) {
        // The header has to match to the letter, since nothing is collected before it. The first
        // empty line after it ends the table, which keeps later tables out; the separator row is
        // passed over because it does not open with a backquoted command.
        if (line == "| command | what it does |") inTable = true;
        if (!inTable || line.rfind("| `", 0) != 0) {
            if (inTable && line.empty()) break;
            continue;
        }
        // Position 3 is just past the opening bar, blank and backquote. In "| `wait S` | text |"
        // the closing mark is found at 9, so the usage is characters 3 to 8; the description
        // starts 4 further on, at 13, and loses the final blank and bar.
        const size_t close = line.find("` | ", 3);
        if (close == std::string::npos) continue;
        const std::string what = line.substr(close + 4);
        rows.emplace_back(unescape(line.substr(3, close - 3)), unescape(what.substr(0, what.size() - 2)));
    }
    return rows;
}

TEST(DriverCommands, HelpListsEveryCommandAsTheReadmeDoes) {
    TempDir data;
    std::vector<std::pair<std::string, std::string>> help;
    {
        SimRun sim(data.path);
        ASSERT_EQ(sim.run("help\n"), 0);
        help = helpRows(sim.out.str());
        ASSERT_FALSE(help.empty()) << sim.out.str();
    }
    // Whole lists are compared, so order, usage and description must all agree. Adding or
    // rewording a command means changing the README table in the same way.
    EXPECT_EQ(readmeRows(), help);

    std::set<std::string> verbs;
    for (const auto& [usage, what] : help) {
        std::istringstream words(usage);
        std::string first, second;
        words >> first >> second;
        // For print and open the second word chooses what is done, so both words together make the
        // key, as in "print text". For the others the first word is enough, and arguments such as
        // NAME are left out.
        verbs.insert(first == "print" || first == "open" ? first + " " + second : first);
    }
    // This list is a minimum, not the full table: it catches a command dropped from help and
    // README together, which the comparison above would miss.
    for (const char* verb : {"wait",
                             "frames",
                             "tap",
                             "down",
                             "up",
                             "drag",
                             "joystick",
                             "key",
                             "select",
                             "type",
                             "ad",
                             "set-pref",
                             "load",
                             "bot",
                             "walk-to",
                             "face",
                             "print text",
                             "print active",
                             "print pref",
                             "print visible",
                             "print position",
                             "print flag",
                             "print timescale",
                             "print scene",
                             "print objects",
                             "print frametimes",
                             "help"})
        EXPECT_EQ(verbs.count(verb), 1u) << verb;
    // Each listed command is one the driver knows.
    for (const std::string& verb : verbs) {
        SimRun probe(data.path);
        // The exit code is ignored, because four junk words are wrong for many commands and may
        // fail for other reasons. Only an error containing "unknown" shows that help lists
        // something the driver does not recognise.
        probe.run(verb + " x y z w\n");
        EXPECT_EQ(probe.err.str().find("unknown"), std::string::npos) << probe.err.str();
    }
}

TEST(DriverCommands, PrintPrefPrintsByTheStoredType) {
    TempDir data;
    SimRun sim(data.path);
    // The pairs differ in type alone: -2147483648 prints bare when stored as an int and in quotes
    // when stored as a string. The smallest int and 0 must print as values, not as missing. The
    // last two lines check that storing a string under an int's key replaces the type along with
    // the value.
    ASSERT_EQ(sim.run("set-pref low int -2147483648\nset-pref high int 2147483647\nset-pref zero int 0\n"
                      "set-pref digits string 42\nset-pref low_text string -2147483648\n"
                      "set-pref nick string Night \"Owl\"\n"
                      "print pref low\nprint pref high\nprint pref zero\nprint pref digits\nprint pref low_text\n"
                      "print pref nick\nprint pref never_set\n"
                      "set-pref zero string now text\nprint pref zero\n"),
              0)
        << sim.err.str();
    EXPECT_EQ(sim.factsStartingWith("pref"),
              (Facts{"pref low -2147483648", "pref high 2147483647", "pref zero 0", "pref digits \"42\"",
                     "pref low_text \"-2147483648\"", "pref nick \"Night \\\"Owl\\\"\"", "pref never_set missing",
                     "pref zero \"now text\""}));
}

TEST(DriverCommands, PrintPrefSaysSoOfAValueTheGameNeverWrites) {
    TempDir data;
    { SimRun(data.path).run("set-pref odd int 1\n"); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data.path / "prefs.db").c_str(), &db), SQLITE_OK);
    // An update that matches no row also returns SQLITE_OK, so this check does not prove that the
    // key was there. The final comparison does, since an absent key would print as missing.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE preferences SET value = 2.5 WHERE key = 'odd'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The connection is closed before the driver opens the same database, so no handle of the test
    // is left on the file while the game uses it.
    sqlite3_close(db);
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("print pref odd\n"), 0);
    EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref odd unreadable (neither an int nor a string)"}));
}

TEST(DriverCommands, PrintTellsAMissingObjectFromAnInactiveOne) {
    TempDir data;
    SimRun sim(data.path);
    // The main menu's loading overlay exists but is switched off.
    ASSERT_EQ(sim.run("frames 1\nprint active Loading\nprint active Lodaing\nprint active ShopButton\n"
                      "print text Loading\nprint position Loading\nprint visible Loading\n"
                      "print position Lodaing\n"),
              0)
        << sim.err.str();
    // Only "print active" tells the two cases apart. The other prints look among active objects,
    // so a switched-off Loading and a misspelt name get the same error.
    EXPECT_EQ(sim.facts(),
              (Facts{"scene 0", "active Loading false", "error no object Lodaing", "active ShopButton true",
                     "error no active object Loading", "error no active object Loading",
                     "error no active object Loading", "error no active object Lodaing"}));
}

// "frametimes N median A ms p99 B ms max C ms", as numbers.
struct Frametimes {
    // The -1 defaults cannot be taken for a real measurement: an idle interval reports 0 frames,
    // so a count of -1 means the line was not understood.
    long frames = -1;
    double median = -1, p99 = -1, max = -1;
};
Frametimes parseFrametimes(const std::string& fact) {
    Frametimes f;
    std::istringstream in(fact);
    std::string word, ms;
    in >> word >> f.frames >> word >> f.median >> ms >> word >> f.p99 >> ms >> word >> f.max >> ms;
    // Reading the last word up to the end of the text sets only the end-of-file state, so a
    // complete line still passes here. The label and unit are reused for each field, so what is
    // checked is the last pair, "max" and "ms".
    if (!in || word != "max" || ms != "ms") f.frames = -1;
    return f;
}

TEST(DriverCommands, PrintFrametimesCoversTheFramesSinceTheLastCall) {
    TempDir data;
    SimRun sim(data.path);
    // The load's own frames are counted by a first print, and go.
    ASSERT_EQ(sim.run("load 3\nprint frametimes\nframes 30\nprint frametimes\nprint frametimes\nwait 0.5\n"
                      "print frametimes\n"),
              0)
        << sim.err.str();
    const Facts facts = sim.factsStartingWith("frametimes");
    ASSERT_EQ(facts.size(), 4u) << sim.out.str();
    EXPECT_GT(parseFrametimes(facts[0]).frames, 0) << facts[0];
    const Frametimes first = parseFrametimes(facts[1]), none = parseFrametimes(facts[2]),
                     third = parseFrametimes(facts[3]);
    EXPECT_EQ(first.frames, 30) << facts[1];
    EXPECT_EQ(none.frames, 0) << facts[2];
    // With no frames there is no median to take, and the line must still have its usual form with
    // zeros.
    EXPECT_EQ(facts[2], "frametimes 0 median 0.000 ms p99 0.000 ms max 0.000 ms");
    EXPECT_EQ(third.frames, 30) << facts[3];
    // The durations differ from machine to machine, so the test asks only that they are positive
    // and in order.
    for (const Frametimes& f : {first, third}) {
        EXPECT_GT(f.median, 0);
        EXPECT_LE(f.median, f.p99);
        EXPECT_LE(f.p99, f.max);
    }
}

}  // namespace

namespace {

// The first-person commands in the test room: walking into a trigger and
// facing what is there is what a player does to get the crate's action button.
TEST(DriverCommands, WalkToAndFaceBringThePlayerToTheCrate) {
    TempDir data;
    SimRun sim(data.path);
    // The button is printed before and after, so the test shows that the walk and the turn made it
    // appear. The two frames at the end let the game react to where the player now stands and
    // looks.
    ASSERT_EQ(sim.run("load 90\nprint active ActionButton\nface HouseTrigger\nwalk-to Crate\nface Crate\nframes 2\n"
                      "print active ActionButton\nprint flag hasCrowbar\nprint flag safeScreamerPassed\n"),
              0)
        << sim.err.str();
    const Facts lines = sim.facts();
    // The walk and face facts go on with what the move took, which the test does not fix, so they
    // are matched by their beginning.
    auto has = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(has("face HouseTrigger centred after ")) << sim.out.str();
    EXPECT_TRUE(has("walk-to Crate reached after ")) << sim.out.str();
    EXPECT_TRUE(has("face Crate centred after ")) << sim.out.str();
    EXPECT_EQ(sim.factsStartingWith("active"), (Facts{"active ActionButton false", "active ActionButton true"}));
    // Being offered the action is not the same as using it: nothing taps the button, so the
    // crowbar flag stays false.
    EXPECT_EQ(sim.factsStartingWith("flag"), (Facts{"flag hasCrowbar false", "flag safeScreamerPassed false"}));
    EXPECT_EQ(sim.factsStartingWith("error"), Facts{});
}

TEST(DriverCommands, AWalkThatFailsSaysWhyAndTheScriptGoesOn) {
    TempDir data;
    SimRun sim(data.path);
    // The failures differ in kind: a name that is not in the scene, an object without a trigger
    // volume to walk into, a limit too short for the distance, and a missing name for face. None
    // of them is a bad line, so the run still ends with 0 and reaches the last print.
    ASSERT_EQ(sim.run("load 90\nwalk-to Nowhere\nwalk-to WallNorth\nwalk-to HouseTrigger 0.5\nface Nowhere\n"
                      "print scene\n"),
              0)
        << sim.err.str();
    const Facts errors = sim.factsStartingWith("error");
    ASSERT_EQ(errors.size(), 4u) << sim.out.str();
    EXPECT_EQ(errors[0], "error walk-to Nowhere: no such object");
    EXPECT_EQ(errors[1], "error walk-to WallNorth: it has no trigger volume");
    EXPECT_EQ(errors[2].rfind("error walk-to HouseTrigger: time limit of 0.5 s reached, ", 0), 0u) << errors[2];
    EXPECT_NE(errors[2].find(" m left"), std::string::npos) << errors[2];
    EXPECT_EQ(errors[3], "error face Nowhere: no such object");
    // The start of the game also gives a scene fact, so the last one is taken.
    EXPECT_EQ(sim.factsStartingWith("scene").back(), "scene 90");
}

TEST(DriverCommands, AWalkInAPausedGameEndsInsteadOfHanging) {
    TempDir data;
    SimRun sim(data.path);
    // The load is a run of its own so that the time scale can be changed between the two scripts.
    // The same driver keeps its scene, and the walk below starts in scene 90.
    ASSERT_EQ(sim.run("load 90\n"), 0) << sim.err.str();
    engine::Time::setTimeScale(0);  // as the pause panel leaves it
    // At time scale 0 game time stands still, so a limit counted in it would never run out and the
    // player would never arrive. The walk has to notice this itself, and its error must name the
    // time scale as the cause.
    ASSERT_EQ(sim.run("walk-to Crate 1\n"), 0) << sim.err.str();
    const Facts errors = sim.factsStartingWith("error walk-to Crate");
    ASSERT_EQ(errors.size(), 1u) << sim.out.str();
    EXPECT_NE(errors[0].find("time scale 0"), std::string::npos) << errors[0];
}

}  // namespace
