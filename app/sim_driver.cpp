/*
 * Plays the game from a script of one command per line, on a clock moved by hand, and prints what
 * happens as time-stamped facts. run() strips comments and passes each line to command(), which
 * has runCommand() find the verb in a static table, check every argument against its Param and
 * call the handler. Handlers act on the engine, event system and services owned by GameHost, and
 * runFrames() is where game time moves on. A handler that returns false with an error text ends
 * the script; one that prints an "error ..." fact and returns true lets it go on.
 */
#include "app/sim_driver.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "base/utf8.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/host/driver_bot.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/time.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/fpkit/mirrored_layout.hpp"
#include "game/settings/settings_screen.hpp"
#include "game/shell/settings_prefs.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "platform/house_ad_network.hpp"
#include "platform/preferences.hpp"
#include "platform/scripted_ad_network.hpp"

namespace app {

namespace {

// What a command's argument must be; the line is checked against these before
// the handler runs, so a handler never sees a malformed argument.
enum class Kind {
    Name,          // an object's name or path, or any one word
    Choice,        // one of the words in the parameter's name, "a|b|c"
    Seconds,       // a number in [0, kMaxSeconds]
    Count,         // a whole number in [0, kMaxFrames]
    Integer,       // a whole number that fits an int
    Axis,          // a number in [-1, 1]
    Pixels,        // a number in [-kMaxPixels, kMaxPixels]
    KeyName,       // a key the input knows ("q", "escape", ...)
    // Both rest kinds swallow the line, so such a parameter has to be the last of its command: one
    // after it would find no words left.
    Rest,          // the rest of the line, at least one word
    OptionalRest,  // the rest of the line, possibly empty
};

// The name serves twice: it is what the usage line shows, and for a Choice it is also the list the
// word is checked against. Changing its spelling there changes what scripts may write.
struct Param {
    Kind kind;
    const char* name;
    // What the error line calls a bad value; empty: the kind's own word.
    const char* noun = "";
    // May be left out at the end of the line; its value then has given = false.
    bool optional = false;
};

// Splits at any run of whitespace, so the \r of a CRLF line end never becomes part of a word.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The line after its first `wordCount` words, trimmed.
std::string restAfter(const std::string& line, size_t wordCount) {
    size_t pos = 0;
    // Each round skips the blanks before a word and then the word itself. For "type Field a  b"
    // with a count of 2, pos ends just after "Field" and the result is "a  b", with both inner
    // spaces kept.
    for (size_t i = 0; i < wordCount; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return "";
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return "";
    }
    const size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string::npos) return "";
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(start, end - start + 1);
}

// Longer runs are typos: a day of game time is millions of frames already.
constexpr double kMaxSeconds = 86400;
// 86400 * 60 = 5,184,000 frames.
constexpr int64_t kMaxFrames = static_cast<int64_t>(kMaxSeconds * 60);
// Past this a drag leaves any screen, and the float it becomes stays finite.
constexpr double kMaxPixels = 100000;

// Plain decimal only: no hex ("0x10"), no exponent ("1e3"), no leading blanks
// or '+', nothing left over.
bool parseDouble(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
    // from_chars accepts "inf" and "nan" even in fixed format, so the finite test is what refuses
    // them.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// The type of `out` sets the range: 2147483648 fails for an int32_t and passes for an int64_t.
// "12x" returns false but has already stored 12, so `out` counts only when the result is true.
template <typename Int>
bool parseInt(const std::string& s, Int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The length of the well-formed UTF-8 sequence at s[i] when it is a printable
// character (not one of the C1 controls), or 0.
size_t printableUtf8Length(std::string_view s, size_t i) {
    const base::Utf8Char c = base::decodeUtf8(s, i);
    return c.length > 1 && c.codePoint >= 0xa0 ? c.length : 0;
}

// What a script or the game hands the driver may hold any bytes; a printed
// line holds only printable text, so one line is one fact and a terminal or a
// reader of the log sees what was there: control bytes and bytes that are not
// UTF-8 become \t, \r, \n or \xNN.
std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7f) {
            out += s[i++];
            continue;
        }
        // A well-formed character is copied whole and i skips all its bytes, so its continuation
        // bytes are never looked at alone and escaped.
        if (const size_t n = b >= 0x80 ? printableUtf8Length(s, i) : 0) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        if (b == '\t') {
            out += "\\t";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else {
            char hex[8];
            // b is an unsigned char, so this is at most two hex digits: the escape byte 0x1b
            // becomes \x1b. With a plain char a byte from 0x80 up could be sign-extended to more.
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        }
        ++i;
    }
    return out;
}

// The word must equal one whole piece between the bars: for "int|string", "int" passes and "in"
// does not. Pieces hold no bar, so "int|string" itself is refused too.
bool isChoice(const std::string& choices, const std::string& word) {
    std::istringstream in(choices);
    std::string c;
    while (std::getline(in, c, '|'))
        if (c == word) return true;
    return false;
}

// "bad <noun> '<word>', expected <what the kind takes>"
std::string badValue(const Param& p, const std::string& word) {
    struct Words {
        const char* noun;
        std::string expected;
    };
    // The parameter's own noun, when it has one, replaces the kind's. "load x" gives "bad build
    // index 'x', expected a whole number from 0 to 5184000", where the bare kind would say "bad
    // count".
    const Words w = [&]() -> Words {
        switch (p.kind) {
            case Kind::Choice:
                return {"choice", "one of " + std::string(p.name)};
            case Kind::Seconds:
                return {"number of seconds", "a number from 0 to " + std::to_string(static_cast<int64_t>(kMaxSeconds))};
            case Kind::Count:
                return {"count", "a whole number from 0 to " + std::to_string(kMaxFrames)};
            case Kind::Integer:
                return {"whole number", "a whole number"};
            case Kind::Axis:
                return {"axis", "a number in [-1, 1]"};
            case Kind::Pixels:
                return {"number of pixels", "a number in [-" + std::to_string(static_cast<int64_t>(kMaxPixels)) + ", " +
                                                std::to_string(static_cast<int64_t>(kMaxPixels)) + "]"};
            case Kind::KeyName:
                return {"key", "q, r, w, a, s, d, e, f, p, tab, up, down, left, right, escape, space or return"};
            case Kind::Name:
            // runCommand has no check that can fail for these kinds; the wording after the switch
            // only gives the lambda a result for them.
            case Kind::Rest:
            case Kind::OptionalRest:
                break;
        }
        return {"word", "any word"};
    }();
    return std::string("bad ") + (*p.noun ? p.noun : w.noun) + " '" + word + "', expected " + w.expected;
}

// Quotes and backslashes escaped; print() escapes what is not printable.
std::string quoteText(const std::string& s) {
    // Doubling the backslash keeps two texts apart on the printed line: a real tab comes out as
    // \t, a backslash followed by t as \\t.
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Three fixed decimals, so 1.5 prints as 1.500 and a small negative such as -0.0001 as -0.000. A
// script's reader comparing text has to expect the sign.
std::string formatFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return buf;
}

}  // namespace

