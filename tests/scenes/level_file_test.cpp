// Level files: what a bad field reports and falls back to, what the builder
// makes of a level, and that the authored levels are what the scenes build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/nav/nav_mesh_source.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "scenes/game_content.hpp"
#include "scenes/level_builder.hpp"
#include "scenes/level_file.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using engine::Vec3;
using engine::Vec4;
using scenes::Level;
using scenes::LevelPiece;
using testing_support::LogCapture;

// One row of the table below. The text is parsed under the fixed name t.json, the log must then
// hold exactly the given line, and the predicate judges the level that came back. A row holds a
// single fault, because a second complaint would break the comparison with one line.
struct BadField {
    const char* what;
    const char* text;
    const char* line;  // the one debug line it gives
    // Asks whether the field fell back to its default and, where the row has something else to
    // keep, whether that survived: the row without a name still expects position (1, 2, 3).
    std::function<bool(const Level&)> fallback;
};

// Lets the predicates look at the front piece without testing for emptiness first, since front()
// on an empty vector is undefined. An empty level yields a default piece instead; it is static
// because the function returns a reference that must outlive the call.
const LevelPiece& first(const Level& l) {
    static const LevelPiece none;
    return l.pieces.empty() ? none : l.pieces.front();
}

// Runs the table through parseLevel alone, so no scene or engine is needed. A new row must be
// complete apart from its fault: the intensity and range rows spell out "type": "point" because a
// light without a type logs a line of its own, while a piece may leave out its position in
// silence.
TEST(LevelFile, EachBadFieldGivesOneLineNamingFileAndFieldAndItsDefault) {
    // Two rows look alike but fail at different depths. 1e999 is beyond a double, so the JSON
    // itself is refused and the whole level is lost; 1e300 fits a double but not a float, whose
    // limit is about 3.4e38, so just that field is reset. A bad component resets the whole vector:
    // [1, -1, 1] becomes [1, 1, 1], not a clamped copy.
    const BadField cases[] = {
        {"not JSON", R"({"pieces": [)", "level t.json: not a JSON object; the level is empty",
         [](const Level& l) { return l.pieces.empty() && !l.fog; }},
        {"a literal too big for JSON's doubles", R"({"pieces": [{"name": "A", "size": [1e999, 1, 1]}]})",
         "level t.json: not a JSON object; the level is empty", [](const Level& l) { return l.pieces.empty(); }},
        {"pieces not a list", R"({"pieces": {"name": "A"}})",
         "level t.json: field \"pieces\" has the wrong type (wanted a list); using none",
         [](const Level& l) { return l.pieces.empty(); }},
        {"a piece not an object", R"({"pieces": [5, {"name": "B"}]})", "level t.json: pieces[0] is not an object; skipped",
         [](const Level& l) { return l.pieces.size() == 1 && first(l).name == "B"; }},
        {"missing name", R"({"pieces": [{"position": [1, 2, 3]}]})",
         "level t.json: pieces[0] is missing field \"name\"; using \"Piece0\"",
         [](const Level& l) { return first(l).name == "Piece0" && first(l).position == Vec3(1, 2, 3); }},
        {"position of the wrong type", R"({"pieces": [{"name": "A", "position": "north"}]})",
         "level t.json: pieces[0] field \"position\" has the wrong type (wanted three numbers); using [0, 0, 0]",
         [](const Level& l) { return first(l).position == Vec3(0); }},
        {"position with two numbers", R"({"pieces": [{"name": "A", "position": [1, 2]}]})",
         "level t.json: pieces[0] field \"position\" has the wrong type (wanted three numbers); using [0, 0, 0]",
         [](const Level& l) { return first(l).position == Vec3(0); }},
        {"rotation with a string in it", R"({"pieces": [{"name": "A", "rotation": [0, "NaN", 0]}]})",
         "level t.json: pieces[0] field \"rotation\" has the wrong type (wanted three numbers); using [0, 0, 0]",
         [](const Level& l) { return first(l).rotation == Vec3(0); }},
        {"a size beyond a float", R"({"pieces": [{"name": "A", "size": [1e300, 1, 1]}]})",
         "level t.json: pieces[0] field \"size\" is not a finite number; using [1, 1, 1]",
         [](const Level& l) { return first(l).size == Vec3(1); }},
        {"a negative size", R"({"pieces": [{"name": "A", "size": [1, -1, 1]}]})",
         "level t.json: pieces[0] field \"size\" is out of range (-1, wanted above 0); using [1, 1, 1]",
         [](const Level& l) { return first(l).size == Vec3(1); }},
        {"a flat size", R"({"pieces": [{"name": "A", "size": [1, 0, 1]}]})",
         "level t.json: pieces[0] field \"size\" is out of range (0, wanted above 0); using [1, 1, 1]",
         [](const Level& l) { return first(l).size == Vec3(1); }},
        {"a model named by a path", R"({"pieces": [{"name": "A", "model": "../../etc/passwd"}]})",
         "level t.json: pieces[0] field \"model\" is not a model's name (\"../../etc/passwd\": only letters, digits, _ "
         "and -); using none",
         [](const Level& l) { return first(l).model.empty(); }},
        {"an unknown mesh", R"({"pieces": [{"name": "A", "mesh": "teapot"}]})",
         "level t.json: pieces[0] field \"mesh\" is an unknown kind \"teapot\" (wanted one of box, plane, cylinder, "
         "sphere, none); using \"box\"",
         [](const Level& l) { return first(l).mesh == LevelPiece::Mesh::Box; }},
        {"an unknown collider", R"({"pieces": [{"name": "A", "collider": "jelly"}]})",
         "level t.json: pieces[0] field \"collider\" is an unknown kind \"jelly\" (wanted one of none, solid, "
         "trigger); using \"none\"",
         [](const Level& l) { return first(l).collider == LevelPiece::Collider::None; }},
        {"a navmesh kind that is a number", R"({"pieces": [{"name": "A", "navMesh": 1}]})",
         "level t.json: pieces[0] field \"navMesh\" has the wrong type (wanted one of none, walkable, obstacle); "
         "using \"none\"",
         [](const Level& l) { return first(l).navMesh == LevelPiece::NavMesh::None; }},
        {"active as a word", R"({"pieces": [{"name": "A", "active": "yes"}]})",
         "level t.json: pieces[0] field \"active\" has the wrong type (wanted true or false); using true",
         [](const Level& l) { return first(l).active; }},
        {"a material nobody defined", R"({"pieces": [{"name": "A", "material": "gold"}]})",
         "level t.json: pieces[0] field \"material\" names no material \"gold\"; using the default look",
         [](const Level& l) { return first(l).material.empty(); }},
        {"a parent that comes later", R"({"pieces": [{"name": "A", "parent": "B"}, {"name": "B"}]})",
         "level t.json: pieces[0] field \"parent\" names no earlier piece \"B\"; using none",
         [](const Level& l) { return first(l).parent.empty(); }},
        {"a misspelt field", R"({"pieces": [{"name": "A", "positon": [1, 2, 3]}]})",
         "level t.json: pieces[0] field \"positon\" is unknown; it is ignored",
         [](const Level& l) { return first(l).position == Vec3(0); }},
        {"a name taken twice", R"({"pieces": [{"name": "A"}, {"name": "A"}]})",
         "level t.json: pieces[1] name \"A\" is taken; renamed \"A#2\"",
         [](const Level& l) { return l.pieces.size() == 2 && l.pieces[1].name == "A#2"; }},
        {"a colour above one", R"({"materials": {"mud": [2, 0, 0]}})",
         "level t.json: materials field \"mud\" is out of range (2, wanted 0 to 1); using [1, 1, 1, 1]",
         [](const Level& l) { return l.materials.at("mud") == Vec4(1); }},
        {"a colour of two numbers", R"({"materials": {"mud": [0.5, 0.5]}})",
         "level t.json: materials field \"mud\" has the wrong type (wanted three or four numbers); using [1, 1, 1, 1]",
         [](const Level& l) { return l.materials.at("mud") == Vec4(1); }},
        {"a light with no type", R"({"lights": [{"name": "L"}]})",
         "level t.json: lights[0] is missing field \"type\"; using \"point\"",
         [](const Level& l) { return l.lights.at(0).type == engine::Light::Type::Point; }},
        {"an unknown light", R"({"lights": [{"name": "L", "type": "laser"}]})",
         "level t.json: lights[0] field \"type\" is an unknown kind \"laser\" (wanted one of directional, point, "
         "spot); using \"point\"",
         [](const Level& l) { return l.lights.at(0).type == engine::Light::Type::Point; }},
        {"a null intensity", R"({"lights": [{"name": "L", "type": "point", "intensity": null}]})",
         "level t.json: lights[0] field \"intensity\" has the wrong type (wanted a number); using 1",
         [](const Level& l) { return l.lights.at(0).intensity == 1; }},
        {"a range that is a flag", R"({"lights": [{"name": "L", "type": "point", "range": true}]})",
         "level t.json: lights[0] field \"range\" has the wrong type (wanted a number); using 10",
         [](const Level& l) { return l.lights.at(0).range == 10; }},
        {"a spot wider than a half turn", R"({"lights": [{"name": "L", "type": "spot", "spotAngle": 200}]})",
         "level t.json: lights[0] field \"spotAngle\" is out of range (200, wanted 0 to 180); using 30",
         [](const Level& l) { return l.lights.at(0).spotAngle == 30; }},
        {"a marker with no position", R"({"markers": {"Spawn": [{"name": "S"}]}})",
         "level t.json: markers \"Spawn\"[0] is missing field \"position\"; using [0, 0, 0]",
         [](const Level& l) { return l.marker("S") && l.marker("S")->position == Vec3(0); }},
        {"a marker group that is not a list", R"({"markers": {"Spawn": {"position": [1, 0, 1]}}})",
         "level t.json: markers \"Spawn\" is not a list; skipped", [](const Level& l) { return l.markers.empty(); }},
        {"fog ending behind the eye", R"({"fog": {"end": -5}})",
         "level t.json: fog field \"end\" is out of range (-5, wanted at least 0); using 300",
         [](const Level& l) { return l.fog && l.fog->enabled && l.fog->end == 300; }},
        {"an ambient light that is a word", R"({"ambient": "dim"})",
         "level t.json: field \"ambient\" has the wrong type (wanted three or four numbers); using the scene's own",
         [](const Level& l) { return !l.ambient; }},
        {"a setting that is a word", R"({"settings": {"speed": "fast", "radius": 0.5}})",
         "level t.json: settings field \"speed\" is neither a finite number nor three; ignored",
         [](const Level& l) { return l.settings.numbers.size() == 1 && l.settings.numbers.at("radius") == 0.5f; }},
        {"an unknown section", R"({"sounds": []})", "level t.json: field \"sounds\" is unknown; it is ignored",
         [](const Level& l) { return l.pieces.empty(); }},
    };
    for (const BadField& c : cases) {
        // Declared inside the loop and ahead of the parse, so that a row's lines are caught and do
        // not mix with those of the row before.
        LogCapture log;
        const Level level = scenes::parseLevel("t.json", c.text);
        // Comparing whole vectors makes an extra line fail just as a missing or reworded one does.
        // The label tells which row it was, as the rows share this one statement.
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line}) << c.what;
        // A plain mismatch is recorded and the loop goes on to the next row. Predicates that use
        // at() throw when the entry was dropped instead of defaulted, and that ends the test at
        // this row.
        EXPECT_TRUE(c.fallback(level)) << c.what;
    }
}

