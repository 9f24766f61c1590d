// Scene files, templates and the scene manager: validation with exact one-line errors,
// references, templates with overrides, includes, instantiate inside the call, and scene
// changes at the end of the frame (direct, held asynchronous, queued).

#include "platform/scene/scene.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/register.hpp"
#include "platform/scene/template.hpp"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// One ordered record for hooks, validation callbacks and, in the manager tests, the scene-loaded
// notification. Because they share it, a single comparison proves the order between them. SetUp
// empties it, and take() empties it again between the steps of a test.
std::vector<std::string> g_log;

// Carries one field of each kind the scene files have to fill: numbers, a string, an object
// reference, a component reference, a list of references, a template and a call. Its hooks do
// nothing but log, so a test reads the life of an object from g_log.
struct Probe : Component {
    int hp = 0;
    float speed = 0;
    std::string id;
    Ref<Object> target;
    Ref<Probe> peer;
    std::vector<Ref<Object>> levels;
    Template spawn;
    Call onHit;
    // Left out of describe, so a scene file cannot set it; only ping changes it.
    int pings = 0;

    void ping(int times) { pings += times; }
    // The id wins over the object's name, which lets a file choose the log name: the object "Tail"
    // with id "tail" logs "tail.create".
    std::string who() const { return id.empty() ? object().name() : id; }
    void onCreate() override { g_log.push_back(who() + ".create"); }
    void onEnable() override { g_log.push_back(who() + ".enable"); }
    // The value is logged as it stands when the step runs, so a test can tell whether a change
    // made after creation, such as hp=42, arrived in time.
    void onFirstFrame() override { g_log.push_back(who() + ".first hp=" + std::to_string(hp)); }
    void onDisable() override { g_log.push_back(who() + ".disable"); }
    void onDestroy() override { g_log.push_back(who() + ".destroy"); }

    // These names are the keys a component entry in a file may use. A key that is not registered
    // is an error, as "hpp" is in the table below, and "ping" is the one method a call in a file
    // can bind on a Probe.
    static void describe(TypeInfo<Probe>& t) {
        t.field("hp", &Probe::hp);
        t.field("speed", &Probe::speed);
        t.field("id", &Probe::id);
        t.field("target", &Probe::target);
        t.field("peer", &Probe::peer);
        t.field("levels", &Probe::levels);
        t.field("spawn", &Probe::spawn);
        t.field("onHit", &Probe::onHit);
        t.method("ping", &Probe::ping);
        t.validate([](const Probe& c, Validation& v) {
            // Naming the field puts it at the end of the reported path: hp -1 on the second
            // component of the first object gives /objects/0/components/1/hp.
            if (c.hp < 0) v.error("hp", "must not be negative");
        });
    }
};

// Has no fields or methods. It takes up a place in a component list, so that error paths show an
// index other than 0, and it is the component that lacks the method a call asks for.
struct Marker : Component {};

// A component with conventions on its object: two children tagged "end", and a reference
// that must be set (unless its template is built on its own, where the user sets it).
struct Pair : Component {
    // Checked by the validation hook only for being set; what it points at is left open.
    Ref<Object> anchor;
    static void describe(TypeInfo<Pair>& t) {
        t.field("anchor", &Pair::anchor);
        t.validate([](const Pair& c, Validation& v) {
            // Logged on every validation run, so tests can count the runs and place them among the
            // hooks. The anchor part appears only when the reference is already resolved at that
            // moment.
            g_log.push_back("validate " + c.object().name() +
                            (c.anchor ? " anchor=" + c.anchor->name() : ""));
            int ends = 0;
            // Looks at direct children only and ignores other tags: "end", "Mid", "end" counts as
            // 2.
            for (std::size_t i = 0; i < c.object().childCount(); ++i)
                if (c.object().child(i)->compareTag("end")) ++ends;
            // No field is named, so the error path stops at the component, for example
            // /objects/0/components/0. The anchor error below adds /anchor to it.
            if (ends != 2) v.error("needs two children tagged 'end'");
            // Both rules are checked on every run, so one component can report two errors.
            if (!c.anchor && !v.standalone()) v.error("anchor", "is required");
        });
    }
};

// Shared by the fixture and by the fresh runtimes of the malformed-file test. It has to run before
// a file that names these types is loaded, otherwise they are unknown component types.
void registerProbes(Runtime& rt) {
    rt.types().add<Probe>("Probe");
    rt.types().add<Marker>("Marker");
    rt.types().add<Pair>("Pair");
}

// Gives each test a runtime with the scene system installed and a folder of its own with scenes/
// and templates/. Tests write their files first and then load them, so what is tested is the real
// path through the disk.
struct SceneFixture : ::testing::Test {
    fs::path dir;
    Runtime rt;
    SceneManager* scenes = nullptr;