// One argument as its parameter's kind reads it.
struct ArgValue {
    bool given = true;
    // The word as the script wrote it, kept for every kind so that messages can quote it. Beside
    // it, number is filled for Seconds, Axis and Pixels, integer for Count and Integer, and key
    // for KeyName.
    std::string text;
    double number = 0;
    int64_t integer = 0;
    engine::Key key = engine::Key::Q;
};

// Holds one value per parameter, also for one left out, so a handler indexes by the parameter's
// position in the table. The index is not checked.
struct SimDriver::Args {
    std::vector<ArgValue> values;
    const ArgValue& operator[](size_t i) const { return values[i]; }
};

// A row of the command table. The handler is a pointer to a member function, called on the driver
// that reads the script, so the rows themselves hold no state and can be shared.
struct SimDriver::Command {
    // One word, or two for the facts of `print`.
    std::string verb;
    std::vector<Param> params;
    std::string what;
    bool (SimDriver::*handler)(const Args&, std::string&);

    // Square brackets mark what may be left out, as in "type NAME [TEXT]". Error messages and the
    // help both use this text.
    std::string usage() const {
        std::string u = verb;
        for (const Param& p : params)
            u += p.kind == Kind::OptionalRest || p.optional ? std::string(" [") + p.name + "]" : std::string(" ") + p.name;
        return u;
    }
};

