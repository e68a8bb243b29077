#include "app/sim_driver.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/host/driver_bot.hpp"
#include "engine/core/debug.hpp"
#include "engine/render/renderer.hpp"

#include "engine/ui/dropdown.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "platform/house_ad_network.hpp"
#include "platform/preferences.hpp"
#include "platform/scripted_ad_network.hpp"

namespace app {

namespace {

// Splits off the first `count` words; the rest of the line (trimmed) is the last element.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string restAfter(const std::string& line, size_t wordCount) {
    size_t pos = 0;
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

bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool parseInt(const std::string& s, int64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string quoteText(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        if (c == '\n') {
            q += "\\n";
            continue;
        }
        q += c;
    }
    return q + "\"";
}

std::string formatFloat(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return buf;
}

}  // namespace

SimDriver::SimDriver(const SimOptions& options, std::ostream& out) : out_(out) {
    auto clock = std::make_unique<engine::ManualClock>();
    clock_ = clock.get();
    GameHostOptions o;
    o.game = options.game;
    o.dataDir = options.dataDir;
    o.clock = std::move(clock);
    o.random = std::make_unique<engine::SeededRandomSource>(options.seed);
    o.houseAds = options.houseAds;
    o.onEvent = [this](const std::string& name) { print("event " + name); };
    o.onVibrate = [this](const std::vector<int64_t>& pattern) {
        std::string p;
        for (int64_t v : pattern) p += (p.empty() ? "" : ",") + std::to_string(v);
        print("vibrate " + p);
    };
    o.onAdShow = [this] { print("ad show"); };
    host_ = std::make_unique<GameHost>(std::move(o));
    engine_ = &host_->engine();
    events_ = &host_->events();
    engine_->onSceneLoaded = [this](int index) {
        print("scene " + std::to_string(index));
        sceneLoaded_ = true;
    };
    engine_->loadSceneNow(0);
}

SimDriver::~SimDriver() {
    bot_.reset();
    host_.reset();
}

void SimDriver::print(const std::string& fact) {
    char t[32];
    std::snprintf(t, sizeof t, "t=%.2f ", clock_->realtimeSeconds());
    out_ << t << fact << '\n';
    out_.flush();
}

void SimDriver::runFrames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        if (bot_) bot_->beforeFrame(*engine_, *events_);
        clock_->advance(kFrameSeconds);
        engine_->frame();
    }
}

engine::GameObject* SimDriver::findActive(const std::string& name) {
    engine::GameObject* o = engine_->scene().find(name);
    if (!o) print("error no active object " + name);
    return o;
}