    void SetUp() override {
        g_log.clear();
        // The running test's name is part of the folder name, so tests running at the same time do
        // not write over each other's files.
        dir = fs::temp_directory_path() /
              ("bk_scene_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short never reached TearDown; its files would otherwise be found by
        // this one.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        registerProbes(rt);
        // The manager is registered in the runtime, where components reach it with
        // get<SceneManager>(). The fixture keeps a plain pointer for convenience.
        scenes = &installScene(rt, SceneConfig{(dir / "scenes").string(),
                                               (dir / "templates").string(),
                                               {"splash", "menu", "gameplay"}});
        // Scene files name layers by text, so "Vehicle" must be known before a file that uses it
        // is read.
        rt.get<Layers>().define(6, "Vehicle");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The parent folders are made on the way, so "scenes/missions/parts/p.json" needs no
    // preparation. An existing file is replaced, which is how tests change a scene between two
    // loads.
    std::string write(const std::string& rel, const std::string& text) {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        // The stream is a temporary: it is closed at the end of this statement, so the text is on
        // disk before anything loads it.
        std::ofstream(p) << text;
        return p.string();
    }
    // Builds the path in the form the loader puts at the front of its error lines, so it serves
    // for loading as well as for comparing.
    std::string scene(const std::string& rel) { return (dir / "scenes" / rel).string(); }
    // Returns the log and leaves it empty, so the next expectation covers only what happened since
    // this call. A bare take() throws away the lines of the setup.
    std::vector<std::string> take() { return std::exchange(g_log, {}); }
    void frame() { rt.frame(1.0 / 60); }
};

// --- validation ------------------------------------------------------------------------

struct BadCase {
    // Printed with a failure, since all cases run in one test.
    const char* what;
    // The test loads main.json, so each case has one; the other files are reached from it by an
    // include or a template.
    std::map<std::string, std::string> files;  // relative to scenes/ ("../templates/x.json")
    std::string error;                         // the first error; "@" = the scenes folder
};

// Syntax errors give line and column, errors of content give the path inside the JSON. In the
// first case the second line starts with two blanks and {"name": "A", which fills columns 1 to 15,
// so the extra comma is at column 16. Several cases put a correct component or object first, so
// that a wrong index in the path shows. An error inside an include or a template names that file,
// and its path starts anew there.
const BadCase kBadCases[] = {
    {"bad JSON",
     {{"main.json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}"}},
     "@/main.json: line 2, column 16: bad JSON: syntax error while parsing object key - "
     "unexpected ','; expected string literal"},
    {"number beyond a double",
     {{"main.json", "{\"objects\": [{\"name\": \"A\", \"position\": [1e999, 0, 0]}]}"}},
     "@/main.json: bad JSON: number overflow parsing '1e999'"},
    {"not a scene", {{"main.json", "[1, 2]"}}, "@/main.json: /: expected {\"objects\": [ ... ]}"},
    {"unknown component type",
     {{"main.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"}},
     "@/main.json: /objects/0/components/0/type: unknown component type 'Nope'"},
    {"unknown field",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "hpp": 1}]}]})"}},
     "@/main.json: /objects/0/components/0/hpp: unknown field 'hpp' of Probe"},
    {"wrong value type",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Marker"}, {"type": "Probe", "hp": "x"}]}]})"}},
     "@/main.json: /objects/0/components/1/hp: expected an integer"},
    {"relative path above the roots",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "../../B"}]}]})"}},
     "@/main.json: /objects/0/components/0/target: no object at '../../B': it goes above the "
     "scene's roots"},
    {"wrong element type inside an array",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "levels": [".", ".", 7]}]}]})"}},
     "@/main.json: /objects/0/components/0/levels/2: expected an object path"},
    {"unknown key on an object",
     {{"main.json", R"({"objects": [{"name": "A", "colour": "red"}]})"}},
     "@/main.json: /objects/0/colour: unknown key 'colour'"},
    {"reference to nothing",
     {{"main.json",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "target": "../Missing"}]}]}]})"}},
     "@/main.json: /objects/0/children/0/components/0/target: no object at '../Missing': '/A' "
     "has no child 'Missing'"},
    {"reference to nothing inside an array",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "levels": [".", "/A", "/Gone/X"]}]}]})"}},
     "@/main.json: /objects/0/components/0/levels/2: no object at '/Gone/X': there is no root "
     "'Gone'"},
    {"component reference to an object without it",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "B"}], "children": [{"name": "B"}]}]})"}},
     "@/main.json: /objects/0/components/0/peer: '/A/B' has no component Probe"},
    {"ambiguous path",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "W"}], "children": [{"name": "W"}, {"name": "W"}]}]})"}},
     "@/main.json: /objects/0/components/0/target: path 'W' is ambiguous: '/A' has 2 children "
     "named 'W'"},
    {"ambiguous root",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "../W"}]}, {"name": "W"}, {"name": "W"}]})"}},
     "@/main.json: /objects/0/components/0/target: path '../W' is ambiguous: 2 roots are named "
     "'W'"},
    {"unknown template",
     {{"main.json", R"({"objects": [{"template": "ghost"}]})"}},
     "@/main.json: /objects/0/template: unknown template 'ghost'"},
    {"unknown template in a field",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spawn": "ghost"}]}]})"}},
     "@/main.json: /objects/0/components/0/spawn: unknown template 'ghost'"},
    {"unknown layer",
     {{"main.json", R"({"objects": [{"name": "A", "layer": "Sky"}]})"}},
     "@/main.json: /objects/0/layer: unknown layer 'Sky'"},
    {"bad rotation",
     {{"main.json", R"({"objects": [{"name": "A", "rotation": [0, 90]}]})"}},
     "@/main.json: /objects/0/rotation: expected an array of 3 numbers (Euler degrees)"},
    {"include cycle",
     {{"main.json", R"({"objects": [{"include": "a.json"}]})"},
      {"a.json", R"({"objects": [{"name": "X"}, {"include": "main.json"}]})"}},
     "@/a.json: /objects/1/include: include cycle: @/main.json -> @/a.json -> @/main.json"},
    {"bad JSON after an include that is missing",
     {{"main.json", R"({"objects": [{"include": "none.json"}, {"name": }]})"}},
     "@/main.json: line 1, column 49: bad JSON: syntax error while parsing value - unexpected "
     "'}'; expected '[', '{', or a literal"},
    {"missing include",
     {{"main.json", R"({"objects": [{"include": "missions/none.json"}]})"}},
     "@/main.json: /objects/0/include: no file '@/missions/none.json'"},
    {"error inside an included file names that file",
     {{"main.json", R"({"objects": [{"name": "A"}, {"include": "missions/m.json"}]})"},
      {"missions/m.json",
       R"({"objects": [{"name": "M", "components": [{"type": "Probe", "hp": 1.5}]}]})"}},
     "@/missions/m.json: /objects/0/components/0/hp: expected an integer"},
    {"error inside a template names the template file",
     {{"main.json", R"({"objects": [{"template": "t"}]})"},
      {"../templates/t.json", R"({"name": "T", "children": [{"name": "C", "scael": [1, 1, 1]}]})"}},
     "@/../templates/t.json: /children/0/scael: unknown key 'scael'"},
    {"broken template named only by a field",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spawn": "bad"}]}]})"},
      {"../templates/bad.json", R"({"name": "B", "components": [{"type": "Nope"}]})"}},
     "@/main.json: /objects/0/components/0/spawn: template 'bad' has errors: "
     "@/../templates/bad.json: /components/0/type: unknown component type 'Nope'"},
    {"override of an object the template lacks",
     {{"main.json", R"({"objects": [{"template": "t", "set": {"Nope": {"Probe": {"hp": 2}}}}]})"},
      {"../templates/t.json", R"({"name": "T", "components": [{"type": "Probe"}]})"}},
     "@/main.json: /objects/0/set/Nope: template 't' has no object 'Nope'"},
    {"override of an unknown field",
     {{"main.json", R"({"objects": [{"template": "t", "set": {".": {"Probe": {"hq": 2}}}}]})"},
      {"../templates/t.json", R"({"name": "T", "components": [{"type": "Probe"}]})"}},
     "@/main.json: /objects/0/set/./Probe/hq: unknown field 'hq' of Probe"},
    // Validation hooks: the component's path and field, or the value that broke it.
    {"validation hook on a field",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Marker"}, {"type": "Probe", "hp": -1}]}]})"}},
     "@/main.json: /objects/0/components/1/hp: must not be negative"},
    {"validation hook on the children of the object",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Pair", "anchor": "E"}], "children": [{"name": "E", "tag": "end"}, {"name": "F"}]}]})"}},
     "@/main.json: /objects/0/components/0: needs two children tagged 'end'"},
    {"validation hook on a reference left empty",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Pair"}], "children": [{"tag": "end"}, {"tag": "end"}]}]})"}},
     "@/main.json: /objects/0/components/0/anchor: is required"},
    {"validation hook on a value set by a template instance",
     {{"main.json",
       R"({"objects": [{"name": "A"}, {"template": "t", "set": {"C": {"Probe": {"hp": -2}}}}]})"},
      {"../templates/t.json",
       R"({"name": "T", "children": [{"name": "C", "components": [{"type": "Probe", "hp": 1}]}]})"}},
     "@/main.json: /objects/1/set/C/Probe/hp: must not be negative"},
    {"validation hook inside a template names the template and the instance",
     {{"main.json", R"({"objects": [{"name": "A"}, {"template": "t", "name": "Mine"}]})"},
      {"../templates/t.json", R"({"name": "T", "components": [{"type": "Probe", "hp": -3}]})"}},
     "@/../templates/t.json: /components/0/hp: must not be negative (in the instance at "
     "@/main.json: /objects/1)"},
    {"validation hook inside a route's placed object",
     {{"main.json",
       R"({"objects": [{"name": "Road", "route": {"points": [[0, 0, 0], [0, 0, 50]], "place": [{"name": "Stop", "at": 10, "components": [{"type": "Probe", "hp": -4}]}]}}]})"}},
     "@/main.json: /objects/0/children/0/components/0/hp: must not be negative"},
    // Numbers the game could not use: a time or count beyond an int, a place off the world.
    {"a countdown beyond what a clock can count",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e10}]}]})"}},
     "@/main.json: /objects/0/components/0/speed: number 1e+10 is out of range (-1e+09 to "
     "1e+09)"},
    {"a position no float can hold",
     {{"main.json", R"({"objects": [{"name": "A", "position": [0, 0, 1e308]}]})"}},
     "@/main.json: /objects/0/position/2: number 1e+308 is out of range (-1e+06 to 1e+06)"},
    {"a scale beyond the world",
     {{"main.json", R"({"objects": [{"name": "A", "scale": [1, -2e6, 1]}]})"}},
     "@/main.json: /objects/0/scale/1: number -2e+06 is out of range (-1e+06 to 1e+06)"},
    {"a call argument beyond an int",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onHit": {"target": "/A", "method": "ping", "args": [3000000000]}}]}]})"}},
     "@/main.json: /objects/0/components/0/onHit/args/0: integer out of range"},
    // A binding that could only fail when it is used.
    {"a call of a method no component has",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onHit": {"target": "/A", "method": "pong"}}]}]})"}},
     "@/main.json: /objects/0/components/0/onHit/target: no component on '/A' has a method "
     "'pong'"},
    {"a call of a method the named component lacks",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Marker"}, {"type": "Probe", "onHit": {"target": "/A", "component": "Marker", "method": "ping", "args": [1]}}]}]})"}},
     "@/main.json: /objects/0/components/1/onHit/target: no component 'Marker' on '/A' has a "
     "method 'ping'"},
    {"an include outside the scene folder",
     {{"main.json", R"({"objects": [{"name": "A"}, {"include": "../templates/t.json"}]})"},
      {"../templates/t.json", R"({"objects": []})"}},
     "@/main.json: /objects/1/include: '@/../templates/t.json' is outside the scene folder @; "
     "include files from within it"},
    // A token of megabytes is cut in the line, which says how long it was.
    {"a huge unknown layer",
     {{"main.json",
       R"({"objects": [{"name": "A", "layer": ")" + std::string(100000, 'L') + R"("}]})"}},
     "@/main.json: /objects/0/layer: unknown layer '" + std::string(80, 'L') +
         "... (100000 bytes)'"},
    {"a huge unknown key",
     {{"main.json", R"({"objects": [{"name": "A", ")" + std::string(5000, 'k') + R"(": 1}]})"}},
     "@/main.json: /objects/0/" + std::string(80, 'k') + "... (5000 bytes): unknown key '" +
         std::string(80, 'k') + "... (5000 bytes)'"},
    {"validation hook inside a template named only by a field",
     {{"main.json",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spawn": "bad"}]}]})"},
      {"../templates/bad.json", R"({"name": "B", "components": [{"type": "Probe", "hp": -5}]})"}},
     "@/main.json: /objects/0/components/0/spawn: template 'bad' has errors: "
     "@/../templates/bad.json: /components/0/hp: must not be negative"},
};

