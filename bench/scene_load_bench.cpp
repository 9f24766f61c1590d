// Loading a generated scene file of 1k, 5k and 20k objects (parse, build, validate, resolve,
// batch) and unloading it. The cost per object should stay flat as the file grows.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/scene/register.hpp"
#include "platform/scene/scene.hpp"

namespace {

struct Crate : plat::Component {
    int hp = 0;
    float mass = 1;
    plat::Vec3 size{1, 1, 1};
    std::string label;
    plat::Ref<plat::Object> link;
    int created = 0;
    void onCreate() override { ++created; }
    static void describe(plat::TypeInfo<Crate>& t) {
        t.field("hp", &Crate::hp);
        t.field("mass", &Crate::mass);
        t.field("size", &Crate::size);
        t.field("label", &Crate::label);
        t.field("link", &Crate::link);
    }
};

struct Tagged : plat::Component {};

// `roots` roots with 4 children each; every object has components, every child a reference.
std::string writeScene(int roots) {
    std::string s = "{\"objects\": [\n";
    for (int r = 0; r < roots; ++r) {
        s += fmt::format(
            R"({{"name": "Group{0}", "tag": "g", "layer": "Default", "position": [{0}, 0, 1],)"
            R"( "rotation": [0, {1}, 0], "components": [{{"type": "Crate", "hp": {0}, "mass": 2.5,)"
            R"( "size": [1, 2, 3], "label": "group"}}, {{"type": "Tagged"}}], "children": [)",
            r, r % 360);
        for (int c = 0; c < 4; ++c) {
            s += fmt::format(
                R"({}{{"name": "Part{}", "position": [0, {}, 0], "components": [{{"type": "Crate",)"
                R"( "hp": 1, "link": "{}"}}]}})",
                c ? ", " : "", c, c, c == 0 ? ".." : "../Part0");
        }
        s += r + 1 < roots ? "]},\n" : "]}\n";
    }
    s += "]}\n";
    // Named by the process: two benchmark runs at once must not write each other's file.
    auto path = std::filesystem::temp_directory_path() /
                fmt::format("bk_scene_load_bench_{}.json", ::getpid());
    std::ofstream(path) << s;
    return path.string();
}

void BM_SceneLoad(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int roots = objects / 5;
    const std::string path = writeScene(roots);
    plat::Runtime rt;
    rt.types().add<Crate>("Crate");
    rt.types().add<Tagged>("Tagged");
    plat::installScene(rt, {});
    for (auto _ : state) {
        plat::LoadResult r = plat::loadSceneFile(rt, path);
        if (!r.ok() || r.roots.size() != static_cast<std::size_t>(roots)) {
            state.SkipWithError(r.ok() ? "wrong root count" : r.errors.front().c_str());
            break;
        }
        benchmark::DoNotOptimize(r.roots.data());
        state.PauseTiming();
        rt.unloadScene();
        state.ResumeTiming();
    }
    state.counters["us_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * objects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}
BENCHMARK(BM_SceneLoad)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Unloading a loaded scene of 1k, 5k and 20k objects: every handler runs, every object is
// freed. The cost per object should stay flat as the scene grows.
void BM_SceneUnload(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int roots = objects / 5;
    const std::string path = writeScene(roots);
    plat::Runtime rt;
    rt.types().add<Crate>("Crate");
    rt.types().add<Tagged>("Tagged");
    plat::installScene(rt, {});
    for (auto _ : state) {
        state.PauseTiming();
        plat::LoadResult r = plat::loadSceneFile(rt, path);
        if (!r.ok() || rt.sceneRoots().size() != static_cast<std::size_t>(roots)) {
            state.SkipWithError(r.ok() ? "wrong root count" : r.errors.front().c_str());
            break;
        }
        state.ResumeTiming();
        rt.unloadScene();
    }
    if (!rt.sceneRoots().empty()) state.SkipWithError("roots left after the unload");
    state.counters["us_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * objects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}
// Each measured unload waits on an untimed load some thirty times as long: half a second
// of unloading is enough.
BENCHMARK(BM_SceneUnload)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// The share of the load that is reading the file and checking its JSON (no objects made;
// each root is read as a tree while it is built).
void BM_SceneParse5000(benchmark::State& state) {
    const std::string path = writeScene(1000);
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto doc = plat::parseSceneFile(path, errors);
        benchmark::DoNotOptimize(doc.get());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SceneParse5000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