// Built on the first call and never changed after, so pointers to its rows stay valid. The order
// of a row's parameters is the order in which its handler reads a[0], a[1] and so on; the compiler
// does not check that the two agree.
const std::vector<SimDriver::Command>& SimDriver::commands() {
    using K = Kind;
    static const std::vector<Command> table = {
        {"wait", {{K::Seconds, "S"}}, "run S seconds of simulated time", &SimDriver::wait},
        {"frames", {{K::Count, "N", "frame count"}}, "run N frames", &SimDriver::frames},
        {"tap",
         {{K::Name, "NAME"}},
         "press and release the pointer on the centre of the active UI element NAME (a name, or a path a/b/c)",
         &SimDriver::tap},
        {"down", {{K::Name, "NAME"}}, "press the pointer on NAME", &SimDriver::down},
        {"up", {{K::Name, "NAME"}}, "release the pointer on NAME", &SimDriver::up},
        {"drag",
         {{K::Name, "NAME"}, {K::Pixels, "DX"}, {K::Pixels, "DY"}},
         "press on NAME, move DX DY pixels over ten frames, release",
         &SimDriver::drag},
        {"joystick", {{K::Axis, "H"}, {K::Axis, "V"}}, "hold the move joystick at those axes", &SimDriver::joystick},
        {"key", {{K::KeyName, "K"}}, "press and release a key as the window does (escape is back; e, f, tab, r, p press their controls)", &SimDriver::key},
        {"select", {{K::Name, "NAME"}, {K::Integer, "INDEX", "index"}}, "choose a dropdown option", &SimDriver::select},
        {"type",
         {{K::Name, "NAME"}, {K::OptionalRest, "TEXT"}},
         "type into an input field and end the edit",
         &SimDriver::type},
        {"ad",
         {{K::Choice, "started|finished|error", "report"}, {K::OptionalRest, "TEXT"}},
         "the scripted ad network reports that now",
         &SimDriver::ad},
        {"set-pref",
         {{K::Name, "KEY"}, {K::Choice, "int|string", "type"}, {K::Rest, "VALUE"}},
         "write a stored preference",
         &SimDriver::setPref},
        {"open settings", {}, "open the settings screen of the scene (the menu's, or a pause panel's)",
         &SimDriver::openSettings},
        {"set",
         {{K::Name, "NAME"}, {K::Name, "VALUE"}},
         "change a setting as the settings screen does (look_sensitivity 1.5, vibration off, ...)",
         &SimDriver::setSetting},
        {"load", {{K::Count, "N", "build index"}}, "load scene N", &SimDriver::load},
        {"walk-to",
         {{K::Name, "NAME"}, {K::Seconds, "SECONDS", "", true}},
         "walk the player into the trigger volume of NAME along the navmesh (at most SECONDS of game time, default 60)",
         &SimDriver::walkTo},
        {"face", {{K::Name, "NAME"}}, "turn the view by look drags until NAME is in its middle", &SimDriver::face},
        {"grisk-in", {{K::Seconds, "S"}}, "end the survival Grisk's pause: it appears S seconds of real time from now",
         &SimDriver::griskIn},
        {"bot", {{K::Name, "NAME|off"}},
         "hand the controls to a bot (shooter, story, survival, survival-still), or take them back", &SimDriver::bot},
        {"print text", {{K::Name, "NAME"}}, "the text of a label or input field", &SimDriver::printText},
        {"print active", {{K::Name, "NAME"}}, "whether an object is active in the hierarchy", &SimDriver::printActive},
        {"print rect",
         {{K::Name, "NAME"}},
         "where a UI element is on the screen: rect NAME X Y W H, pixels from the top left",
         &SimDriver::printRect},
        {"print pref",
         {{K::Name, "KEY"}},
         "a stored preference, by its stored type, or missing",
         &SimDriver::printPref},
        {"print visible", {{K::Name, "NAME"}}, "whether a camera sees an object's renderer", &SimDriver::printVisible},
        {"print position", {{K::Name, "NAME"}}, "an object's world position", &SimDriver::printPosition},
        {"print flag",
         {{K::Name, "NAME"}},
         "a flag of the story player (griskDestroyed, safeScreamerPassed, hasCrowbar, hasSafeKey, hasReceipt)",
         &SimDriver::printFlag},
        {"print timescale", {}, "the time scale", &SimDriver::printTimescale},
        {"print scene", {}, "the build index of the scene", &SimDriver::printScene},
        {"print gains", {}, "the mixer's music and effects gains", &SimDriver::printGains},
        {"print objects", {}, "the path of every active object", &SimDriver::printObjects},
        {"print frametimes",
         {},
         "frames run and the median, p99 and max CPU time of a frame since the last print frametimes",
         &SimDriver::printFrametimes},
        {"help", {}, "list the commands", &SimDriver::help},
    };
    return table;
}

void SimDriver::writeHelp(std::ostream& out) {
    // Two passes: the widest usage has to be known before the first line can be padded to it.
    size_t width = 0;
    for (const Command& c : commands()) width = std::max(width, c.usage().size());
    for (const Command& c : commands())
        out << "  " << std::left << std::setw(static_cast<int>(width) + 2) << c.usage() << c.what << '\n';
}

SimDriver::SimDriver(const SimOptions& options, std::ostream& out) : out_(out) {
    auto clock = std::make_unique<engine::ManualClock>();
    // The plain pointer is taken before ownership moves into the host's engine. The driver needs
    // it to advance time and to stamp each printed line.
    clock_ = clock.get();
    GameHostOptions o;
    o.game = options.game;
    o.dataDir = options.dataDir;
    o.clock = std::move(clock);
    o.random = std::make_unique<engine::SeededRandomSource>(options.seed);
    o.houseAds = options.houseAds;
    o.cloudUrl = options.cloudUrl;
    // These callbacks go through print(), which reads clock_ and out_; both are set by now, so an
    // event logged while the host is still being built can already be printed.
    o.onEvent = [this](const std::string& name) { print("event " + name); };
    o.onVibrate = [this](const std::vector<int64_t>& pattern, int) {
        std::string p;
        // A pattern of 0, 50, 100 prints as "vibrate 0,50,100". The repeat index is not shown.
        for (int64_t v : pattern) p += (p.empty() ? "" : ",") + std::to_string(v);
        print("vibrate " + p);
    };
    o.onAdShow = [this] { print("ad show"); };
    host_ = std::make_unique<GameHost>(std::move(o));
    engine_ = &host_->engine();
    events_ = &host_->events();
    // The hook and the screen size are set before scene 0 is loaded, so the first load is covered
    // by the hook and meets the requested screen.
    engine_->onSceneLoaded = [this](int index) { print("scene " + std::to_string(index)); };
    engine_->screen().setSize(options.screenWidth, options.screenHeight);
    engine_->loadSceneNow(0);
    // The menu's first frame, as every load gets: the first command sees it started.
    runFrames(1);
}