TEST_F(SceneFixture, MalformedFilesGiveOneExactLineEach) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        // Files of an earlier case must go, or a template or include that should be missing might
        // be found.
        fs::remove_all(dir / "scenes");
        fs::remove_all(dir / "templates");
        // A name such as "../templates/t.json" becomes scenes/../templates/t.json and so lands in
        // the templates folder.
        for (auto& [rel, text] : c.files) write("scenes/" + rel, text);
        // The template cache would keep an earlier case's file: a fresh runtime each.
        Runtime local;
        registerProbes(local);
        // The build list keeps its default, because this test loads by path and does not go
        // through the manager.
        installScene(local, SceneConfig{(dir / "scenes").string(), (dir / "templates").string()});
        g_log.clear();
        // loadSceneFile returns its errors and leaves the manager's own error list out of it, so
        // each case can be judged from the result alone.
        LoadResult r = loadSceneFile(local, scene("main.json"));
        ASSERT_FALSE(r.ok());
        std::string expected = c.error;
        const std::string at = (dir / "scenes").string();
        // One case can hold several marks; the include cycle has four. The search starts from the
        // front each time, so it relies on the folder's path having no '@' of its own.
        for (auto p = expected.find('@'); p != std::string::npos; p = expected.find('@'))
            expected.replace(p, 1, at);
        // Template files are named by their own path.
        std::string first = r.errors.front();
        const std::string tdir = (dir / "templates").string();
        // The loader's text is brought into the table's form, with templates written as
        // scenes/../templates. That way one mark is enough for both folders.
        for (auto p = first.find(tdir); p != std::string::npos; p = first.find(tdir, p + 1))
            first.replace(p, tdir.size(), at + "/../templates");
        EXPECT_EQ(first, expected);
        // The exact text is compared for the first error only, but being a single line is required
        // of each.
        for (auto& e : r.errors) EXPECT_EQ(e.find('\n'), std::string::npos) << e;
        EXPECT_TRUE(r.roots.empty());
        // A frame gives an object or hook left over from the rejected scene the chance to show
        // itself before the checks below.
        local.frame(1.0 / 60);
        EXPECT_TRUE(local.sceneRoots().empty()) << "nothing half-loaded is left";
        // rfind with position 0 tests whether the line starts with the prefix. Validation may run
        // on a scene that is then rejected; creation, enabling and the rest may not.
        for (auto& l : g_log)
            EXPECT_EQ(l.rfind("validate ", 0), 0u) << "no hook ran on a rejected scene: " << l;
    }
}