// Settings are checked in two stages. Parsing keeps a finite number or a vector of three without
// judging it; the allowed minimum and the fallback come from the caller at the moment of reading,
// so that is also when the complaint is logged.
TEST(LevelFile, ASettingMissingOrOutOfRangeGivesTheCallersFallbackWithALine) {
    // One capture spans the parse and the reads, so lines pile up and the last comparison sees
    // them in the order of the calls. Moving a read means moving its expected line too.
    LogCapture log;
    const Level level =
        scenes::parseLevel("t.json", R"({"settings": {"speed": -2, "size": [1, 2, 3], "radius": 0.5}})");
    // A speed of -2 passes here in silence, because the parser does not know what minimum the
    // reader will ask for.
    ASSERT_TRUE(log.lines.empty());
    EXPECT_EQ(level.settings.number("radius", 9), 0.5f);
    EXPECT_EQ(level.settings.vector("size", Vec3(9)), Vec3(1, 2, 3));
    // Checked between the good reads and the bad ones, so that a line logged by a successful read
    // is not mistaken for one of the four expected later.
    EXPECT_EQ(log.lines, std::vector<std::string>{});
    // The third argument is the lowest value accepted, and the bound itself counts as good ("at
    // least 0"). Here -2 is below 0, so the caller's 3 comes back.
    EXPECT_EQ(level.settings.number("speed", 3, 0), 3.0f);
    // No minimum is passed, so the missing key is the sole reason for the fallback.
    EXPECT_EQ(level.settings.number("height", 2), 2.0f);
    EXPECT_EQ(level.settings.number("size", 4), 4.0f);  // a vector is not a number
    // The minimum holds for the components one by one: 2 and 3 pass 1.5 but 1 does not, and the
    // whole vector gives way to (5, 5, 5) with no good components kept.
    EXPECT_EQ(level.settings.vector("size", Vec3(5), 1.5f), Vec3(5));
    // A missing key and a key holding a vector give the same wording, "no number setting", as
    // "height" and "size" show. The file name in these lines comes from the level, which keeps it
    // after parsing.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "level t.json: setting \"speed\" is out of range (-2, wanted at least 0); using 3",
                             "level t.json: no number setting \"height\"; using 2",
                             "level t.json: no number setting \"size\"; using 4",
                             "level t.json: setting \"size\" is out of range ([1, 2, 3], wanted at least 1.5); using "
                             "[5, 5, 5]"}));
}