int SimDriver::run(std::istream& script, std::ostream& err) {
    std::string line;
    int lineNo = 0;
    while (std::getline(script, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string error;
        if (!command(line, error)) {
            err << "grisk-sim: line " << lineNo << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}

bool SimDriver::command(const std::string& line, std::string& error) {
    sceneLoaded_ = false;
    const bool ok = runCommand(line, error);
    // A scene loaded by the command gets its first frame, so what follows sees it started.
    if (sceneLoaded_) runFrames(1);
    return ok;
}

bool SimDriver::runCommand(const std::string& line, std::string& error) {
    const auto w = words(line);
    if (w.empty()) return true;
    const std::string& verb = w[0];
    const std::vector<std::string> args(w.begin() + 1, w.end());
    auto want = [&](size_t n, const char* usage) {
        if (args.size() != n) error = std::string("usage: ") + usage;
        return args.size() == n;
    };

    if (verb == "wait") {
        double s;
        if (!want(1, "wait SECONDS")) return false;
        if (!parseDouble(args[0], s) || s < 0) return error = "wait: bad number of seconds '" + args[0] + "'", false;
        runFrames(std::llround(s / kFrameSeconds));
        return true;
    }
    if (verb == "frames") {
        int64_t n;
        if (!want(1, "frames COUNT")) return false;
        if (!parseInt(args[0], n) || n < 0) return error = "frames: bad frame count '" + args[0] + "'", false;
        runFrames(n);
        return true;
    }
    if (verb == "tap" || verb == "down" || verb == "up" || verb == "drag") return pointerCommand(verb, args, error);
    if (verb == "joystick") {
        double h, v;
        if (!want(2, "joystick H V")) return false;
        if (!parseDouble(args[0], h) || !parseDouble(args[1], v) || std::abs(h) > 1 || std::abs(v) > 1)
            return error = "joystick: axes must be numbers in [-1, 1]", false;
        engine_->input().setHeldAxes(static_cast<float>(h), static_cast<float>(v));
        return true;
    }
    if (verb == "key") {
        engine::Key k;
        if (!want(1, "key K")) return false;
        if (!engine::parseKey(args[0], k)) return error = "key: unknown key '" + args[0] + "'", false;
        engine_->input().queueKeyTap(k);
        runFrames(1);
        return true;
    }
    if (verb == "select") {
        int64_t index;
        if (!want(2, "select NAME INDEX")) return false;
        if (!parseInt(args[1], index)) return error = "select: bad index '" + args[1] + "'", false;
        if (auto* o = findActive(args[0])) {
            if (auto* d = o->getComponent<engine::Dropdown>())
                d->select(static_cast<int>(index));
            else
                print("error no dropdown " + args[0]);
        }
        runFrames(1);
        return true;
    }
    if (verb == "type") {
        if (args.empty()) return error = "usage: type NAME TEXT", false;
        const std::string text = restAfter(line, 2);
        if (auto* o = findActive(args[0])) {
            if (auto* f = o->getComponent<engine::InputField>()) {
                f->activateInput();
                f->setTextAsTyped(text);
                f->endEdit();
            } else {
                print("error no input field " + args[0]);
            }
        }
        runFrames(1);
        return true;
    }
    if (verb == "ad") {
        if (args.empty()) return error = "usage: ad started|finished|error [TEXT]", false;
        const std::string text = restAfter(line, 2);
        const std::string placement = platform::PlacementAdNetwork::kDefaultPlacement;
        if (args[0] == "started")
            host_->scriptedAds().reportStarted(placement);
        else if (args[0] == "finished")
            host_->scriptedAds().reportFinished(placement, platform::ShowResult::Finished);
        else if (args[0] == "error")
            host_->scriptedAds().reportError(text);
        else
            return error = "ad: expected started, finished or error, got '" + args[0] + "'", false;
        return true;
    }
    if (verb == "set-pref") {
        if (args.size() < 3) return error = "usage: set-pref KEY int|string VALUE", false;
        if (args[1] == "int") {
            int64_t v;
            if (args.size() != 3 || !parseInt(args[2], v) || v < INT32_MIN || v > INT32_MAX)
                return error = "set-pref: '" + restAfter(line, 3) + "' is not a 32-bit integer", false;
            host_->preferences().setInt(args[0], static_cast<int32_t>(v));
        } else if (args[1] == "string") {
            host_->preferences().setString(args[0], restAfter(line, 3));
        } else {
            return error = "set-pref: type must be int or string, got '" + args[1] + "'", false;
        }
        return true;
    }
    if (verb == "load") {
        int64_t n;
        if (!want(1, "load N")) return false;
        if (!parseInt(args[0], n) || !engine_->hasScene(static_cast<int>(n)))
            return error = "load: no scene with build index '" + args[0] + "'", false;
        engine_->loadScene(static_cast<int>(n));
        runFrames(1);
        return true;
    }
    if (verb == "bot") {
        if (!want(1, "bot NAME|off")) return false;
        if (bot_) bot_->release(*engine_, *events_);
        bot_.reset();
        if (args[0] == "off") return true;
        const auto& bots = host_->game().bots;
        auto it = bots.find(args[0]);
        if (it == bots.end()) return error = "bot: no bot named '" + args[0] + "'", false;
        bot_ = it->second();
        return true;
    }
    if (verb == "print") return printCommand(args, error);
    error = "unknown command '" + verb + "'";
    return false;
}

bool SimDriver::pointerCommand(const std::string& verb, const std::vector<std::string>& args, std::string& error) {
    constexpr int kPointer = 0;
    double dx = 0, dy = 0;
    if (verb == "drag") {
        if (args.size() != 3 || !parseDouble(args[1], dx) || !parseDouble(args[2], dy))
            return error = "usage: drag NAME DX DY (pixels)", false;
    } else if (args.size() != 1) {
        return error = "usage: " + verb + " NAME", false;
    }
    engine::GameObject* o = findActive(args[0]);
    if (!o) return true;
    auto* rect = o->getComponent<engine::RectTransform>();
    if (!rect) {
        print("error no ui element " + args[0]);
        return true;
    }
    const engine::Vec2 at = rect->screenRect().center();
    if (verb == "tap") {
        events_->pointerDown(kPointer, at);
        runFrames(1);
        events_->pointerUp(kPointer, at);
        runFrames(1);
    } else if (verb == "down") {
        events_->pointerDown(kPointer, at);
        runFrames(1);
    } else if (verb == "up") {
        events_->pointerUp(kPointer, at);
        runFrames(1);
    } else {
        // A drag of ten frames, so a look area sees a steady movement.
        constexpr int kSteps = 10;
        const engine::Vec2 delta(static_cast<float>(dx), static_cast<float>(dy));
        events_->pointerDown(kPointer, at);
        runFrames(1);
        for (int i = 1; i <= kSteps; ++i) {
            events_->pointerMove(kPointer, at + delta * (static_cast<float>(i) / kSteps));
            runFrames(1);
        }
        events_->pointerUp(kPointer, at + delta);
        runFrames(1);
    }
    return true;
}

bool SimDriver::printCommand(const std::vector<std::string>& args, std::string& error) {
    if (args.empty()) return error = "usage: print text|active|pref|visible|position|timescale|scene|objects ...", false;
    const std::string& what = args[0];
    auto want = [&](size_t n) {
        if (args.size() != n) error = "print " + what + ": wrong number of arguments";
        return args.size() == n;
    };
    if (what == "text") {
        if (!want(2)) return false;
        if (auto* o = findActive(args[1])) {
            if (auto* t = o->getComponent<engine::Text>())
                print("text " + args[1] + " " + quoteText(t->text));
            else if (auto* f = o->getComponent<engine::InputField>())
                print("text " + args[1] + " " + quoteText(f->text()));
            else
                print("error no text " + args[1]);
        }
        return true;
    }
    if (what == "active") {
        if (!want(2)) return false;
        engine::GameObject* o = engine_->scene().find(args[1], true);
        print("active " + args[1] + (o && o->activeInHierarchy() ? " true" : " false"));
        return true;
    }
    if (what == "pref") {
        if (!want(2)) return false;
        const std::string& key = args[1];
        if (!host_->preferences().hasKey(key)) {
            print("pref " + key + " missing");
            return true;
        }
        // A key holds one type: an int that reads as its own sentinels both ways is an int.
        const int32_t a = host_->preferences().getInt(key, INT32_MIN), b = host_->preferences().getInt(key, INT32_MAX);
        if (a == b)
            print("pref " + key + " " + std::to_string(a));
        else
            print("pref " + key + " " + quoteText(host_->preferences().getString(key, "")));
        return true;
    }
    if (what == "timescale") {
        if (!want(1)) return false;
        std::ostringstream s;
        s << engine_->timeState().timeScale;
        print("timescale " + s.str());
        return true;
    }
    if (what == "scene") {
        if (!want(1)) return false;
        print("scene " + std::to_string(engine_->scene().buildIndex()));
        return true;
    }
    if (what == "visible") {
        if (!want(2)) return false;
        if (auto* o = findActive(args[1])) {
            const auto* r = o->getComponent<engine::Renderer>();
            if (r)
                print("visible " + args[1] + (r->isVisible() ? " true" : " false"));
            else
                print("error no renderer " + args[1]);
        }
        return true;
    }
    if (what == "position") {
        if (!want(2)) return false;
        if (auto* o = findActive(args[1])) {
            const engine::Vec3 p = o->transform().position();
            print("position " + args[1] + " " + formatFloat(p.x) + " " + formatFloat(p.y) + " " + formatFloat(p.z));
        }
        return true;
    }
    if (what == "objects") {
        if (!want(1)) return false;
        for (engine::GameObject* o : engine_->scene().objects())
            if (o->activeInHierarchy()) print("object " + o->path());
        return true;
    }
    error = "print: unknown fact '" + what + "'";
    return false;
}

}  // namespace app