TEST_F(SceneFixture, ValidationHooksRunAfterReferencesResolveAndBeforeAnythingActivates) {
    // The anchor is a forward reference; a template named by a field is checked on its own
    // (its reference leaves it, so it is not required) and again at each instantiate.
    write("templates/gate.json",
          R"({"name": "Gate", "components": [{"type": "Pair", "anchor": "/Post"}],
        "children": [{"tag": "end"}, {"tag": "end"}]})");
    // A comes before the Post it refers to, and it holds three children of which two carry the
    // tag. The file passes only if references are resolved and children are in place before the
    // hook runs.
    write("scenes/main.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Pair", "anchor": "../Post"}, {"type": "Probe", "spawn": "gate"}],
         "children": [{"tag": "end"}, {"name": "Mid"}, {"tag": "end"}]},
        {"name": "Post", "components": [{"type": "Probe"}]}]})");
    ASSERT_TRUE(loadSceneFile(rt, scene("main.json")).ok());
    // Gate is checked alone, so its "/Post" is still empty and no anchor is logged. A already sees
    // Post, although Post stands later in the file. Both validations come before the first
    // creation, and all creations come before the first enable.
    EXPECT_EQ(take(),
              (std::vector<std::string>{"validate Gate", "validate A anchor=Post", "A.create",
                                        "Post.create", "A.enable", "Post.enable"}));
    // The template was loaded along with the scene because a field names it; the field can be
    // passed on to instantiate directly.
    Object* gate = instantiate(rt, rt.findPath("/A")->getComponent<Probe>()->spawn);
    ASSERT_TRUE(gate);
    // This time the reference is looked up in the running scene, so the hook sees Post. Only the
    // first line matters: the check comes ahead of the new object's own hooks.
    EXPECT_EQ(take().front(), "validate Gate anchor=Post");

    // A template broken in itself is one line, with its first instance.
    write("templates/bare.json",
          R"({"name": "Bare", "components": [{"type": "Pair", "anchor": "/Post"}]})");
    // Neither instance has the two children, and B2's override changes only the anchor. The fault
    // lies in the template, so it must not be listed twice.
    write("scenes/two.json", R"({"objects": [{"template": "bare", "name": "B1"},
        {"template": "bare", "name": "B2", "set": {".": {"Pair": {"anchor": "/Post"}}}}]})");
    // The objects of main.json stay while this file is loaded and refused; the steps further down
    // still use /Post.
    LoadResult two = loadSceneFile(rt, scene("two.json"));
    EXPECT_EQ(two.errors, (std::vector<std::string>{
                              (dir / "templates" / "bare.json").string() +
                              ": /components/0: needs two children tagged 'end' (in the instance "
                              "at " +
                              scene("two.json") + ": /objects/0)"}));

    // At run time a broken instance is refused with its error line, and nothing of it stays.
    write("templates/loose.json", R"({"name": "Loose", "components": [{"type": "Pair"}]})");
    std::vector<std::string> lines;
    // Errors at run time have no result object to travel in, so the test picks the "log" events
    // out of the trace.
    rt.trace().addListener([&](const Trace::Json& e) {
        if (e["kind"] == "log") lines.push_back(e["text"].get<std::string>());
    });
    Template loose = rt.get<TemplateLibrary>().find("loose");
    // Loose lacks the tagged children, which no caller could be expected to add later, so even a
    // template built on its own is refused.
    EXPECT_EQ(instantiate(rt, loose), nullptr);
    ASSERT_FALSE(lines.empty());
    // The line ends without "in the instance at", because no scene file placed this object.
    EXPECT_EQ(lines.front(), (dir / "templates" / "loose.json").string() +
                                 ": /components/0: needs two children tagged 'end'");
    EXPECT_EQ(rt.findPath("/Loose"), nullptr);

    // What the caller sets after instantiating is not required of the template.
    write("templates/open.json", R"({"name": "Open", "components": [{"type": "Pair"}],
        "children": [{"tag": "end"}, {"tag": "end"}]})");
    // Open has its two children but no anchor, and passes: for a template built on its own,
    // standalone() is true and the anchor is not demanded.
    Object* open = instantiate(rt, rt.get<TemplateLibrary>().find("open"));
    ASSERT_TRUE(open);
    // Set by the caller after the call, which is the use that the standalone exception allows for.
    open->getComponent<Pair>()->anchor = rt.findPath("/Post")->ref();
}

TEST_F(SceneFixture, AllErrorsOfAFileAreReportedUpToACap) {
    std::string objs;
    // Each of the 80 objects has one unknown key, well above the cap. The comma goes in front of
    // every object except the first.
    for (int i = 0; i < 80; ++i) objs += std::string(i ? "," : "") + R"({"name": "O", "bogus": 1})";
    write("scenes/main.json", "{\"objects\": [" + objs + "]}");
    LoadResult r = loadSceneFile(rt, scene("main.json"));
    // The cap counts real errors, and the closing line comes on top: 50 errors and 1 notice make
    // 51.
    ASSERT_EQ(r.errors.size(), kMaxLoadErrors + 1);
    // The second entry belongs to the second object, so reading goes on past an error and keeps
    // the order of the file.
    EXPECT_EQ(r.errors[1], scene("main.json") + ": /objects/1/bogus: unknown key 'bogus'");
    EXPECT_EQ(r.errors.back(), "too many errors; stopped after 50");
}

TEST_F(SceneFixture, DuplicateNamesAreFineWhereNoPathGoesThroughThem) {
    // Two children share the name "W", but the reference goes to "Only", and nothing refers to the
    // twin roots. A path through "W" would be ambiguous, as the table above shows.
    write("scenes/main.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "target": "Only"}],
         "children": [{"name": "W"}, {"name": "W"}, {"name": "Only"}]},
        {"name": "A2"}, {"name": "A2"}]})");
    LoadResult r = loadSceneFile(rt, scene("main.json"));
    // The text after << is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(r.ok()) << r.errors.front();
    // A and both roots named A2: neither of the twins is dropped or merged.
    EXPECT_EQ(rt.sceneRoots().size(), 3u);
}

// --- building ----------------------------------------------------------------------------

TEST_F(SceneFixture, ReferencesResolveForwardAndRelativeToTheHoldingObject) {
    // There is a B below A and another B at the root, so a mix-up of relative and absolute paths
    // finds the wrong one. From A, "B/D" goes down to /A/B/D, while "/B/C" starts at the roots.
    write("scenes/main.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "target": "/B/C", "peer": "B/D"}],
         "children": [{"name": "B", "children": [{"name": "D", "components": [{"type": "Probe"}]}]}]},
        {"name": "B", "children": [
            {"name": "C", "components": [
                {"type": "Probe", "target": "..", "peer": "../../A",
                 "levels": [".", "../C", "/A/B/D"]}]}]}]})");
    LoadResult r = loadSceneFile(rt, scene("main.json"));
    ASSERT_TRUE(r.ok()) << r.errors.front();
    // Looked up through the runtime by absolute path, independently of the references under test.
    Object* a = rt.findPath("/A");
    Object* c = rt.findPath("/B/C");
    Object* d = rt.findPath("/A/B/D");
    ASSERT_TRUE(a && c && d);
    auto* pa = a->getComponent<Probe>();
    auto* pc = c->getComponent<Probe>();
    EXPECT_EQ(pa->target.get(), c) << "absolute, forward in the file";
    EXPECT_EQ(pa->peer.get(), d->getComponent<Probe>()) << "relative: a child path";
    // ".." from /B/C is the root object B.
    EXPECT_EQ(pc->target.get(), rt.findPath("/B"));
    // "../../A" climbs from C to B and then to the level of the roots, where it finds A. One more
    // step up would be an error.
    EXPECT_EQ(pc->peer.get(), pa);
    // Checked with ASSERT because the lines below index the list.
    ASSERT_EQ(pc->levels.size(), 3u);
    EXPECT_EQ(pc->levels[0].get(), c);
    // "../C" goes up to B and back down to C itself, so it means the same object as ".".
    EXPECT_EQ(pc->levels[1].get(), c);
    EXPECT_EQ(pc->levels[2].get(), d);
}