// A failed read is reported by the log and an empty level, not by an exception, so a caller that
// must have content has to check for pieces itself. The line names the path just as it was passed
// in.
TEST(LevelFile, AFileThatCannotBeReadGivesAnEmptyLevelAndOneLine) {
    LogCapture log;
    const Level level = scenes::loadLevel("/nonexistent/nowhere.json");
    EXPECT_TRUE(level.pieces.empty());
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"level /nonexistent/nowhere.json: cannot read the file; the level is empty"});
}

// Loads by bare name through GameContent, the route that finds the shipped files. The empty log is
// the real check: a misspelt field or an undefined material in either file would log a line and
// fail here, though the level would still load with defaults.
TEST(LevelFile, TheAuthoredLevelsReadWithoutAComplaint) {
    for (const char* name : {"shooter", "test_room"}) {
        LogCapture log;
        const Level level = scenes::GameContent::level(name);
        EXPECT_FALSE(level.pieces.empty()) << name;
        // marker() gives a null pointer for a name the level lacks, so this proves that a start
        // point exists but says nothing of where it lies.
        EXPECT_NE(level.marker("PlayerStart"), nullptr) << name;
        EXPECT_EQ(log.lines, std::vector<std::string>{}) << name;
    }
}

// A room: a floor, a crate with a reach trigger and a solid child, a hidden
// cupboard with a shelf, a lamp, two spawn points and fog.
constexpr const char* kRoom = R"({
  "materials": {"wood": [0.4, 0.3, 0.2], "stone": [0.5, 0.5, 0.5, 1]},
  "fog": {"color": [0.1, 0.1, 0.1, 1], "start": 2, "end": 20},
  "ambient": [0.3, 0.3, 0.4],
  "pieces": [
    {"name": "Floor", "position": [0, -0.5, 0], "size": [10, 1, 10], "material": "stone", "collider": "solid", "navMesh": "walkable"},
    {"name": "Crate", "position": [2, 0.5, 3], "rotation": [0, 90, 0], "material": "wood", "collider": "trigger", "colliderSize": [4, 2, 4]},
    {"name": "CrateBody", "parent": "Crate", "position": [0, 0, 1], "mesh": "none", "collider": "solid", "navMesh": "obstacle"},
    {"name": "Cupboard", "mesh": "none", "active": false},
    {"name": "Shelf", "parent": "Cupboard", "position": [-3, 1, -3], "material": "wood"}
  ],
  "lights": [{"name": "Lamp", "type": "spot", "color": [1, 0.9, 0.8], "intensity": 2, "range": 6, "spotAngle": 40, "position": [0, 3, 0], "rotation": [90, 0, 0]}],
  "markers": {"Spawn": [{"position": [4, 0, 4]}, {"name": "Far", "position": [-4, 0, -4], "rotation": [0, 180, 0]}]}
})";