SimDriver::~SimDriver() {
    // The bot goes first, while the engine it has been driving still exists; the host, which owns
    // that engine, goes after it.
    bot_.reset();
    host_.reset();
}

// The stamp is the manual clock's time, not the computer's, so it moves only with runFrames() and
// facts from the same frame share it. Flushing after each line lets a reader on a pipe follow
// along.
void SimDriver::print(const std::string& fact) {
    char t[32];
    std::snprintf(t, sizeof t, "t=%.2f ", clock_->realtimeSeconds());
    out_ << t << printable(fact) << '\n';
    out_.flush();
}

// The order within a step matters: the bot works the controls first, then the clock moves, then
// the frame sees both. A count of 0 runs nothing.
void SimDriver::runFrames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        if (bot_) bot_->beforeFrame(*engine_, *events_);
        clock_->advance(kFrameSeconds);
        // Real time from the steady clock, unlike the simulated clock_. Only engine_->frame() lies
        // between the two readings, so the bot's own work is not counted.
        const auto began = std::chrono::steady_clock::now();
        engine_->frame();
        frameTimes_.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
}

// Prints the error itself, so a caller only has to skip its work on null. Handlers then still
// return true: a missing object is a fact in the output and does not end the script.
engine::GameObject* SimDriver::findActive(const std::string& name) {
    engine::GameObject* o = engine_->scene().find(name);
    if (!o) print("error no active object " + name);
    return o;
}

// Null for a name the game does not list; otherwise the game's factory is called anew, so no state
// carries over from the bot before.
std::unique_ptr<engine::DriverBot> SimDriver::makeBot(const std::string& name) {
    const auto& bots = host_->game().bots;
    auto it = bots.find(name);
    return it == bots.end() ? nullptr : it->second();
}

// Returns 0 at the end of the script and 1 at the first command that fails, with the lines after
// it left unread.
int SimDriver::run(std::istream& script, std::ostream& err) {
    std::string line;
    int lineNo = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the number in an error matches the script as an
        // editor shows it.
        ++lineNo;
        // The cut is made before the line is split into words, so no argument can hold a '#', not
        // even the free text of "type".
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string error;
        if (!command(line, error)) {
            err << "grisk-sim: line " << lineNo << ": " << printable(error) << '\n';
            return 1;
        }
    }
    return 0;
}

// The extra frame is run whether or not the command succeeded, and the command's own result is
// returned after it.
bool SimDriver::command(const std::string& line, std::string& error) {
    const bool ok = runCommand(line, error);
    // A load the command led to takes effect in the next frame, which is also
    // the new scene's first: run it, so what follows sees the scene started.
    if (engine_->loadPending()) runFrames(1);
    return ok;
}

bool SimDriver::runCommand(const std::string& line, std::string& error) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) return true;

    // The longest verb that starts the line: "print text" before "print".
    const Command* command = nullptr;
    size_t verbWords = 0;
    for (const Command& c : commands()) {
        const std::vector<std::string> v = words(c.verb);
        // Skips a verb that is no longer than the best so far, has more words than the line, or
        // differs from its start. The length test must come before std::equal, which reads as many
        // words of w as v has. For "print text Title" the match has two words, so arguments start
        // at w[2].
        if (v.size() <= verbWords || v.size() > w.size() || !std::equal(v.begin(), v.end(), w.begin())) continue;
        command = &c;
        verbWords = v.size();
    }
    if (!command) {
        // No verb fits, so the message helps with a half-known one. "print foo" collects all verbs
        // starting with "print " and names foo an unknown fact; "open" alone gives "usage: open
        // settings"; a first word that starts no verb is an unknown command.
        std::string group;
        for (const Command& c : commands())
            if (c.verb.rfind(w[0] + " ", 0) == 0) group += (group.empty() ? "" : "|") + c.verb.substr(w[0].size() + 1);
        if (group.empty()) return error = "unknown command '" + w[0] + "' (help lists the commands)", false;
        // A group of one ("open settings") has a usage of its own; a larger one
        // ("print text|active|...") names what may follow.
        std::string usage;
        size_t members = 0;
        // usage ends up as that of the last match, which is right for a group of one and replaced
        // below for a larger one.
        for (const Command& c : commands())
            if (c.verb.rfind(w[0] + " ", 0) == 0) usage = c.usage(), ++members;
        if (members > 1) usage = w[0] + " " + group + " ...";
        if (w.size() == 1) return error = "usage: " + usage, false;
        const char* noun = w[0] == "print" ? "fact" : "word";
        return error = w[0] + ": unknown " + noun + " '" + w[1] + "' (usage: " + usage + ")", false;
    }

    // Always returns false, so a failed check can set the error and leave the function in one
    // statement.
    const auto bad = [&](const std::string& problem) {
        error = command->verb + ": " + problem + " (usage: " + command->usage() + ")";
        return false;
    };
    Args args;
    // The index in w of the first word not yet used; it equals the number of words read, which is
    // what restAfter takes.
    size_t next = verbWords;
    for (const Param& p : command->params) {
        ArgValue v;
        if (p.kind == Kind::Rest || p.kind == Kind::OptionalRest) {
            if (p.kind == Kind::Rest && next >= w.size()) return bad(std::string("missing ") + p.name);
            // Cut from the line itself, not joined from the words, so spacing inside the text
            // survives. Setting next to the end keeps the final check from calling those words too
            // many.
            v.text = restAfter(line, next);
            next = w.size();
            args.values.push_back(std::move(v));
            continue;
        }
        if (next >= w.size() && p.optional) {
            // A placeholder is still pushed, so the values keep their positions. The handler has
            // to look at given before it uses the number, which is 0 here.
            v.given = false;
            args.values.push_back(std::move(v));
            continue;
        }
        if (next >= w.size()) return bad(std::string("missing ") + p.name);
        v.text = w[next++];
        bool ok = true;
        switch (p.kind) {
            case Kind::Name:
                break;
            case Kind::Choice:
                ok = isChoice(p.name, v.text);
                break;
            case Kind::Seconds:
                ok = parseDouble(v.text, v.number) && v.number >= 0 && v.number <= kMaxSeconds;
                break;
            case Kind::Count:
                ok = parseInt(v.text, v.integer) && v.integer >= 0 && v.integer <= kMaxFrames;
                break;
            case Kind::Integer: {
                // Parsed as an int to get that type's range, then widened, so a handler may cast
                // it back without loss.
                int n = 0;
                ok = parseInt(v.text, n);
                v.integer = n;
                break;
            }
            case Kind::Axis:
                ok = parseDouble(v.text, v.number) && std::abs(v.number) <= 1;
                break;
            case Kind::Pixels:
                ok = parseDouble(v.text, v.number) && std::abs(v.number) <= kMaxPixels;
                break;
            case Kind::KeyName:
                // The accepted key names are spelled out again by hand in badValue(); a key added
                // to the input has to be added there too for the message to name it.
                ok = engine::parseKey(v.text, v.key);
                break;
            case Kind::Rest:
            case Kind::OptionalRest:
                break;
        }
        if (!ok) return bad(badValue(p, v.text));
        args.values.push_back(std::move(v));
    }
    // "wait 1 2" ends here with "too many arguments, from '2'", before anything has run.
    if (next < w.size()) return bad("too many arguments, from '" + w[next] + "'");
    return (this->*command->handler)(args, error);
}