TEST_F(SceneFixture, AuthoredActiveRootsComeAliveAsOneBatchAndPoseLayerTagAreRead) {
    // Three ways of being off stand side by side: an inactive root, a disabled component on an
    // active root, and an inactive child below an active root.
    write("scenes/main.json", R"({"objects": [
        {"name": "A", "tag": "player", "layer": "Vehicle", "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": [2, 2, 2], "components": [{"type": "Probe"}]},
        {"name": "Off", "active": false, "components": [{"type": "Probe"}]},
        {"name": "C", "components": [{"type": "Probe", "enabled": false}],
         "children": [{"name": "Sleeping", "active": false, "components": [{"type": "Probe"}]}]}]})");
    LoadResult r = loadSceneFile(rt, scene("main.json"));
    ASSERT_TRUE(r.ok()) << r.errors.front();
    // C's component is disabled, yet it is created, because its object is active; only the enable
    // is left out. Off and Sleeping are inactive objects and log nothing at all.
    EXPECT_EQ(take(), (std::vector<std::string>{"A.create", "C.create", "A.enable"}))
        << "creation pass over the whole scene, then the enable pass";
    Object* a = rt.findPath("/A");
    EXPECT_EQ(a->tag(), "player");
    // Compared by name, so the test does not depend on the slot number that SetUp picked.
    EXPECT_EQ(a->layer(), rt.get<Layers>().index("Vehicle"));
    EXPECT_NEAR(a->localPosition().y, 2.0f, 1e-6);
    EXPECT_NEAR(a->localEulerAngles().y, 90.0f, 1e-3);
    EXPECT_NEAR(a->localScale().x, 2.0f, 1e-6);
    // activeSelf is the object's own flag as written in the file.
    EXPECT_FALSE(rt.findPath("/Off")->activeSelf());
    EXPECT_FALSE(rt.findPath("/C/Sleeping")->activeSelf());
    frame();
    // Only a component that was enabled gets its first-frame step, so C stays silent here although
    // it was created.
    EXPECT_EQ(take(), (std::vector<std::string>{"A.first hp=0"}));
}

TEST_F(SceneFixture, TemplatesWithOverridesAndExtraChildren) {
    // Barrel holds two components of the same type, and the first refers to something that does
    // not exist. The load can succeed only because each instance below replaces that reference.
    write("templates/turret.json", R"({"name": "Turret", "tag": "tank",
        "components": [{"type": "Probe", "hp": 5, "id": "root"}],
        "children": [{"name": "Barrel", "components": [
            {"type": "Probe", "hp": 1, "target": "../Missing"}, {"type": "Probe", "hp": 2}]}]})");
    // In "set", the outer key is a path inside the template, with "." for its root, and the inner
    // key is a component type. "Probe" means the first of that type and "Probe[1]" the second.
    // Name, position and layer stand on the instance itself and apply to its root.
    write("scenes/main.json", R"({"objects": [
        {"name": "Other"},
        {"template": "turret", "name": "T1", "position": [1, 2, 3], "layer": "Vehicle",
         "set": {"Barrel": {"Probe": {"hp": 9, "target": "/Other"}, "Probe[1]": {"enabled": false}},
                 ".": {"Probe": {"speed": 2.5}}},
         "components": [{"type": "Marker"}],
         "children": [{"name": "Extra"}]},
        {"template": "turret", "name": "T2", "active": false,
         "set": {"Barrel": {"Probe": {"target": ".."}}}}]})");
    LoadResult r = loadSceneFile(rt, scene("main.json"));
    ASSERT_TRUE(r.ok()) << r.errors.front() << " (an overridden reference is never resolved)";
    Object* t1 = rt.findPath("/T1");
    ASSERT_TRUE(t1);
    // The instance gives no tag, so the template's stays; the layer is the one the instance set.
    EXPECT_EQ(t1->tag(), "tank");
    EXPECT_EQ(t1->layer(), rt.get<Layers>().index("Vehicle"));
    EXPECT_NEAR(t1->localPosition().z, 3.0f, 1e-6);
    auto* root = t1->getComponent<Probe>();
    // Overrides work field by field: speed is replaced while hp keeps the 5 from the template.
    EXPECT_EQ(root->hp, 5);
    EXPECT_FLOAT_EQ(root->speed, 2.5f);
    // Components and children listed on the instance are added to the template's own.
    EXPECT_TRUE(t1->getComponent<Marker>());
    EXPECT_TRUE(t1->find("Extra"));
    std::vector<Probe*> barrel;
    // Collects both Probes in the order of the file, so index 0 is "Probe" and index 1 is
    // "Probe[1]" of the override.
    t1->find("Barrel")->getComponents(barrel);
    ASSERT_EQ(barrel.size(), 2u);
    EXPECT_EQ(barrel[0]->hp, 9);
    EXPECT_EQ(barrel[0]->target.get(), rt.findPath("/Other"));
    // Switched off by the override, which leaves hp at the template's 2.
    EXPECT_FALSE(barrel[1]->enabled());
    EXPECT_EQ(barrel[1]->hp, 2);
    Object* t2 = rt.findPath("/T2");
    EXPECT_FALSE(t2->activeSelf());
    // T1 set this same field to 9. A 1 here shows that the override went into T1's copy and not
    // into the template.
    EXPECT_EQ(t2->find("Barrel")->getComponent<Probe>()->hp, 1) << "instances are independent";
    // ".." is read from Barrel, the object that holds the component, and so leads to this
    // instance's root.
    EXPECT_EQ(t2->find("Barrel")->getComponent<Probe>()->target.get(), t2);
}