// Builds the room above in a real scene and reads the result back through the engine's components.
// The file's values are chosen to differ from the parser's defaults where it matters, such as a
// light range of 6 against the default 10, so a field that was dropped on the way shows up.
TEST(LevelBuilder, PutsEachPieceLightAndMarkerIntoTheSceneAsTheFileSays) {
    testing_support::EngineFixture fx;
    // Lives outside the scene callback because the lambda fills it by reference and the checks
    // below look objects up through it.
    scenes::BuiltLevel built;
    {
        // Covers parsing and building together. The block ends this capture before the one further
        // down begins, which expects just the two lines of the failed lookups.
        LogCapture log;
        fx.scene(0, [&](engine::Scene& s) { built = scenes::buildLevel(s, scenes::parseLevel("room.json", kRoom)); });
        EXPECT_EQ(log.lines, std::vector<std::string>{});
    }
    fx.frames(1);

    engine::GameObject* crate = built.find("Crate");
    ASSERT_NE(crate, nullptr);
    // The crate has no parent, so its world position is the file's own, and these numbers are
    // exact in a float; plain equality is enough.
    EXPECT_EQ(crate->transform().position(), Vec3(2, 0.5f, 3));
    auto* reach = crate->getComponent<engine::BoxCollider>();
    ASSERT_NE(reach, nullptr);
    EXPECT_TRUE(reach->isTrigger());
    // The collider takes colliderSize, not the piece's size. The crate leaves its size at the
    // default of 1, so the drawn box stays one unit wide while the reach around it is 4 by 2 by 4.
    EXPECT_EQ(reach->size(), Vec3(4, 2, 4));
    // The child sits one metre along the crate's turned forward: +X.
    engine::GameObject* body = built.find("CrateBody");
    ASSERT_NE(body, nullptr);
    // Worked through: a yaw of 90 degrees turns the local offset (0, 0, 1) into (1, 0, 0), and
    // added to the crate's (2, 0.5, 3) that gives (3, 0.5, 3). The sine and cosine leave rounding
    // behind, hence the tolerance.
    EXPECT_NEAR(glm::distance(body->transform().position(), Vec3(3, 0.5f, 3)), 0, 1e-4f);
    EXPECT_FALSE(body->getComponent<engine::BoxCollider>()->isTrigger());
    // A mesh of "none" leaves out the renderer but not the collider or the navmesh source, so an
    // invisible piece can still block.
    EXPECT_EQ(body->getComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_FALSE(body->getComponent<engine::NavMeshSource>()->walkable);
    EXPECT_TRUE(built.find("Floor")->getComponent<engine::NavMeshSource>()->walkable);

    // Pieces of one material share it; the colour is the file's, alpha 1 when left out.
    auto* shelfLook = built.find("Shelf")->getComponent<engine::MeshRenderer>();
    auto* crateLook = crate->getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(shelfLook && crateLook);
    // Compares the material handles, not their colours: two separate materials of equal colour
    // would fail.
    EXPECT_EQ(shelfLook->materials.at(0), crateLook->materials.at(0));
    EXPECT_EQ(crateLook->materials.at(0)->color, Vec4(0.4f, 0.3f, 0.2f, 1));
    // The shelf's own entry does not switch it off; it is hidden through its parent, which is why
    // one check reads the object's own flag and the other the hierarchy. It also shows that the
    // built level's find returns inactive objects.
    EXPECT_FALSE(built.find("Cupboard")->activeSelf());
    EXPECT_FALSE(built.find("Shelf")->activeInHierarchy());

    auto* lamp = built.find("Lamp")->getComponent<engine::Light>();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->type, engine::Light::Type::Spot);
    EXPECT_EQ(lamp->intensity, 2);
    EXPECT_EQ(lamp->range, 6);
    EXPECT_EQ(lamp->spotAngle, 40);
    // Forward is +Z when unturned, and a pitch of +90 degrees swings it to -Y, so the y component
    // must be -1. A flipped sign in the rotation would give +1 and a lamp lighting the ceiling.
    EXPECT_NEAR(engine::forwardOf(lamp->transform().rotation()).y, -1, 1e-4f);  // pitched down at the floor

    const auto spawns = built.group("Spawn");
    // Stops the test on a wrong count, because the lines below index both entries.
    ASSERT_EQ(spawns.size(), 2u);
    // A marker without a name is called after its group and its index in it, "Spawn" and 0. A
    // named one keeps its name and can be reached both through the group and through find.
    EXPECT_EQ(spawns[0]->name, "Spawn0");
    EXPECT_EQ(spawns[1], built.find("Far"));
    EXPECT_EQ(spawns[1]->transform().position(), Vec3(-4, 0, -4));

    // Fog and ambient light belong to the scene, not to an object, so they are read from its
    // render settings. The ambient colour has three numbers in the file and gains an alpha of 1,
    // as materials do.
    const engine::RenderSettings& look = engine::renderSettings(fx.current());
    EXPECT_TRUE(look.fogEnabled);
    EXPECT_EQ(look.fogStartDistance, 2);
    EXPECT_EQ(look.fogEndDistance, 20);
    EXPECT_EQ(look.ambientColor, Vec4(0.3f, 0.3f, 0.4f, 1));

    // What the wiring asks for and the level lacks is reported, not fatal.
    LogCapture log;
    // A failed lookup is logged at the time of asking, not while building. The caller gets a null
    // pointer or an empty list and must be ready for it.
    EXPECT_EQ(built.find("Door"), nullptr);
    EXPECT_TRUE(built.group("Exit").empty());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"level room.json: no object \"Door\"",
                                                   "level room.json: no markers \"Exit\""}));
}

