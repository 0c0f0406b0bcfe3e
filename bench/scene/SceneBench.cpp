// Building scenes from text: objects per second for plain objects with fields and
// references, and for prefab instances with overrides.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Json.h"
#include "platform/scene/SceneBuild.h"

using namespace rl;

namespace {
// The component that both benchmark scenes attach by the type name "Crate". It has to be
// registered before any text naming it is loaded, which buildAndDrop does.
class Crate : public Component {
    RL_CLASS(Crate, Component)
public:
    // These names are the keys the scene text uses, so a renamed one must change in plainScene and
    // in the prefab text too.
    static void bind(ClassBuilder<Crate>& b) {
        b.field("health", &Crate::health);
        b.field("label", &Crate::label);
        b.field("next", &Crate::next);
        b.field("offset", &Crate::offset);
    }
    float health = 1;
    std::string label;
    // Comes from a {"ref": id} entry; stays null where the text gives none, as on the prefab's
    // Head.
    GameObject* next = nullptr;
    Vec3 offset;
};

// n objects, each with a child, a component and a reference to its neighbour.
std::string plainScene(int n) {
    // The references form a ring: with n = 100, o0 points to o1 and o99 to (99 + 1) % 100 = o0.
    // All but the last name an object that comes later in the text.
    std::ostringstream s;
    s << "{\"objects\": [";
    for (int i = 0; i < n; ++i) {
        s << (i ? "," : "") << "{\"id\": \"o" << i << "\", \"name\": \"Crate" << i << "\", \"position\": [" << i
          << ", 0, 2], \"components\": [{\"type\": \"Crate\", \"health\": 3.5, \"label\": \"c\", \"offset\": [1, 2, 3],"
          << " \"next\": {\"ref\": \"o" << (i + 1) % n
          << "\"}}], \"children\": [{\"name\": \"Lid\", \"position\": [0, 1, 0]}]}";
    }
    s << "]}";
    return s.str();
}

// Times loading, building, activating and unloading together. Unloading by handle in each pass
// keeps the world from growing. The text must hold st.range(0) top-level objects, or the item rate
// is wrong.
void buildAndDrop(benchmark::State& st, const std::string& text) {
    World world;
    setLogQuiet(true);
    registerClass<Crate>();
    int handle = 10;
    for (auto _ : st) {
        SceneBuild b(world, "bench", {nullptr, handle, true});
        if (!b.loadText(text) || !b.runAll()) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            st.SkipWithError(b.error().c_str());
            break;
        }
        b.activate();
        world.unloadScene(handle);
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
    setLogQuiet(false);
}

void BM_PlainObjects(benchmark::State& st) { buildAndDrop(st, plainScene(int(st.range(0)))); }
BENCHMARK(BM_PlainObjects)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// Parses the same text as the 2000-object build, so the difference between the two is the cost of
// building and unloading.
void BM_ParseOnly(benchmark::State& st) {
    std::string text = plainScene(int(st.range(0)));
    for (auto _ : st) {
        Value v;
        std::string err;
        benchmark::DoNotOptimize(json::parse(text, v, err));
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_ParseOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PrefabInstances(benchmark::State& st) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/rl_scene_bench_XXXXXX";
    std::filesystem::path root = mkdtemp(tmpl);
    std::filesystem::create_directories(root / "resources");
    // The temporary stream closes at the end of this statement, so the prefab is complete on disk
    // before a scene asks for it.
    std::ofstream(root / "resources/Soldier.json")
        << R"({"id": "s", "name": "Soldier", "components": [{"type": "Crate", "next": {"ref": "head"}}],
              "children": [{"id": "head", "name": "Head", "components": [{"type": "Crate"}]},
                           {"name": "Gun", "children": [{"name": "Muzzle"}]}]})";
    assets::setRoot(root.string());
    std::ostringstream s;
    s << "{\"objects\": [";
    for (int i = 0; i < st.range(0); ++i)
        s << (i ? "," : "") << "{\"prefab\": \"resources/Soldier\", \"overrides\": {\"name\": \"S" << i
          << "\", \"position\": [" << i
          << ", 0, 0], \"Crate\": {\"health\": 2}, \"Head\": {\"Crate\": {\"health\": 9}}}}";
    s << "]}";
    // Items are instances, not objects: 500 instances of a four-object prefab make 2000 objects.
    buildAndDrop(st, s.str());
    assets::setRoot("");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_PrefabInstances)->Arg(500)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