TEST_F(SceneFixture, IncludesExpandInPlaceRelativeToTheIncludingFile) {
    // A \u escape sends a file down the library's slower reading: each form includes the
    // other.
    for (const bool escaped : {false, true}) {
        SCOPED_TRACE(escaped ? "escaped" : "plain");
        // The plain pass escapes the name in the included file, the escaped pass the one in
        // main.json. Both spell the same names, "A" and "M1", so the expectations are the same for
        // both passes.
        const std::string a = escaped ? R"(\u0041)" : "A", m1 = escaped ? "M1" : R"(M\u0031)";
        write("scenes/main.json", R"({"objects": [{"name": ")" + a +
                                      R"("}, {"include": "missions/m.json"}, {"name": "C"}]})");
        write("scenes/missions/m.json",
              R"({"objects": [{"name": ")" + m1 +
                  R"(", "children": [{"include": "parts/p.json"}]}, {"name": "M2"}]})");
        write("scenes/missions/parts/p.json",
              R"({"objects": [{"name": "P", "components": [{"type": "Probe", "target": "/A"}]}]})");
        // Read either way, the document names every file; as trees, it holds each whole.
        for (const SceneHolding holding : {SceneHolding::Text, SceneHolding::Trees}) {
            // parseSceneFile only reads: no object exists yet, and the same files can be read once
            // for each way of holding them.
            std::vector<std::string> errors;
            auto doc = parseSceneFile(scene("main.json"), errors, holding);
            ASSERT_TRUE(doc);
            EXPECT_EQ(doc->paths(),
                      (std::vector<std::string>{scene("main.json"), scene("missions/m.json"),
                                                scene("missions/parts/p.json")}));
            if (holding == SceneHolding::Trees) {
                // Held as trees, the raw texts are not kept as well.
                EXPECT_TRUE(doc->texts.empty());
                // The file's own two entries, M1 and M2; the parts file included below M1 is kept
                // under its own path.
                EXPECT_EQ(doc->files.at(scene("missions/m.json"))["objects"].size(), 2u);
            }
        }
        // Starts again from the files, so this checks the whole way from disk to objects and not
        // the documents parsed above.
        LoadResult r = loadSceneFile(rt, scene("main.json"));
        ASSERT_TRUE(r.ok()) << r.errors.front();
        std::vector<std::string> names;
        for (auto& o : rt.sceneRoots()) names.push_back(o->name());
        // The include entry is replaced by the two roots of its file, at the place where it stood
        // between A and C.
        EXPECT_EQ(names, (std::vector<std::string>{"A", "M1", "M2", "C"}));
        // An include inside "children" adds to that parent, here M1. Its path "parts/p.json" was
        // read relative to missions/, the folder of the file that names it.
        Object* p = rt.findPath("/M1/P");
        ASSERT_TRUE(p);
        // "/A" stands in the innermost file but is looked up in the whole scene. It also finds the
        // name that was written with an escape.
        EXPECT_EQ(p->getComponent<Probe>()->target.get(), rt.findPath("/A"));
        // Loading a file does not clear the scene by itself; without this the second pass would
        // find the first pass's roots as well.
        rt.unloadScene();
    }
}

// --- instantiate -------------------------------------------------------------------------

TEST_F(SceneFixture, InstantiateRunsCreationAndEnableInsideTheCall) {
    // Tail refers once out of the template, to an object of the scene, and once up to its own
    // root. The two need different lookups when the template is built.
    write("templates/missile.json",
          R"({"name": "Missile", "components": [{"type": "Probe", "hp": 1}],
        "children": [{"name": "Tail", "components": [
            {"type": "Probe", "id": "tail", "target": "/Launcher", "peer": ".."}]}]})");
    write("templates/ghost.json",
          R"({"name": "Ghost", "active": false, "components": [{"type": "Probe"}]})");
    write(
        "scenes/main.json",
        R"({"objects": [{"name": "Launcher", "components": [{"type": "Probe", "spawn": "missile"}]}]})");
    ASSERT_TRUE(loadSceneFile(rt, scene("main.json")).ok());
    frame();
    // Drops the launcher's own creation, enable and first-frame lines.
    take();
    auto* launcher = rt.findPath("/Launcher")->getComponent<Probe>();
    // The template name from the file has become a usable template by the time the load returns.
    ASSERT_TRUE(launcher->spawn);
    EXPECT_EQ(launcher->spawn.name(), "missile");

    Object* m = instantiate(rt, launcher->spawn, Vec3{0, 5, 0}, fromEuler({0, 90, 0}));
    ASSERT_TRUE(m);
    // The order is that of a scene load: both objects are created, parent first, and only then is
    // either enabled. The log is full as soon as instantiate returns, with no frame in between.
    EXPECT_EQ(take(), (std::vector<std::string>{"Missile.create", "tail.create", "Missile.enable",
                                                "tail.enable"}));
    m->getComponent<Probe>()->hp = 42;  // written before its first-frame step
    auto* tail = m->find("Tail")->getComponent<Probe>();
    EXPECT_EQ(tail->target.get(), rt.findPath("/Launcher")) << "resolved where it is used";
    // A component reference given as a path yields the Probe on the object found there, not the
    // object.
    EXPECT_EQ(tail->peer.get(), m->getComponent<Probe>());
    // Without a parent, the position and rotation passed in are those in the world.
    EXPECT_NEAR(m->position().y, 5.0f, 1e-6);
    EXPECT_NEAR(m->eulerAngles().y, 90.0f, 1e-3);
    frame();
    // First-frame steps wait for the next frame, which gives the caller time to set values: 42 is
    // logged, not the template's 1.
    EXPECT_EQ(take(), (std::vector<std::string>{"Missile.first hp=42", "tail.first hp=0"}));

    // A template can also be fetched by name at run time, without a field that holds it.
    Template ghost = rt.get<TemplateLibrary>().find("ghost");
    // The "active": false of the template's root is kept, so creation is put off as well and not
    // just the enable.
    Object* g = instantiate(rt, ghost);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_TRUE(take().empty()) << "an inactive template runs nothing";

    // The last argument makes the object inactive from the start, so whatever is put below it
    // cannot come alive.
    Object& closed = rt.createObject("Closed", nullptr, false);
    Object* under = instantiate(rt, launcher->spawn, Vec3{}, Quat{}, &closed);
    ASSERT_TRUE(under);
    EXPECT_EQ(under->parent(), &closed);
    EXPECT_TRUE(under->activeSelf());
    EXPECT_TRUE(take().empty()) << "under an inactive parent only the flag is set";

    // An empty template handle gives a null result, so callers with an optional spawn field have
    // to test what they get back.
    EXPECT_EQ(instantiate(rt, Template{}), nullptr);
}

// --- the scene manager ---------------------------------------------------------------------