bool SimDriver::wait(const Args& a, std::string&) {
    // Rounded to the nearest whole frame, since the quotient can fall just below a whole number
    // and cutting it off would lose a frame. Less than half a frame runs none.
    runFrames(std::llround(a[0].number / kFrameSeconds));
    return true;
}

bool SimDriver::frames(const Args& a, std::string&) {
    runFrames(a[0].integer);
    return true;
}

namespace {
// The pointer commands share one id, so a "down" and a later "up" are the press and release of the
// same pointer.
constexpr int kPointer = 0;
}  // namespace

// Nothing comes back when the object is missing, inactive or has no RectTransform; the error is
// already printed then. The centre is worked out at each call, so it follows an element that has
// moved since the last command.
std::optional<engine::Vec2> SimDriver::uiCentre(const std::string& name) {
    engine::GameObject* o = findActive(name);
    if (!o) return std::nullopt;
    auto* rect = o->getComponent<engine::RectTransform>();
    if (!rect) {
        print("error no ui element " + name);
        return std::nullopt;
    }
    return rect->screenRect().center();
}

bool SimDriver::tap(const Args& a, std::string&) {
    if (auto at = uiCentre(a[0].text)) {
        // Press and release get a frame each, so the game sees the pointer held in between. The
        // release uses the position of the press, even if the element moved or went away during
        // that frame.
        events_->pointerDown(kPointer, *at);
        runFrames(1);
        events_->pointerUp(kPointer, *at);
        runFrames(1);
    }
    return true;
}

bool SimDriver::down(const Args& a, std::string&) {
    if (auto at = uiCentre(a[0].text)) {
        // The pointer stays down after this command until a later one releases it, which lets a
        // script hold a button over a "wait".
        events_->pointerDown(kPointer, *at);
        runFrames(1);
    }
    return true;
}

bool SimDriver::up(const Args& a, std::string&) {
    if (auto at = uiCentre(a[0].text)) {
        // Released at the centre of the element named here, which need not be the one that was
        // pressed.
        events_->pointerUp(kPointer, *at);
        runFrames(1);
    }
    return true;
}

bool SimDriver::drag(const Args& a, std::string&) {
    const auto at = uiCentre(a[0].text);
    if (!at) return true;
    // A drag of ten frames, so a look area sees a steady movement.
    constexpr int kSteps = 10;
    const engine::Vec2 delta(static_cast<float>(a[1].number), static_cast<float>(a[2].number));
    events_->pointerDown(kPointer, *at);
    runFrames(1);
    for (int i = 1; i <= kSteps; ++i) {
        // Each position is worked out from the start, not added to the last, so rounding does not
        // build up. With DX 50 the pointer goes to 5, 10 and so on up to 50. With the press and
        // the release the drag takes twelve frames.
        events_->pointerMove(kPointer, *at + delta * (static_cast<float>(i) / kSteps));
        runFrames(1);
    }
    events_->pointerUp(kPointer, *at + delta);
    runFrames(1);
    return true;
}