// Points the game's content at a copy of the real one for the test's life.
class ContentCopy {
public:
    // By the time this body runs, the temporary directory member has been constructed, so there is
    // a place to copy into. The environment variable is process-wide; two of these should not
    // overlap in time unless they are nested.
    ContentCopy() {
        // Asked for before the variable changes, so the copy is taken from the content in use
        // until now.
        std::filesystem::copy(scenes::GameContent::directory(), dir.path / "content",
                              std::filesystem::copy_options::recursive);
        // The text is copied into a string because the pointer getenv returns may stop being valid
        // once setenv runs. A null result leaves the optional empty.
        if (const char* old = std::getenv("GRISK_CONTENT_DIR")) previous_ = old;
        ::setenv("GRISK_CONTENT_DIR", (dir.path / "content").c_str(), 1);
    }
    // Puts the variable back for the tests that follow in the same process. This body runs before
    // the members are destroyed, so the variable no longer names the directory when that member
    // goes.
    ~ContentCopy() {
        if (previous_)
            ::setenv("GRISK_CONTENT_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("GRISK_CONTENT_DIR");
    }
    std::filesystem::path level(const std::string& name) const { return dir.path / "content" / "levels" / (name + ".json"); }

    testing_support::TempDir dir;

private:
    // Empty when the variable was not set at all, which differs from set to an empty string: the
    // first is undone with unsetenv, the second with setenv.
    std::optional<std::string> previous_;
};

// Follows one edit the whole way: the level file on disk, the scene loaded from it, and then the
// physics, which must agree with the transform.
TEST(LevelBuilder, ACrateMovedInTheShooterFileStandsAndBlocksAtItsNewPlace) {
    // Declared first so that it is destroyed last; the simulation further down is gone before the
    // variable is put back.
    ContentCopy content;
    nlohmann::json level;
    {
        // The inner block closes the reader before the same file is opened for writing below.
        std::ifstream in(content.level("shooter"));
        level = nlohmann::json::parse(in);
    }
    Vec3 old(0);
    // The height rests the crate on the ground: its centre at 0.75 and its top expected at 1.5
    // make a half height of 0.75, so its underside is at 0.
    const Vec3 moved(5, 0.75f, 5);
    for (auto& piece : level["pieces"])
        if (piece["name"] == "Crate0") {
            old = {piece["position"][0], piece["position"][1], piece["position"][2]};
            piece["position"] = {moved.x, moved.y, moved.z};
        }
    // Doubles as proof that Crate0 was found, since the vector stays zero when no piece matches.
    // It relies on the authored crate not standing at the origin.
    ASSERT_NE(old, Vec3(0));
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // simulation needs the finished file, which is why it is created further down.
    std::ofstream(content.level("shooter")) << level.dump(2);

    testing_support::TempDir data;
    testing_support::SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 3\nframes 2\n"), 0);
    engine::GameObject* crate = sim.driver->engine().scene().find("Crate0");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->transform().position(), moved);
    // A ray dropped from above strikes the crate's top at the new place and the ground at the old one.
    engine::RaycastHit hit;
    // The ray starts at (5, 10.75, 5), well above the crate, so it cannot begin inside the
    // collider; the strike at 1.5 is 9.25 units down.
    ASSERT_TRUE(engine::Physics::raycast(moved + Vec3(0, 10, 0), {0, -1, 0}, hit));
    EXPECT_EQ(hit.transform, &crate->transform());
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    ASSERT_TRUE(engine::Physics::raycast(old + Vec3(0, 10, 0), {0, -1, 0}, hit));
    // Together with the height of 0 below, this shows that no collider was left behind at the old
    // place.
    EXPECT_NE(hit.transform, &crate->transform());
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

// A material may be a bare colour list or an object with surface fields. The first half follows
// both forms into the built scene; the second parses a faulty object and checks that its good
// field outlives the bad ones.
TEST(LevelFile, AMaterialCanNameItsTexturesAndABadSurfaceFieldKeepsTheRest) {
    {
        LogCapture log;
        // Confined to the block with its capture, so that neither is still alive when the second
        // half starts its own log.
        testing_support::EngineFixture fx;
        scenes::BuiltLevel built;
        fx.scene(0, [&](engine::Scene& s) {
            built = scenes::buildLevel(s, scenes::parseLevel("t.json", R"({
                "materials": {"plaster": {"color": [0.9, 0.9, 0.8], "texture": "plaster", "normalMap": "plaster_n",
                                          "tiling": 2, "roughness": 0.7},
                              "mud": [0.3, 0.2, 0.1]},
                "pieces": [{"name": "Wall", "material": "plaster"}, {"name": "Ground", "material": "mud"}]})"));
        });
        EXPECT_EQ(log.lines, std::vector<std::string>{});
        const auto& wall = *built.find("Wall")->getComponent<engine::MeshRenderer>()->materials.at(0);
        EXPECT_EQ(wall.color, Vec4(0.9f, 0.9f, 0.8f, 1));
        EXPECT_EQ(wall.mainTexture, "plaster");
        EXPECT_EQ(wall.normalMap, "plaster_n");
        // The file's "tiling" ends up in worldTiling. The plain colour below gets 0 there and no
        // texture.
        EXPECT_EQ(wall.worldTiling, 2.0f);
        EXPECT_EQ(wall.roughness, 0.7f);
        const auto& ground = *built.find("Ground")->getComponent<engine::MeshRenderer>()->materials.at(0);
        EXPECT_TRUE(ground.mainTexture.empty());
        EXPECT_EQ(ground.worldTiling, 0.0f);
    }
    LogCapture log;
    // Three faults and one good field in a single material: texture is a number, roughness is
    // above 1 and shine is unknown, yet tiling must still come through as 1.5.
    const Level level = scenes::parseLevel(
        "t.json", R"({"materials": {"rust": {"texture": 3, "roughness": 2, "shine": 1, "tiling": 1.5}}})");
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "level t.json: materials.rust field \"texture\" has the wrong type (wanted a string); using \"\"",
                             "level t.json: materials.rust field \"roughness\" is out of range (2, wanted 0 to 1); using 1",
                             "level t.json: materials.rust field \"shine\" is unknown; it is ignored"}));
    // A missing colour is no fault: it reads as white without a line. Colours and surface fields
    // are kept in two maps under the same key, so code that renames or drops a material must treat
    // both.
    EXPECT_EQ(level.materials.at("rust"), Vec4(1));
    EXPECT_TRUE(level.surfaces.at("rust").texture.empty());
    EXPECT_EQ(level.surfaces.at("rust").tiling, 1.5f);
}

}  // namespace