struct SceneManagerFixture : SceneFixture {
    // Filled by the subscriber; traced below is filled from the trace events. Kept apart, they
    // show that both ways of reporting a load agree, and neither is emptied by take().
    std::vector<int> loaded;
    std::vector<int> traced;
    void SetUp() override {
        // Must come first: it makes the folder, the runtime's types and the manager that the lines
        // below use.
        SceneFixture::SetUp();
        write("scenes/splash.json",
              R"({"objects": [{"name": "Loader", "components": [{"type": "Probe"}]},
                             {"name": "Logo", "components": [{"type": "Probe"}]}]})");
        write("scenes/menu.json",
              R"({"objects": [{"name": "Menu", "components": [{"type": "Probe"}]}]})");
        write("scenes/gameplay.json",
              R"({"objects": [{"name": "Game", "components": [{"type": "Probe"}]}]})");
        // The index also goes into g_log, which puts the notification in order with the hooks of
        // the old and the new scene.
        scenes->subscribeLoaded([this](int i) {
            loaded.push_back(i);
            g_log.push_back("loaded " + std::to_string(i));
        });
        // The listener sees events of other kinds too, so the kind is checked before "index" is
        // read.
        rt.trace().addListener([this](const Trace::Json& e) {
            if (e["kind"] == "scene") traced.push_back(e["index"].get<int>());
        });
    }
};

TEST_F(SceneManagerFixture, DirectLoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
    // No frame is needed: the scene is in place when loadNow returns.
    ASSERT_TRUE(scenes->loadNow(0));
    // Loader and Logo come from the same file and differ only in this mark, so it alone decides
    // which of them stays.
    rt.markSurvive(*rt.findPath("/Loader"));
    frame();
    take();
    // Needs no registration, since it is added from code and no file names it. It asks again in
    // every frame it runs, but goes away with Logo at the end of the first one, so there is a
    // single request.
    struct Requester : Component {
        void onFrame() override {
            runtime().get<SceneManager>().loadScene(1);
            g_log.push_back("requested");
        }
    };
    auto& req = rt.findPath("/Logo")->addComponent<Requester>();
    (void)req;
    frame();
    // "requested" comes first because the request is only queued during the frame. Loader has a
    // Probe as well, and the lack of any line from it shows that it was neither disabled nor
    // destroyed.
    EXPECT_EQ(take(), (std::vector<std::string>{"requested", "Logo.disable", "Logo.destroy",
                                                "Menu.create", "Menu.enable", "loaded 1"}))
        << "old scene gone, new batch, then the notification, all at the frame's end";
    EXPECT_EQ(scenes->activeSceneIndex(), 1);
    EXPECT_TRUE(rt.findPath("/Loader")) << "the survivor is kept";
    EXPECT_FALSE(rt.findPath("/Logo"));
    frame();
    // The notification came before this step, so a subscriber can still prepare the new scene's
    // objects.
    EXPECT_EQ(take(), (std::vector<std::string>{"Menu.first hp=0"}));
    // A load through loadNow is traced in the same way as one from the queue.
    EXPECT_EQ(traced, (std::vector<int>{0, 1}));
}

TEST_F(SceneManagerFixture, AsyncLoadHoldsAtNineTenthsUntilAllowed) {
    ASSERT_TRUE(scenes->loadNow(0));
    auto op = scenes->loadSceneAsync("gameplay");
    // Set before the first frame, though the first three frames would only read ahead anyway.
    op->setAllowActivation(false);
    std::vector<float> progress;
    // Three frames to read ahead, then three in which the finished load waits.
    for (int i = 0; i < 6; ++i) {
        frame();
        progress.push_back(op->progress());
        EXPECT_FALSE(op->done());
        EXPECT_EQ(scenes->activeSceneIndex(), 0);
    }
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[1], 0.6f);
    // From the third frame on the value must stand still, however long the hold lasts.
    for (int i = 2; i < 6; ++i) EXPECT_FLOAT_EQ(progress[i], 0.9f);
    take();
    op->setAllowActivation(true);
    // One frame is enough, because the read-ahead is already done and only the switch is left.
    frame();
    EXPECT_TRUE(op->done());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes->activeSceneIndex(), 2);
    EXPECT_EQ(loaded.back(), 2);
    EXPECT_TRUE(rt.findPath("/Game"));
}

TEST_F(SceneManagerFixture, RequestsAreQueuedAndEachReplacesTheCurrentScene) {
    ASSERT_TRUE(scenes->loadNow(0));
    // The load of scene 0 was recorded too; it is dropped so that the lists below start with the
    // requests.
    loaded.clear();
    auto held = scenes->loadSceneAsync(1);
    held->setAllowActivation(false);
    scenes->loadScene(2);  // waits behind the held load
    // Three frames of reading and two of holding. The direct load of 2 would be ready in the
    // first, but the held one stands in front of it.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(loaded.empty());
    held->setAllowActivation(true);
    frame();
    // Both were in the queue when the frame's end began, so both run in that one step and in the
    // order of the requests.
    EXPECT_EQ(loaded, (std::vector<int>{1, 2}));
    EXPECT_EQ(scenes->activeSceneIndex(), 2);
    // Menu was built and replaced within the same frame; each request runs in full, even if its
    // scene lasts no longer than that.
    EXPECT_FALSE(rt.findPath("/Menu"));

    scenes->loadScene(0);
    scenes->loadScene(1);
    frame();
    EXPECT_EQ(loaded, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(scenes->activeSceneIndex(), 1);
    // A single root is left, so the scenes replaced each other and did not pile up.
    EXPECT_EQ(rt.sceneRoots().size(), 1u);
}

TEST_F(SceneManagerFixture, ALoadRequestedByTheNotificationWaitsForTheNextFrameEnd) {
    ASSERT_TRUE(scenes->loadNow(0));
    int id = 0;
    // The callback needs its own id, which is known only once subscribeLoaded has returned.
    // Capturing by reference works because it is not called before then.
    id = scenes->subscribeLoaded([&](int i) {
        if (i == 1) scenes->loadScene(2);
        scenes->unsubscribeLoaded(id);  // removing itself while being called
    });
    scenes->loadScene(1);
    frame();
    // The request for 2 came in while 1 was being announced. It was not part of that step's count,
    // so scene 1 gets its frame first.
    EXPECT_EQ(scenes->activeSceneIndex(), 1);
    frame();
    EXPECT_EQ(scenes->activeSceneIndex(), 2);
    // The fixture's own subscriber stands before this one in the list and is not disturbed by the
    // removal.
    EXPECT_EQ(loaded, (std::vector<int>{0, 1, 2}));
}

TEST_F(SceneManagerFixture, AnUnknownSceneNameFailsTheRequest) {
    // The name is looked up when the request is made, so the failure shows at once and without a
    // frame.
    auto op = scenes->loadSceneAsync("credits");
    EXPECT_TRUE(op->failed());
    // The manager itself counts as failed too, so a caller that ignores the returned operation can
    // still find out.
    ASSERT_TRUE(scenes->failed());
    EXPECT_EQ(scenes->errors().front(),
              "scene load: scene 'credits' is not in the build list (3 scenes)");
}

TEST_F(SceneManagerFixture, ABadFileIsReportedAndNothingOfItRuns) {
    ASSERT_TRUE(scenes->loadNow(0));
    // The first object is correct and the second is not. A loader that builds as it reads would
    // leave Menu behind, and that is what the checks below look for.
    write("scenes/menu.json", R"({"objects": [{"name": "Menu", "components": [{"type": "Probe"}]},
        {"name": "Broken", "components": [{"type": "Nope"}]}]})");
    std::vector<std::string> reported;
    // The handler gets the errors of this failure, and errors() keeps them for later.
    scenes->setErrorHandler([&](const std::vector<std::string>& e) { reported = e; });
    take();
    scenes->loadScene(1);
    frame();
    ASSERT_TRUE(scenes->failed());
    EXPECT_EQ(reported, (std::vector<std::string>{
                            scene("menu.json") +
                            ": /objects/1/components/0/type: unknown component type 'Nope'"}));
    // Lines from Loader and Logo are expected here, as they are destroyed; what must not appear is
    // a hook of the new scene.
    for (auto& l : take()) EXPECT_EQ(l.find("Menu"), std::string::npos) << l;
    // The unknown type is found while building, after the old scene has been unloaded, so neither
    // scene is left.
    EXPECT_TRUE(rt.sceneRoots().empty());
    // The index is set only after a build without errors.
    EXPECT_NE(scenes->activeSceneIndex(), 1);
    EXPECT_TRUE(loaded.size() == 1 && loaded[0] == 0) << "no notification for a failed load";
}