bool SimDriver::joystick(const Args& a, std::string&) {
    // Runs no frame, so the axes have their effect in the frames of the commands that follow.
    engine_->input().setHeldAxes(static_cast<float>(a[0].number), static_cast<float>(a[1].number));
    return true;
}

bool SimDriver::key(const Args& a, std::string&) {
    engine_->input().queueKeyTap(a[0].key);
    runFrames(1);
    return true;
}

bool SimDriver::select(const Args& a, std::string&) {
    if (auto* o = findActive(a[0].text)) {
        if (auto* d = o->getComponent<engine::Dropdown>()) {
            const int64_t count = static_cast<int64_t>(d->options().size());
            // An index outside the options is printed as an error and never reaches the dropdown.
            // The message quotes the word as written.
            if (a[1].integer < 0 || a[1].integer >= count)
                print("error " + a[0].text + " has no option " + a[1].text + " (0 to " + std::to_string(count - 1) + ")");
            else
                d->select(static_cast<int>(a[1].integer));
        } else
            print("error no dropdown " + a[0].text);
    }
    // Run also after an error, so the command takes one frame of game time in either case.
    runFrames(1);
    return true;
}

bool SimDriver::type(const Args& a, std::string&) {
    if (auto* o = findActive(a[0].text)) {
        if (auto* f = o->getComponent<engine::InputField>()) {
            // The three calls follow an edit by a player from start to end, so the order matters.
            // With TEXT left out the text passed on is empty.
            f->activateInput();
            f->setTextAsTyped(a[1].text);
            f->endEdit();
        } else {
            print("error no input field " + a[0].text);
        }
    }
    runFrames(1);
    return true;
}

bool SimDriver::ad(const Args& a, std::string&) {
    const std::string placement = platform::PlacementAdNetwork::kDefaultPlacement;
    // TEXT is used only by "error"; with the other two reports it is accepted and has no effect.
    // The report is made at once, without running a frame.
    const std::string& report = a[0].text;
    // The report still goes to the game (a stray callback is what a real network
    // can send), but a script that sends one with no ad shown hears of it.
    if (report != "error" && !host_->scriptedAds().showing()) print("ad " + report + ": no ad is showing");
    if (report == "started")
        host_->scriptedAds().reportStarted(placement);
    else if (report == "finished")
        host_->scriptedAds().reportFinished(placement, platform::ShowResult::Finished);
    else
        host_->scriptedAds().reportError(a[1].text);
    return true;
}

bool SimDriver::setPref(const Args& a, std::string& error) {
    const std::string& key = a[0].text;
    const std::string& value = a[2].text;
    if (a[1].text == "string") {
        host_->preferences().setString(key, value);
        return true;
    }
    // The value is parsed in full before anything is written, so a bad one leaves the stored
    // preference as it was.
    int32_t v = 0;
    if (!parseInt(value, v))
        return error = "set-pref: '" + value + "' is not a whole number from -2147483648 to 2147483647 (usage: set-pref KEY int|string VALUE)",
               false;
    host_->preferences().setInt(key, v);
    return true;
}

bool SimDriver::load(const Args& a, std::string& error) {
    // The size test stands before the cast, so the scene lookup never gets a number cut down to an
    // int. The error then lists the indices the engine does have.
    if (a[0].integer > INT_MAX || !engine_->hasScene(static_cast<int>(a[0].integer))) {
        std::string indices;
        for (int index : engine_->sceneIndices()) indices += (indices.empty() ? "" : ", ") + std::to_string(index);
        return error = "load: no scene with build index '" + a[0].text + "' (usage: load N; N is one of " + indices + ")",
               false;
    }
    // Asked for from within a frame of the scene playing now, as the game
    // asks; the frame after it is the new scene's first.
    runFrames(1);
    // The load is only asked for here; command() finds it pending and runs the next frame. A
    // "load" therefore takes two frames, one in the old scene and one in the new.
    engine_->loadScene(static_cast<int>(a[0].integer));
    return true;
}

bool SimDriver::bot(const Args& a, std::string& error) {
    // The old bot lets go of its controls before it is destroyed; otherwise what it held would
    // stay held with no one left to release it. This comes before the name is looked up, so an
    // unknown name also leaves no bot in charge.
    if (bot_) bot_->release(*engine_, *events_);
    bot_.reset();
    if (a[0].text == "off") return true;
    bot_ = makeBot(a[0].text);
    if (!bot_) {
        std::string names;
        for (const auto& [name, make] : host_->game().bots) names += (names.empty() ? "" : ", ") + name;
        return error = "bot: no bot named '" + a[0].text + "' (usage: bot NAME|off; NAME is one of " + names + ")", false;
    }
    // Set before the bot's first frame, so whatever it says is printed with the time and the
    // prefix "bot".
    bot_->say = [this](const std::string& line) { print("bot " + line); };
    return true;
}