namespace {

// Three pieces cover the three outcomes: a model with its own materials, the same model under the
// level's material, and a model whose file is absent.
TEST(LevelBuilder, APieceNamingAModelDrawsItsPartsAndAMissingOneIsABoxWithALine) {
    testing_support::EngineFixture fx;
    scenes::BuiltLevel built;
    LogCapture log;
    fx.scene(0, [&](engine::Scene& s) {
        built = scenes::buildLevel(s, scenes::parseLevel("props.json", R"({
            "materials": {"rust": [0.5, 0.2, 0.1]},
            "pieces": [{"name": "Crate", "model": "crate", "size": [2, 2, 2]},
                       {"name": "RustyCrate", "model": "crate", "material": "rust"},
                       {"name": "Ghost", "model": "no_such_model"}]})"));
    });
    auto* crate = built.find("Crate")->getComponent<engine::MeshRenderer>();
    auto* rusty = built.find("RustyCrate")->getComponent<engine::MeshRenderer>();
    auto* ghost = built.find("Ghost")->getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(crate && rusty && ghost);
    // Custom marks a mesh that came from a model and not one of the built-in shapes, so a silent
    // fall back to the box would be caught here.
    EXPECT_EQ(crate->mesh->kind, engine::Mesh::Kind::Custom);
    EXPECT_GE(crate->materials.size(), 2u) << "the crate's planks and its edges";
    // Pointer equality: the second piece must reuse the loaded mesh. Its own size and material
    // therefore cannot be stored in the mesh.
    EXPECT_EQ(crate->mesh, rusty->mesh) << "one file read, one mesh shared";
    EXPECT_EQ(crate->transform().localScale(), Vec3(2));
    // The piece's material replaces the one on each part of the model, not just the first.
    for (const auto& m : rusty->materials) EXPECT_EQ(m->name, "rust");
    EXPECT_EQ(ghost->mesh->kind, engine::Mesh::Kind::Box);
    // Counting the lines shows that the two good pieces were silent. The next check matches just
    // the end of the message, which also shows that the .glb ending is added to the name given in
    // the file.
    EXPECT_EQ(log.lines.size(), 1u) << log.text();
    EXPECT_TRUE(log.contains("no_such_model.glb: no such file")) << log.text();
}

}  // namespace