TEST_F(SceneManagerFixture, AReloadThatDoesNotLoadLeavesTheRunningSceneAsItWas) {
    ASSERT_TRUE(scenes->loadNow(2));
    // Kept as an address to prove below that the very same object is still there, and not an equal
    // one built again.
    Object* game = rt.findPath("/Game");
    frame();
    take();
    // The new file names a root that only the running scene has: the reload would lose it.
    write(
        "scenes/gameplay.json",
        R"({"objects": [{"name": "Next", "components": [{"type": "Probe", "id": "next", "target": "/Game"}]}]})");
    // Starts with a line of its own, because an empty list would mean success: this way a callback
    // that never ran can be told from one that reported no errors.
    std::vector<std::string> reported = {"not called"};
    scenes->reloadActive([&](const std::vector<std::string>& e) { reported = e; });
    frame();
    // /Game does exist in the running scene, but the check looks only at what the new file would
    // bring.
    EXPECT_EQ(reported, (std::vector<std::string>{
                            scene("gameplay.json") +
                            ": /objects/0/components/0/target: no object at '/Game': there is no "
                            "root 'Game'"}));
    // A reload that is refused does not count as a failed load, so the program is not told to
    // stop.
    EXPECT_FALSE(scenes->failed());
    frame();
    EXPECT_EQ(rt.findPath("/Game"), game);
    EXPECT_EQ(rt.findPath("/Next"), nullptr) << "nothing of the trial is left";
    EXPECT_TRUE(take().empty()) << "no hook ran, on either scene";
    // Only "scene" events are collected, and the refused reload writes none; the 2 is from
    // loadNow.
    EXPECT_EQ(traced, (std::vector<int>{2}));

    write("scenes/gameplay.json",
          R"({"objects": [{"name": "Next", "components": [{"type": "Probe", "id": "next"}]}]})");
    // The list still holds the error from before, so finding it empty afterwards proves that this
    // call reported success.
    scenes->reloadActive([&](const std::vector<std::string>& e) { reported = e; });
    frame();
    EXPECT_TRUE(reported.empty());
    // Now the old scene is really replaced, unlike after the first attempt.
    EXPECT_EQ(rt.findPath("/Game"), nullptr);
    ASSERT_NE(rt.findPath("/Next"), nullptr);
    // A successful reload is traced as a load of the same index.
    EXPECT_EQ(traced, (std::vector<int>{2, 2}));
}

TEST(Layers, NamesIndicesAndMasks) {
    Layers l;
    EXPECT_EQ(l.index("Default"), 0);
    EXPECT_EQ(l.index("Minimap"), -1) << "only slot 0 is named before a list is read";
    // loadJson returns the error text, so an empty string means that the list was taken. A name's
    // place in the list is its slot: "MapWater" is the fourth entry and gets 3.
    ASSERT_EQ(l.loadJson(nlohmann::json::parse(R"({"layers": ["Default", "UI", "plane",
                  "MapWater", "Minimap"]})"),
                         "layers.json"),
              "");
    EXPECT_EQ(l.name(l.index("Minimap")), "Minimap");
    EXPECT_EQ(l.index("MapWater"), 3);
    EXPECT_EQ(l.index("nope"), -1);
    // Each known name adds the bit of its slot to the mask.
    EXPECT_EQ(l.mask({"plane", "MapWater"}),
              Layers::bit(l.index("plane")) | Layers::bit(l.index("MapWater")));
    // An unknown name adds nothing, so a mask made only of such names matches no layer.
    EXPECT_EQ(l.mask({"nope"}), 0u);
    // Slots may be filled by hand beyond the end of the list, and gaps between them are fine.
    EXPECT_TRUE(l.define(20, "Custom"));
    EXPECT_EQ(l.index("Custom"), 20);
    // There are 32 slots, 0 to 31, so 32 is the first number refused.
    EXPECT_FALSE(l.define(32, "Out"));
}

// A damaged list is one line naming the JSON path and the cause, and renames nothing.
TEST(Layers, DamagedListsAreNamedAndChangeNothing) {
    struct Case {
        const char* text;
        // Compared only as the beginning of the message, so an entry may stop short of the full
        // text.
        const char* error;
    };
    // Makes the names L0 to L32, which is 33 and one more than there are slots. It has to outlive
    // the table below, which keeps a pointer into this string.
    const std::string many = [] {
        std::string s = R"({"layers": [)";
        for (int i = 0; i < 33; ++i) s += (i ? ", \"L" : "\"L") + std::to_string(i) + "\"";
        return s + "]}";
    }();
    const Case cases[] = {
        {R"(["Default"])", "layers.json: expected {\"layers\""},
        {R"({"layers": ["Default", 3]})", "layers.json: /layers/1: expected a layer name"},
        {R"({"layers": ["Default", ""]})", "layers.json: /layers/1: expected a layer name"},
        {R"({"layers": ["Default", "UI", "UI"]})",
         "layers.json: /layers/2: \"UI\" names slot 1 already"},
        {many.c_str(), "layers.json: /layers: 33 names, at most 32 slots"},
    };
    for (const Case& c : cases) {
        Layers l;
        // Stands in slot 1, where the second name of a list would go. In the case with "UI" twice
        // the first "UI" is valid, so a reader that stored names while checking them would have
        // replaced "Kept" before it met the duplicate.
        l.define(1, "Kept");
        std::string err = l.loadJson(nlohmann::json::parse(c.text), "layers.json");
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.text << " gave: " << err;
        // The old name must still be found at its old slot, which shows that the list was refused
        // as a whole.
        EXPECT_EQ(l.index("Kept"), 1) << c.text;
    }
}

}  // namespace
