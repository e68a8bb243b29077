/*
 * Turns a level's JSON text into a Level, replacing bad values with defaults and reporting them
 * rather than failing. loadLevel fetches the text and parseLevel walks its sections, materials
 * before pieces and pieces before lights, because later sections name entries of earlier ones.
 * Objects with a fixed set of fields are read through Fields, which checks each value, remembers
 * the keys it was asked for and reports the others when it is destroyed. Pieces, markers and
 * lights draw on one set of taken names. Settings are kept by name and range-checked only when a
 * caller looks one up.
 */
#include "scenes/level_file.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "engine/core/content.hpp"

#include "engine/core/debug.hpp"

namespace scenes {

using engine::Vec3;
using engine::Vec4;
using nlohmann::json;

namespace {

// Marks an open end of a Range; describe also compares against it to choose its wording.
constexpr float kInf = std::numeric_limits<float>::infinity();

// What a number may be; `aboveLo` makes the low end exclusive (sizes must be above 0).
struct Range {
    float lo = -kInf;
    float hi = kInf;
    bool aboveLo = false;

    // The high end is inclusive. With lo 0 and aboveLo set, 0 is refused and 0.001 passes; a NaN
    // fails the comparisons and is refused too.
    bool holds(float v) const { return (aboveLo ? v > lo : v >= lo) && v <= hi; }
};
constexpr Range kAny{};
constexpr Range kPositive{0, kInf, true};
constexpr Range kNotNegative{0, kInf};
constexpr Range kUnit{0, 1};

// Streams drop trailing zeros, so 0.5 is shown as 0.5 and not as the 0.500000 of std::to_string.
std::string show(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
std::string show(const Vec3& v) { return "[" + show(v.x) + ", " + show(v.y) + ", " + show(v.z) + "]"; }
std::string show(const Vec4& v) {
    return "[" + show(v.x) + ", " + show(v.y) + ", " + show(v.z) + ", " + show(v.w) + "]";
}
std::string show(const std::string& v) { return "\"" + v + "\""; }
// Pass text to show as a std::string: a bare literal is a pointer, which C++ would rather turn
// into a bool, and this overload would print true.
std::string show(bool v) { return v ? "true" : "false"; }

// Gives "above 0" for kPositive, "at least 0" for kNotNegative and "0 to 1" for kUnit. kAny is not
// worded here, since no finite number falls outside it.
std::string describe(const Range& r) {
    if (r.hi == kInf) return (r.aboveLo ? "above " : "at least ") + show(r.lo);
    return show(r.lo) + " to " + show(r.hi);
}

void report(const std::string& source, const std::string& line) {
    engine::Debug::logError("level " + source + ": " + line);
}

// A finite float from a JSON number; false for anything else (JSON's huge
// literals overflow to infinity here, so they are caught too).
bool finiteNumber(const json& j, float& out) {
    if (!j.is_number()) return false;
    // Written even when the check below then fails, so callers may use `out` only after a true
    // result.
    out = static_cast<float>(j.get<double>());
    return std::isfinite(out);
}

// Three or four numbers from 0 to 1 (alpha is 1 when left out); empty when
// good, else what is wrong with them.
std::string colorProblem(const json& v, Vec4& out) {
    const char* wrongType = "has the wrong type (wanted three or four numbers)";
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return wrongType;
    // The fourth component stays 1 when the list has three, so [1, 0.5, 0] comes out opaque.
    out = Vec4(1);
    for (size_t i = 0; i < v.size(); ++i) {
        float& c = out[static_cast<int>(i)];
        // Tested apart from finiteNumber, which answers false both for a wrong type and for an
        // overflow, so that each gets its own message.
        if (!v[i].is_number()) return wrongType;
        if (!finiteNumber(v[i], c)) return "is not a finite number";
        if (!kUnit.holds(c)) return "is out of range (" + show(c) + ", wanted 0 to 1)";
    }
    return "";
}

// The fields of one JSON object of the file. Each read checks the field,
// reports a bad one with the default it falls back to, and remembers the key,
// so fields nobody reads (a misspelt "positon") are reported at the end.
class Fields {
public:
    // `where` opens each message, as in pieces[2]; it is empty for the file's top level.
    Fields(const std::string& source, std::string where, const json& object)
        : source_(source), where_(std::move(where)), j_(object) {}
    // A copy would report the same unknown fields again from its own destructor.
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;
    // Runs when the reader goes out of scope, so each known key must be asked for before then,
    // even one whose value goes unused.
    ~Fields() {
        for (const auto& [key, value] : j_.items())
            if (!seen_.count(key)) report(source_, where_ + field(key) + "is unknown; it is ignored");
    }

    std::string text(const char* key, const std::string& fallback, bool required = false) {
        const json* v = find(key, show(fallback), required);
        if (!v) return fallback;
        if (!v->is_string()) return wrong(key, "a string", show(fallback), fallback);
        return v->get<std::string>();
    }

    bool flag(const char* key, bool fallback) {
        const json* v = find(key, show(fallback), false);
        if (!v) return fallback;
        if (!v->is_boolean()) return wrong(key, "true or false", show(fallback), fallback);
        return v->get<bool>();
    }

    // Tests type, then finiteness, then range, and reports the first failure. Nothing is clamped:
    // under kUnit a 1.2 gives the fallback, not 1.
    float number(const char* key, float fallback, Range range, bool required = false) {
        const json* v = find(key, show(fallback), required);
        if (!v) return fallback;
        if (!v->is_number()) return wrong(key, "a number", show(fallback), fallback);
        float out = 0;
        if (!finiteNumber(*v, out)) return bad(key, "is not a finite number", show(fallback), fallback);
        if (!range.holds(out))
            return bad(key, "is out of range (" + show(out) + ", wanted " + describe(range) + ")", show(fallback),
                       fallback);
        return out;
    }

    // All or nothing, with the range applied to each component: under kPositive a [2, 0, 1] gives
    // the whole fallback, never a mix of the two.
    Vec3 vector(const char* key, const Vec3& fallback, Range range, bool required = false) {
        const json* v = find(key, show(fallback), required);
        if (!v) return fallback;
        if (!v->is_array() || v->size() != 3) return wrong(key, "three numbers", show(fallback), fallback);
        Vec3 out;
        for (int i = 0; i < 3; ++i) {
            const json& e = (*v)[static_cast<size_t>(i)];
            if (!e.is_number()) return wrong(key, "three numbers", show(fallback), fallback);
            if (!finiteNumber(e, out[i])) return bad(key, "is not a finite number", show(fallback), fallback);
            if (!range.holds(out[i]))
                return bad(key, "is out of range (" + show(out[i]) + ", wanted " + describe(range) + ")",
                           show(fallback), fallback);
        }
        return out;
    }

    Vec4 color(const char* key, const Vec4& fallback, bool required = false) {
        const json* v = find(key, show(fallback), required);
        if (!v) return fallback;
        return colorOf(key, *v, fallback);
    }

    // A field read by a Fields of its own (an object inside this one).
    void take(const std::string& key) { seen_.insert(key); }

    // For a caller that already holds the value, such as readMaterials walking its table. The key
    // is marked here because that path does not go through find.
    Vec4 colorOf(const std::string& key, const json& v, const Vec4& fallback) {
        seen_.insert(key);
        Vec4 out;
        const std::string what = colorProblem(v, out);
        return what.empty() ? out : bad(key, what, show(fallback), fallback);
    }

    // A colour that may stay unset: a bad one is reported and left out.
    std::optional<Vec4> optionalColor(const char* key, const std::string& leftOut) {
        const json* v = find(key, "", false);
        if (!v) return std::nullopt;
        Vec4 out;
        const std::string what = colorProblem(*v, out);
        if (what.empty()) return out;
        problem(key, what, leftOut);
        return std::nullopt;
    }

    // One of a few named kinds.
    template <class E>
    E choice(const char* key, E fallback, std::initializer_list<std::pair<const char*, E>> kinds,
             bool required = false) {
        // The caller's list must include the fallback's own value, or messages could not name the
        // default in use.
        std::string fallbackName, all;
        for (const auto& [name, value] : kinds) {
            if (value == fallback) fallbackName = name;
            all += (all.empty() ? "" : ", ") + std::string(name);
        }
        const json* v = find(key, show(fallbackName), required);
        if (!v) return fallback;
        if (!v->is_string()) return wrong(key, "one of " + all, show(fallbackName), fallback);
        const std::string given = v->get<std::string>();
        // Names must match exactly, so "Box" is an unknown kind where "box" is wanted.
        for (const auto& [name, value] : kinds)
            if (given == name) return value;
        return bad(key, "is an unknown kind \"" + given + "\" (wanted one of " + all + ")", show(fallbackName),
                   fallback);
    }

    // A field read by hand (lists and tables); null when absent.
    const json* raw(const char* key) {
        // Marked before the caller checks the shape, so a section of the wrong type is reported
        // once and not again as unknown.
        seen_.insert(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    // Reports a hand-read field the caller found bad.
    void problem(const std::string& key, const std::string& what, const std::string& fallback) const {
        report(source_, where_ + field(key) + what + "; using " + fallback);
    }

private:
    // Joins onto where_: pieces[2] and size give `pieces[2] field "size" `, while the top level,
    // having no prefix, gets no leading space.
    std::string field(const std::string& key) const { return (where_.empty() ? "" : " ") + ("field \"" + key + "\" "); }

    // Absence is silent unless the field is required, and even then it is only reported; the
    // caller falls back either way. A JSON null counts as present, so the typed reads reject it as
    // a wrong type.
    const json* find(const char* key, const std::string& fallback, bool required) {
        seen_.insert(key);
        auto it = j_.find(key);
        if (it != j_.end()) return &*it;
        if (required) report(source_, where_ + (where_.empty() ? "" : " ") + "is missing field \"" + key +
                                          "\"; using " + fallback);
        return nullptr;
    }
    template <class T>
    T wrong(const std::string& key, const std::string& wanted, const std::string& fallbackText, T fallback) const {
        return bad(key, "has the wrong type (wanted " + wanted + ")", fallbackText, std::move(fallback));
    }
    // Reports and hands back the fallback in one expression, so a failed read can end in a single
    // return.
    template <class T>
    T bad(const std::string& key, const std::string& what, const std::string& fallbackText, T fallback) const {
        problem(key, what, fallbackText);
        return fallback;
    }

    // Held by reference, as is j_: both must outlive this reader, whose destructor still uses
    // them.
    const std::string& source_;
    std::string where_;
    const json& j_;
    std::set<std::string> seen_;
};

// Piece, marker and light names share one table in the built scene, so a
// repeated name is made unique rather than silently shadowing the first.
std::string uniqueName(const std::string& source, const std::string& where, std::string name,
                       std::set<std::string>& taken) {
    // The insert both tests and claims the name. The first holder keeps it, so a parent given by a
    // repeated name means the first piece.
    if (taken.insert(name).second) return name;
    std::string renamed;
    // The condition does the work, building and claiming one candidate per turn: with Wall and
    // Wall#2 taken, it tries Wall#2, then settles on Wall#3.
    for (int n = 2; !taken.insert(renamed = name + "#" + std::to_string(n)).second; ++n) {
    }
    report(source, where + " name \"" + name + "\" is taken; renamed \"" + renamed + "\"");
    return renamed;
}

std::string entryName(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

void readMaterials(const std::string& source, const json& table, Level& level) {
    // The keys here are material names, not fixed fields, so both branches below must mark theirs
    // or this reader would report each one as unknown.
    Fields f(source, "materials", table);
    for (const auto& [name, value] : table.items()) {
        if (!value.is_object()) {
            // A bad colour still leaves an entry, in white, so pieces that name this material keep
            // a valid reference.
            level.materials[name] = f.colorOf(name, value, Vec4(1));
            continue;
        }
        // A material with a surface: {"color": [...], "texture": "plaster", ...}.
        f.take(name);
        Fields m(source, "materials." + name, value);
        level.materials[name] = m.color("color", Vec4(1));
        // Only materials written as objects get a surface entry; for a plain colour buildLevel
        // finds none and leaves the material's textures and roughness alone.
        LevelSurface& surface = level.surfaces[name];
        surface.texture = m.text("texture", "");
        surface.normalMap = m.text("normalMap", "");
        // The surface's own initial value is the fallback, which keeps the defaults in the struct.
        // Pieces, markers, lights and fog are read the same way.
        surface.tiling = m.number("tiling", surface.tiling, kNotNegative);
        surface.roughness = m.number("roughness", surface.roughness, kUnit);
        surface.emission = m.vector("emission", surface.emission, kNotNegative);
    }
}

void readPieces(const std::string& source, const json& list, Level& level, std::set<std::string>& taken) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = entryName("pieces", i);
        if (!list[i].is_object()) {
            // The index still advances past a skipped entry, so messages and default names keep to
            // positions in the file, counted from 0.
            report(source, where + " is not an object; skipped");
            continue;
        }
        Fields f(source, where, list[i]);
        LevelPiece p;
        // A nameless fifth entry is reported and called Piece4. The made-up name goes through
        // uniqueName as well, since another entry may already use it.
        p.name = uniqueName(source, where, f.text("name", "Piece" + std::to_string(i), true), taken);
        p.parent = f.text("parent", "");
        // This piece is not in the level yet, so it can name neither itself nor a later one. That
        // rules out cycles and lets buildLevel create pieces in order, finding each parent with
        // at(), which throws on an unknown name.
        if (!p.parent.empty() && !level.piece(p.parent)) {
            f.problem("parent", "names no earlier piece \"" + p.parent + "\"", "none");
            p.parent.clear();
        }
        p.position = f.vector("position", p.position, kAny);
        p.rotation = f.vector("rotation", p.rotation, kAny);
        p.size = f.vector("size", p.size, kPositive);
        // A piece may give mesh, model and look together; buildLevel takes the model first, then
        // the look, and the mesh only when both are empty.
        p.mesh = f.choice("mesh", p.mesh,
                          {{"box", LevelPiece::Mesh::Box},
                           {"plane", LevelPiece::Mesh::Plane},
                           {"cylinder", LevelPiece::Mesh::Cylinder},
                           {"sphere", LevelPiece::Mesh::Sphere},
                           {"none", LevelPiece::Mesh::None}});
        // A name, never a path: a level file reads nothing outside the models folder.
        auto modelName = [&](const char* key) {
            std::string name = f.text(key, "");
            // The character is taken as unsigned because std::isalnum is undefined for negative
            // values, which bytes above 127 can be as plain char.
            if (!name.empty() && !std::all_of(name.begin(), name.end(), [](unsigned char c) {
                    return std::isalnum(c) || c == '_' || c == '-';
                })) {
                f.problem(key, "is not a model's name (\"" + name + "\": only letters, digits, _ and -)", "none");
                name.clear();
            }
            return name;
        };
        p.model = modelName("model");
        p.look = modelName("look");
        p.lookRotation = f.vector("lookRotation", p.lookRotation, kAny);
        p.material = f.text("material", "");
        // Cleared because buildLevel fetches named materials with at() and would throw on an
        // unknown one. An empty name gives a mesh the default material and leaves a model its own.
        if (!p.material.empty() && !level.materials.count(p.material)) {
            f.problem("material", "names no material \"" + p.material + "\"", "the default look");
            p.material.clear();
        }
        p.collider = f.choice("collider", p.collider,
                              {{"none", LevelPiece::Collider::None},
                               {"solid", LevelPiece::Collider::Solid},
                               {"trigger", LevelPiece::Collider::Trigger}});
        // Read whatever the collider kind, so the field is not reported as unknown on a piece
        // without a collider.
        p.colliderSize = f.vector("colliderSize", p.colliderSize, kPositive);
        p.navMesh = f.choice("navMesh", p.navMesh,
                             {{"none", LevelPiece::NavMesh::None},
                              {"walkable", LevelPiece::NavMesh::Walkable},
                              {"obstacle", LevelPiece::NavMesh::Obstacle}});
        p.active = f.flag("active", p.active);
        level.pieces.push_back(std::move(p));
    }
}

void readMarkers(const std::string& source, const json& groups, Level& level, std::set<std::string>& taken) {
    // nlohmann::json walks an object's keys in sorted order, not file order. Across groups that
    // order decides which of two equal marker names is renamed; within a group the list order
    // does.
    for (const auto& [group, list] : groups.items()) {
        if (!list.is_array()) {
            report(source, "markers \"" + group + "\" is not a list; skipped");
            continue;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "markers \"" + group + "\"[" + std::to_string(i) + "]";
            if (!list[i].is_object()) {
                report(source, where + " is not an object; skipped");
                continue;
            }
            Fields f(source, where, list[i]);
            LevelMarker m;
            m.group = group;
            // A missing name is not reported here: the third entry of a group called door becomes
            // door2.
            m.name = uniqueName(source, where, f.text("name", group + std::to_string(i)), taken);
            // Required only in that its absence is reported; the marker is still kept, at the
            // default position.
            m.position = f.vector("position", m.position, kAny, true);
            m.rotation = f.vector("rotation", m.rotation, kAny);
            level.markers.push_back(std::move(m));
        }
    }
}

void readLights(const std::string& source, const json& list, Level& level, std::set<std::string>& taken) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = entryName("lights", i);
        if (!list[i].is_object()) {
            report(source, where + " is not an object; skipped");
            continue;
        }
        Fields f(source, where, list[i]);
        LevelLight l;
        l.name = uniqueName(source, where, f.text("name", "Light" + std::to_string(i), true), taken);
        l.parent = f.text("parent", "");
        // All pieces have been read by now, so a light may hang on any of them, but not on a
        // marker or another light.
        if (!l.parent.empty() && !level.piece(l.parent)) {
            f.problem("parent", "names no piece \"" + l.parent + "\"", "none");
            l.parent.clear();
        }
        l.type = f.choice("type", l.type,
                          {{"directional", engine::Light::Type::Directional},
                           {"point", engine::Light::Type::Point},
                           {"spot", engine::Light::Type::Spot}},
                          true);
        l.color = f.color("color", l.color);
        l.intensity = f.number("intensity", l.intensity, kNotNegative);
        l.range = f.number("range", l.range, kPositive);
        // The low end is exclusive and the high end is not: 0 is refused, 180 is accepted.
        l.spotAngle = f.number("spotAngle", l.spotAngle, Range{0, 180, true});
        l.position = f.vector("position", l.position, kAny);
        l.rotation = f.vector("rotation", l.rotation, kAny);
        level.lights.push_back(std::move(l));
    }
}

void readSettings(const std::string& source, const json& table, LevelSettings& settings) {
    for (const auto& [name, value] : table.items()) {
        float n = 0;
        Vec3 v;
        // The value's shape decides its table: 5 goes to numbers and [1, 2, 3] to vectors, while
        // "5", true or [1, 2] is reported and dropped. No name is unknown here, since the lookups
        // decide which ones matter.
        if (finiteNumber(value, n)) {
            settings.numbers[name] = n;
        } else if (value.is_array() && value.size() == 3 && finiteNumber(value[0], v.x) &&
                   finiteNumber(value[1], v.y) && finiteNumber(value[2], v.z)) {
            settings.vectors[name] = v;
        } else {
            report(source, "settings field \"" + name + "\" is neither a finite number nor three; ignored");
        }
    }
}

// A list or table the reader walks by hand: absent is fine, the wrong shape is reported.
const json* section(Fields& root, const char* key, bool wantList) {
    const json* v = root.raw(key);
    if (!v) return nullptr;
    // An empty list or object has the right shape and is returned; the reader then simply finds no
    // entries.
    if (wantList ? v->is_array() : v->is_object()) return v;
    root.problem(key, std::string("has the wrong type (wanted ") + (wantList ? "a list" : "an object") + ")",
                 "none");
    return nullptr;
}

}  // namespace

// The limit is inclusive: with atLeast 0.05, a 0.05 is kept and a 0.04 gives the fallback. The
// fallback itself is not checked, and each call that falls back reports again.
float LevelSettings::number(const std::string& name, float fallback, float atLeast) const {
    auto it = numbers.find(name);
    if (it == numbers.end()) {
        report(source, "no number setting \"" + name + "\"; using " + show(fallback));
        return fallback;
    }
    if (it->second < atLeast) {
        report(source, "setting \"" + name + "\" is out of range (" + show(it->second) + ", wanted at least " +
                           show(atLeast) + "); using " + show(fallback));
        return fallback;
    }
    return it->second;
}

// One component below the limit rejects the whole vector. A setting written as a single number
// sits in the other table, so it counts as missing here.
Vec3 LevelSettings::vector(const std::string& name, const Vec3& fallback, float atLeast) const {
    auto it = vectors.find(name);
    if (it == vectors.end()) {
        report(source, "no vector setting \"" + name + "\"; using " + show(fallback));
        return fallback;
    }
    const Vec3& v = it->second;
    if (v.x < atLeast || v.y < atLeast || v.z < atLeast) {
        report(source, "setting \"" + name + "\" is out of range (" + show(v) + ", wanted at least " +
                           show(atLeast) + "); using " + show(fallback));
        return fallback;
    }
    return v;
}

// The pointer leads into the pieces list, so adding a piece may leave it dangling. The readers
// above only test it for null.
const LevelPiece* Level::piece(const std::string& name) const {
    for (const LevelPiece& p : pieces)
        if (p.name == name) return &p;
    return nullptr;
}

const LevelMarker* Level::marker(const std::string& name) const {
    for (const LevelMarker& m : markers)
        if (m.name == name) return &m;
    return nullptr;
}

// Returns copies in reading order; an unknown group gives an empty list with no report.
std::vector<LevelMarker> Level::markersIn(const std::string& group) const {
    std::vector<LevelMarker> out;
    for (const LevelMarker& m : markers)
        if (m.group == group) out.push_back(m);
    return out;
}

Level parseLevel(const std::string& source, const std::string& text) {
    Level level;
    level.source = source;
    // The settings keep the source too, because their lookups report problems after parsing is
    // over.
    level.settings.source = source;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        report(source, "not a JSON object; the level is empty");
        return level;
    }
    // Declared after `j`, which it refers to, and so destroyed first. Its destructor reports
    // unknown top-level keys, so a new section must be asked for through it before the return.
    Fields root(source, "", j);
    std::set<std::string> taken;
    // Materials first: pieces name them.
    if (const json* m = section(root, "materials", false)) readMaterials(source, *m, level);
    // The order also settles who keeps a repeated name: pieces before markers, and markers before
    // lights.
    if (const json* p = section(root, "pieces", true)) readPieces(source, *p, level, taken);
    if (const json* m = section(root, "markers", false)) readMarkers(source, *m, level, taken);
    if (const json* l = section(root, "lights", true)) readLights(source, *l, level, taken);
    if (const json* s = section(root, "settings", false)) readSettings(source, *s, level.settings);
    // Without this section the fog stays unset and buildLevel leaves the scene's fog as it is; an
    // empty object still sets it, from LevelFog's defaults.
    if (const json* fog = section(root, "fog", false)) {
        Fields f(source, "fog", *fog);
        LevelFog out;
        out.enabled = f.flag("enabled", out.enabled);
        out.color = f.color("color", out.color);
        out.start = f.number("start", out.start, kNotNegative);
        out.end = f.number("end", out.end, kNotNegative);
        level.fog = out;
    }
    level.ambient = root.optionalColor("ambient", "the scene's own");
    return level;
}

Level loadLevel(const std::string& name) {
    const auto file = engine::Content::read(name);
    if (!file) {
        Level empty;
        // Even an empty level carries its name, so later lookups that fail can say which file they
        // concern.
        empty.source = empty.settings.source = name;
        report(name, "cannot read the file; the level is empty");
        return empty;
    }
    return parseLevel(name, file.bytes);
}

}  // namespace scenes