namespace {
// Game time a walk may take when the script names none.
constexpr double kDefaultWalkSeconds = 60;
// Frames a pilot may run past its own game-time limit: with the game paused
// that time never passes, and the script must still go on.
constexpr int64_t kPilotSlackFrames = 120;
// Sets how many frames drive() gives "face"; unlike a walk, the pilot itself is not told this
// limit.
constexpr double kFaceSeconds = 10;
}  // namespace

// Steps a pilot once before each frame until it is done or has failed. Both outcomes are printed
// and both return true, so a walk that fails does not end the script; a reader has to look for the
// "error" line.
bool SimDriver::drive(engine::DriverPilot& pilot, double seconds, const std::string& what, const std::string& success) {
    const double began = engine::Time::time();
    // The limit counts frames, not game time, so the loop ends even when game time stands still.
    // The slack lets a pilot reach its own limit first and give its own reason.
    const int64_t most = std::llround(seconds / kFrameSeconds) + kPilotSlackFrames;
    for (int64_t i = 0; i <= most; ++i) {
        const engine::DriverPilot::Result r = pilot.step(*engine_, *events_);
        if (r.state == engine::DriverPilot::State::Done) {
            char took[32];
            // Measured in game time, so frames spent paused do not add to it.
            std::snprintf(took, sizeof took, "%.2f", engine::Time::time() - began);
            print(what + " " + success + " after " + took + " s");
            return true;
        }
        if (r.state == engine::DriverPilot::State::Failed) {
            print("error " + r.reason);
            return true;
        }
        runFrames(1);
    }
    // Here the pilot was still at work when the frames ran out, so it is told to let go of the
    // controls it may hold before it is destroyed.
    pilot.release(*engine_, *events_);
    print("error " + what + ": the game time did not run (time scale " + formatFloat(static_cast<float>(engine::Time::timeScale())) + ")");
    return true;
}

bool SimDriver::walkTo(const Args& a, std::string& error) {
    if (!host_->game().pilot) return error = "walk-to: this game has no pilot", false;
    // The same limit goes to the pilot, as its own, and to drive(), which turns it into a number
    // of frames.
    const double seconds = a[1].given ? a[1].number : kDefaultWalkSeconds;
    auto pilot = host_->game().pilot();
    pilot->walkTo(a[0].text, seconds);
    return drive(*pilot, seconds, "walk-to " + a[0].text, "reached");
}

bool SimDriver::face(const Args& a, std::string& error) {
    if (!host_->game().pilot) return error = "face: this game has no pilot", false;
    auto pilot = host_->game().pilot();
    pilot->face(a[0].text);
    return drive(*pilot, kFaceSeconds, "face " + a[0].text, "centred");
}

bool SimDriver::printFlag(const Args& a, std::string& error) {
    // A game may come without flags. That and a name the game refuses both end the script, the
    // second with the game's own reason.
    if (!host_->game().flag) return error = "print flag: this game has no flags", false;
    bool value = false;
    std::string why;
    if (!host_->game().flag(a[0].text, value, why)) return error = "print flag: " + why, false;
    print("flag " + a[0].text + (value ? " true" : " false"));
    return true;
}

bool SimDriver::help(const Args&, std::string&) {
    // Written straight to the output, without print(), so these lines carry no time stamp and need
    // a flush of their own.
    writeHelp(out_);
    out_.flush();
    return true;
}

bool SimDriver::printText(const Args& a, std::string&) {
    const std::string& name = a[0].text;
    if (auto* o = findActive(name)) {
        // A label is tried before an input field, so an object with both prints the label's text.
        if (auto* t = o->getComponent<engine::Text>())
            print("text " + name + " " + quoteText(t->text));
        else if (auto* f = o->getComponent<engine::InputField>())
            print("text " + name + " " + quoteText(f->text()));
        else
            print("error no text " + name);
    }
    return true;
}

bool SimDriver::printRect(const Args& a, std::string&) {
    const std::string& name = a[0].text;
    engine::GameObject* o = findActive(name);
    if (!o) return true;
    auto* rt = o->getComponent<engine::RectTransform>();
    if (!rt) {
        print("error no UI element " + name);
        return true;
    }
    const engine::Rect r = rt->screenRect();
    // Position and size are rounded each on their own, so x plus width can be a pixel off the
    // rounded right edge.
    auto px = [](float v) { return std::to_string(static_cast<long>(std::lround(v))); };
    print("rect " + name + " " + px(r.x) + " " + px(r.y) + " " + px(r.width) + " " + px(r.height));
    return true;
}

bool SimDriver::printActive(const Args& a, std::string&) {
    const std::string& name = a[0].text;
    // The second argument lets the search find inactive objects too. With findActive() an object
    // that is switched off would be an error, not the answer "false".
    engine::GameObject* o = engine_->scene().find(name, true);
    if (!o)
        print("error no object " + name);
    else
        print("active " + name + (o->activeInHierarchy() ? " true" : " false"));
    return true;
}