namespace {

// A dressed piece: the model fills the piece's box on a child, turned as
// asked, while the piece itself keeps its collider and draws nothing.
TEST(LevelBuilder, APiecesLookFillsItsBoxOnAChildAndLeavesItsColliderAlone) {
    testing_support::EngineFixture fx;
    scenes::BuiltLevel built;
    fx.scene(0, [&](engine::Scene& s) {
        built = scenes::buildLevel(s, scenes::parseLevel("look.json", R"({
            "pieces": [{"name": "Shelf", "position": [1, 1, 0], "size": [0.6, 2, 2.2], "look": "shelves",
                        "lookRotation": [0, 90, 0], "collider": "solid"},
                       {"name": "Bad", "look": "../crate"}]})"));
    });
    engine::GameObject* shelf = built.find("Shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->getComponent<engine::MeshRenderer>(), nullptr) << "the piece's own box is not drawn";
    EXPECT_NE(shelf->getComponent<engine::BoxCollider>(), nullptr);
    // The child count is tested first because there may be no child to ask for; the null pointer
    // then stops the test at the assertion.
    engine::GameObject* look = shelf->transform().childCount() ? &shelf->transform().child(0).gameObject() : nullptr;
    ASSERT_NE(look, nullptr);
    // The child is named after its piece with "Look" added, the name by which other code can find
    // what draws a piece.
    EXPECT_EQ(look->name, "ShelfLook");
    auto* r = look->getComponent<engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    // The model's bounds, through the child's and the piece's transforms, are the piece's box.
    const engine::Aabb b = r->mesh->bounds;
    const engine::Mat4 m = look->transform().localToWorldMatrix();
    // Starts inside out, so that the first corner replaces both ends whatever its sign.
    Vec3 lo(1e9f), hi(-1e9f);
    // The three low bits of i pick a side per axis: 5 is binary 101, so it takes max x, min y and
    // max z. Both ends of the box are not enough, because after a turn other corners become the
    // extremes.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
        // The 1 in w makes the matrix apply its translation; with 0 the corners would stay around
        // the origin.
        const Vec3 w = Vec3(m * engine::Vec4(corner, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    for (int k = 0; k < 3; ++k) {
        // The piece is centred at (1, 1, 0) with half sizes 0.3, 1 and 1.1, which gives 0.7 to
        // 1.3, 0 to 2 and -1.1 to 1.1. The quarter turn swaps the model's x and z, so the fit has
        // to be worked out after turning or the shelf would be stretched along the wrong side.
        EXPECT_NEAR(lo[k], Vec3(0.7f, 0, -1.1f)[k], 1e-3f) << k;
        EXPECT_NEAR(hi[k], Vec3(1.3f, 2, 1.1f)[k], 1e-3f) << k;
    }
    EXPECT_EQ(built.find("Bad")->transform().childCount(), 0u) << "a look named by a path is refused";
}

}  // namespace