bool SimDriver::printPref(const Args& a, std::string&) {
    const std::string& key = a[0].text;
    platform::Preferences& prefs = host_->preferences();
    // The stored type is asked first, so a missing key prints as missing and cannot be mistaken
    // for a stored 0 or empty string, the fallbacks passed below.
    switch (prefs.storedType(key)) {
        case platform::PreferenceType::None:
            print("pref " + key + " missing");
            break;
        case platform::PreferenceType::Int:
            print("pref " + key + " " + std::to_string(prefs.getInt(key, 0)));
            break;
        case platform::PreferenceType::String:
            print("pref " + key + " " + quoteText(prefs.getString(key, "")));
            break;
        case platform::PreferenceType::Other:
            print("pref " + key + " unreadable (neither an int nor a string)");
            break;
    }
    return true;
}

bool SimDriver::printVisible(const Args& a, std::string&) {
    const std::string& name = a[0].text;
    if (auto* o = findActive(name)) {
        if (const auto* r = o->getComponent<engine::Renderer>())
            print("visible " + name + (r->isVisible() ? " true" : " false"));
        else
            print("error no renderer " + name);
    }
    return true;
}

bool SimDriver::printPosition(const Args& a, std::string&) {
    const std::string& name = a[0].text;
    if (auto* o = findActive(name)) {
        const engine::Vec3 p = o->transform().position();
        print("position " + name + " " + formatFloat(p.x) + " " + formatFloat(p.y) + " " + formatFloat(p.z));
    }
    return true;
}

bool SimDriver::griskIn(const Args& a, std::string&) {
    auto* spawner = engine_->scene().findObjectOfType<game::SurvivalGriskSpawner>();
    if (!spawner)
        print("error no survival Grisk in this scene");
    else if (!spawner->appearIn(a[0].number))
        print("error the Grisk is out now");
    else
        print("grisk in " + a[0].text + " s");
    return true;
}

bool SimDriver::openSettings(const Args&, std::string& error) {
    // The search includes inactive objects, since a screen that is not open may be switched off.
    // With several in the scene the first one found is opened.
    auto screens = engine_->scene().findObjectsOfType<game::SettingsScreen>(true);
    if (screens.empty()) return error = "open settings: this scene has no settings screen", false;
    screens.front()->open();
    return true;
}

bool SimDriver::setSetting(const Args& a, std::string& error) {
    const game::SettingsPrefs::Setting* s = game::SettingsPrefs::find(a[0].text);
    if (!s) {
        std::string names;
        for (const auto& each : game::SettingsPrefs::all()) names += std::string(names.empty() ? "" : ", ") + each.name;
        return error = "set: no setting '" + a[0].text + "' (usage: set NAME VALUE; NAME is one of " + names + ")", false;
    }
    const std::optional<int32_t> v = game::SettingsPrefs::parse(*s, a[1].text);
    // The order matters: setValue() runs only when the text could be parsed, and it may still
    // refuse the value. Either way the script ends with the values the setting takes.
    if (!v || !game::SettingsPrefs::setValue(*s, *v))
        return error = "set: '" + a[1].text + "' is not a value of " + s->name + " (usage: set NAME VALUE; " + s->name +
                       " takes " + game::SettingsPrefs::values(*s) + ")",
               false;
    // What the screen does after a change, so an open screen and the layout show it.
    for (auto* screen : engine_->scene().findObjectsOfType<game::SettingsScreen>(true)) screen->refresh();
    game::MirroredLayout::refreshAll(engine_->scene());
    // The value is printed as the settings describe it, which need not be the word the script
    // used.
    print(std::string("setting ") + s->name + " " + game::SettingsPrefs::describe(*s, *v));
    return true;
}

bool SimDriver::printGains(const Args&, std::string& error) {
    auto* audio = engine::AudioSystem::find();
    if (!audio) return error = "print gains: no audio system", false;
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << "gains music " << audio->groupGain(engine::AudioGroup::Music)
      << " effects " << audio->groupGain(engine::AudioGroup::Effects);
    print(s.str());
    return true;
}

bool SimDriver::printTimescale(const Args&, std::string&) {
    std::ostringstream s;
    // Default stream format, so a scale of 1 prints as "1" and a half as "0.5", without padding
    // zeros.
    s << engine_->timeState().timeScale;
    print("timescale " + s.str());
    return true;
}

bool SimDriver::printScene(const Args&, std::string&) {
    print("scene " + std::to_string(engine_->scene().buildIndex()));
    return true;
}

bool SimDriver::printObjects(const Args&, std::string&) {
    for (engine::GameObject* o : engine_->scene().objects())
        if (o->activeInHierarchy()) print("object " + o->path());
    return true;
}

bool SimDriver::printFrametimes(const Args&, std::string&) {
    // A reference, not a copy: the line has to be built before clear(), which empties the same
    // histogram. Each report thus covers just the frames since the one before, and the first one
    // also the frame run by the constructor.
    const FrameTimeHistogram& t = frameTimes_;
    char buf[160];
    std::snprintf(buf, sizeof buf, "frametimes %llu median %.3f ms p99 %.3f ms max %.3f ms",
                  static_cast<unsigned long long>(t.frames()), t.quantileSeconds(0.5) * 1000,
                  t.quantileSeconds(0.99) * 1000, t.maxSeconds() * 1000);
    print(buf);
    frameTimes_.clear();
    return true;
}

}  // namespace app
