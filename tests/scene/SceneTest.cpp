/*
 * Exercises scene loading from JSON files written into a fresh temporary folder. A test writes a
 * scene or prefab, loads it, then inspects the objects that appear in the world. A probe component
 * offers fields of several types for the JSON to fill and writes its lifecycle calls to a shared
 * journal, which is how the order of waking, enabling and destroying is checked. Loads happen at
 * once, at the end of a frame, or spread over frames by the asynchronous path. Refused scene files
 * have to leave the running scene and its object count as they were.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Asset.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Json.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneBuild.h"
#include "platform/scene/SceneManager.h"

namespace fs = std::filesystem;
using namespace rl;

namespace {

// One list shared by the probes, so entries from different objects stand in the order they
// happened. It outlives the fixture, which is why SetUp clears it.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Has a field for each kind of value the tests feed the loader: text, numbers, a vector, object
// and component references, and a list. The strings in bind are the keys used in the JSON. Members
// left out of bind record what happened to the probe.
class Probe : public Component {
    RL_CLASS(Probe, Component)
public:
    static void bind(ClassBuilder<Probe>& b) {
        b.field("label", &Probe::label);
        b.field("hp", &Probe::hp);
        b.field("speed", &Probe::speed);
        b.field("point", &Probe::point);
        b.field("target", &Probe::target);
        b.field("buddy", &Probe::buddy);
        b.field("list", &Probe::list);
        // Bound by name so that it can be called as a message; the tests count its deliveries on
        // an object kept across a load.
        b.method<&Probe::OnSceneLoaded>("OnSceneLoaded");
    }
    std::string label = "p";
    int hp = 100;
    float speed = 1;
    Vec3 point;
    GameObject* target = nullptr;
    Probe* buddy = nullptr;
    std::vector<int> list;
    bool targetSetAtAwake = false;
    int sceneLoadedMessages = 0;
    std::string lastSceneLoaded;

    void awake() override {
        // Remembers whether target was filled in before waking; a loader that resolved references
        // afterwards would leave this false.
        targetSetAtAwake = target != nullptr;
        journal().push_back(label + ".awake");
    }
    void onEnable() override { journal().push_back(label + ".enable"); }
    void onDestroy() override { journal().push_back(label + ".destroy"); }
    void OnSceneLoaded(std::string name) {
        ++sceneLoadedMessages;
        lastSceneLoaded = name;
    }
};

// Has no fields of its own. The tests use it as a component of the wrong type for a reference and
// as one that starts disabled.
class Other : public Component {
    RL_CLASS(Other, Component)
};

struct SceneTest : ::testing::Test {
    fs::path root;
    std::unique_ptr<World> world;
    SceneManager* sm = nullptr;

    // Gives the test its own folder, asset root and world. The component classes have to be
    // registered before a scene is built, because a "type" that names an unknown class is refused.
    void SetUp() override {
        registerClass<Probe>();
        registerClass<Other>();
        scene::registerClasses();
        journal().clear();
        char tmpl[] = "/tmp/rl_scene_XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "resources");
        assets::setRoot(root.string());
        // The position in this list is the scene's index: First is 0 and Second is 1. A scene that
        // is not listed can still be loaded by name and reports -1.
        write("scenes/buildlist.json",
              R"({"scenes": [{"name": "First", "file": "scenes/First.json"},
                             {"name": "Second", "file": "scenes/Second.json"}]})");
        write("scenes/First.json", R"({"objects": [
            {"id": "a", "name": "A", "components": [{"type": "Probe", "label": "a"}]},
            {"name": "B", "components": [{"type": "Probe", "label": "b"}]}]})");
        write("scenes/Second.json", R"({"objects": [
            {"id": "c", "name": "C", "components": [{"type": "Probe", "label": "c", "target": {"ref": "d"}}]},
            {"id": "d", "name": "D", "children": [
                {"name": "D1", "components": [{"type": "Probe", "label": "d1"}]},
                {"name": "D2", "components": [{"type": "Probe", "label": "d2"}]}]}]})");
        world = std::make_unique<World>();
        EngineConfig cfg;
        sm = scene::install(*world, cfg);
    }
    void TearDown() override {
        // The template cache is emptied while the world still exists, so it carries no pointer
        // into a destroyed world over to the next test.
        resources::clear();
        world.reset();
        assets::setRoot("");
        fs::remove_all(root);
    }
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before a loader opens the file.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    // Finds inactive objects too. An unknown name gives null, so a test that follows the result
    // must know the object is there.
    Probe* probe(std::string_view name) {
        GameObject* o = world->findIncludingInactive(name);
        return o ? o->getComponent<Probe>() : nullptr;
    }
    void frame() { world->tick(1.0f / 60); }
    /// Ticks until `until` holds; the file is parsed on a worker, so frames may pass before
    /// anything shows. Gives up after a few real seconds.
    template <class F>
    int framesUntil(F until) {
        // The condition is tested before the first tick, so the result may be 0, and again before
        // each further frame, which lets a test take samples from inside it. A timeout returns
        // just like success, so the caller has to check the outcome.
        auto t0 = std::chrono::steady_clock::now();
        int n = 0;
        // 30 s of real time guard against a hang only: a loaded machine can take seconds
        // to parse a large document on the loader's thread in the sanitizer build.
        while (!until() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
            frame();
            ++n;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return n;
    }
};

}  // namespace

TEST_F(SceneTest, LoadSetsHeaderFieldsAndReferencesBeforeAnyAwakeThenEnables) {
    write("scenes/Full.json", R"({"objects": [
        {"id": "p", "name": "Player", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "scale": 2,
         "components": [{"type": "Probe", "label": "p", "hp": 7, "speed": 2.5, "point": [4, 5, 6],
                         "target": {"ref": "e"}, "buddy": {"ref": "e", "component": "Probe"}, "list": [1, 2, 3]},
                        {"type": "Other", "enabled": false}],
         "children": [{"id": "gun", "name": "Gun", "position": [0, 1, 0],
                       "components": [{"type": "Probe", "label": "gun", "target": {"ref": "p"}}]}]},
        {"id": "e", "name": "Enemy", "components": [{"type": "Probe", "label": "e"}]},
        {"name": "Sleeper", "active": false, "components": [{"type": "Probe", "label": "s"}]}]})");
    LogCapture log;
    ASSERT_TRUE(sm->loadSceneNow("Full"));
    EXPECT_EQ(log.count("scene loaded: Full"), 1);
    EXPECT_EQ(sm->activeSceneName(), "Full");
    EXPECT_EQ(sm->activeSceneIndex(), -1);

    GameObject* player = world->find("Player");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 8);
    EXPECT_NEAR(player->transform().position().y, 2, 1e-5);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(player->transform().localScale().x, 2, 1e-6);
    Probe* p = player->getComponent<Probe>();
    EXPECT_EQ(p->hp, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_FLOAT_EQ(p->point.z, 6);
    EXPECT_EQ(p->list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->target, world->find("Enemy"));  // a reference to an object further down the file
    EXPECT_EQ(p->buddy, probe("Enemy"));
    EXPECT_TRUE(p->targetSetAtAwake);
    EXPECT_FALSE(player->getComponent<Other>()->enabled());
    Probe* gun = probe("Gun");
    EXPECT_EQ(gun->target, player);
    // The gun sits 1 above its parent in local space. The parent's scale doubles that and its own
    // height of 2 is added, giving 4; the turn about Y does not change height.
    EXPECT_NEAR(gun->transform().position().y, 2 + 2, 1e-5);  // parent scale 2

    EXPECT_FALSE(world->findIncludingInactive("Sleeper")->activeSelf());
    // Awakes come in file order, a parent before its child, and finish before the first enable.
    // Sleeper is inactive, so its probe logs nothing.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"p.awake", "gun.awake", "e.awake", "p.enable", "gun.enable", "e.enable"}));
}

TEST_F(SceneTest, SnippetsBuildIntoTheCurrentSceneOrLoadAsOne) {
    ASSERT_TRUE(sm->loadSceneNowFromText(
        "Snip", R"({"objects": [{"name": "S", "components": [{"type": "Probe", "label": "s"}]}]})"));
    EXPECT_EQ(sm->activeSceneName(), "Snip");
    // A bare object without the "objects" wrapper is accepted here. Its id stands after the
    // component that refers to it, so the reference cannot depend on the order of the keys.
    auto roots = scene::build(
        *world,
        R"({"name": "Extra", "components": [{"type": "Probe", "label": "x", "target": {"ref": "self"}}], "id": "self"})");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->getComponent<Probe>()->target, roots[0]);
    EXPECT_TRUE(roots[0]->activeInHierarchy());
    // No tick runs between the build and this check: the new object wakes and is enabled inside
    // the call.
    EXPECT_EQ(journal(), (std::vector<std::string>{"s.awake", "s.enable", "x.awake", "x.enable"}));
    LogCapture log;
    EXPECT_TRUE(scene::build(*world, R"({"name": "Bad", "components": [{"type": "Probe", "hp": [1]}]})").empty());
    EXPECT_EQ(log.count(LogLevel::Error, "field \"hp\""), 1);
    ASSERT_TRUE(sm->loadSceneNow("First"));
    EXPECT_FALSE(world->find("Extra")) << "snippet objects belong to the scene they were added to";
}

TEST_F(SceneTest, LoadSceneSwitchesAtEndOfFrameAndNotifiesOnce) {
    ASSERT_TRUE(sm->loadSceneNow(0));
    int calls = 0;
    std::string seen;
    // -5 is neither a listed index nor the -1 of an unlisted scene, so a callback that failed to
    // run would be noticed.
    int seenIndex = -5;
    sm->onSceneLoaded([&](const std::string& n, int i) {
        ++calls;
        seen = n;
        seenIndex = i;
    });
    GameObject* keeper = world->createObject("Keeper");
    Probe* kp = keeper->addComponent<Probe>();
    world->keepAcrossLoads(keeper);

    // The call queues the switch and reports that the name is known. The objects of First stay
    // until the end of the next tick.
    ASSERT_TRUE(SceneLoader::loadScene("Second"));
    EXPECT_TRUE(world->find("A")) << "the switch waits for the end of the frame";
    frame();
    EXPECT_FALSE(world->find("A"));
    EXPECT_FALSE(world->find("B"));
    ASSERT_TRUE(world->find("C"));
    EXPECT_EQ(probe("C")->target, world->find("D"));
    EXPECT_EQ(world->find("Keeper"), keeper);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "Second");
    EXPECT_EQ(seenIndex, 1);
    EXPECT_EQ(kp->sceneLoadedMessages, 1);
    EXPECT_EQ(kp->lastSceneLoaded, "Second");
    EXPECT_EQ(SceneLoader::activeSceneIndex(), 1);
    frame();
    frame();
    EXPECT_EQ(calls, 1);

    // Unknown names and indices leave everything in place.
    LogCapture log;
    // Index 7 is past the two listed scenes. The three refusals log three errors, and the frame
    // that follows shows that none of them left a switch queued.
    EXPECT_FALSE(sm->loadScene("Nowhere"));
    EXPECT_FALSE(sm->loadScene(7));
    EXPECT_FALSE(SceneLoader::loadSceneAsync("Nowhere").valid());
    EXPECT_EQ(log.count(LogLevel::Error), 3);
    frame();
    EXPECT_TRUE(world->find("C"));
}

TEST_F(SceneTest, AsyncLoadReportsProgressThenReplacesSceneAndKeepsMarkedObjects) {
    ASSERT_TRUE(sm->loadSceneNow("First"));
    GameObject* keeper = world->createObject("Keeper");
    keeper->addComponent<Probe>();
    world->keepAcrossLoads(keeper);
    int calls = 0;
    sm->onSceneLoaded([&](const std::string&, int) { ++calls; });
    // With this slice the making of Second's four objects takes several frames, which gives the
    // test intermediate progress to sample.
    sm->setAsyncSlice(1, 1e9);
    journal().clear();

    AsyncLoad load = SceneLoader::loadSceneAsync(1);
    ASSERT_TRUE(load.valid());
    EXPECT_FLOAT_EQ(load.progress(), 0);
    std::vector<float> seen;
    int making = 0;  // frames after the parse, while objects are made
    framesUntil([&] {
        // Leaves before the checks once the switch has happened, because by then A is gone and the
        // journal has entries.
        if (load.isDone()) return true;
        EXPECT_TRUE(world->find("A")) << "the old scene runs on while the new one loads";
        EXPECT_TRUE(journal().empty()) << "nothing of the new scene wakes before it is switched in";
        seen.push_back(load.progress());
        if (load.progress() > 0) ++making;
        return false;
    });
    ASSERT_TRUE(load.isDone());
    EXPECT_FALSE(load.failed());
    EXPECT_GT(making, 4) << "the objects are made over several frames";
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 0.5f; }));
    EXPECT_NEAR(seen.back(), 0.9f, 1e-5) << "the last frame before the switch reads 0.9";
    EXPECT_FLOAT_EQ(load.progress(), 1);

    EXPECT_FALSE(world->find("A"));
    EXPECT_TRUE(world->find("D1"));
    EXPECT_EQ(probe("C")->target, world->find("D"));
    EXPECT_TRUE(probe("C")->targetSetAtAwake);
    EXPECT_EQ(world->find("Keeper"), keeper);
    EXPECT_EQ(keeper->getComponent<Probe>()->sceneLoadedMessages, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sm->activeSceneName(), "Second");
    // Old scene destroyed before the new one woke: a.destroy, b.destroy, then the awakes.
    ASSERT_GE(journal().size(), 2u);
    EXPECT_EQ(journal()[0], "a.destroy");
    // First has two probes, so index 2 is the entry right after both destroys. The keeper's probe
    // adds none, as it is neither destroyed nor woken again.
    EXPECT_EQ(journal()[2], "c.awake");
}

TEST_F(SceneTest, AsyncLoadWaitsAtPointNineUntilActivationIsAllowed) {
    ASSERT_TRUE(sm->loadSceneNow("First"));
    AsyncLoad load = sm->loadSceneAsync("Second");
    // Set before any frame runs, so the load cannot switch scenes first.
    load.setAllowSceneActivation(false);
    framesUntil([&] { return load.progress() >= 0.9f - 1e-6f; });
    // Ten more frames must not push the load past 0.9 or bring in the new scene. Once permission
    // is given, a single frame is enough.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(load.isDone());
    EXPECT_NEAR(load.progress(), 0.9f, 1e-5);
    EXPECT_TRUE(world->find("A"));
    load.setAllowSceneActivation(true);
    frame();
    EXPECT_TRUE(load.isDone());
    EXPECT_TRUE(world->find("C"));
    EXPECT_FALSE(world->find("A"));
}

TEST_F(SceneTest, NewerLoadSupersedesOneUnderWay) {
    ASSERT_TRUE(sm->loadSceneNow("First"));
    sm->setAsyncSlice(1, 1e9);
    AsyncLoad first = sm->loadSceneAsync("Second");
    // Waits until objects are being made, so the next load interrupts one that already has
    // something to clean up.
    framesUntil([&] { return first.progress() > 0; });
    AsyncLoad again = sm->loadSceneAsync("First");
    // The old handle is settled inside the call that replaced it, before another frame. Done
    // covers failure as well, so code that waits on isDone has to look at failed too.
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(first.failed());
    framesUntil([&] { return again.isDone(); });
    EXPECT_FALSE(again.failed());
    EXPECT_EQ(sm->activeSceneName(), "First");
    EXPECT_FALSE(world->findIncludingInactive("C")) << "the superseded load's objects are gone";
    ASSERT_TRUE(sm->loadScene("Second"));
    frame();
    EXPECT_EQ(sm->activeSceneName(), "Second");
}

TEST_F(SceneTest, MalformedFilesAreRefusedWithOneErrorLineAndTheSceneStays) {
    // Crate has a Probe, no Other and no children; the prefab cases below rely on that for their
    // mismatches.
    write("resources/Crate.json", R"({"name": "Crate", "components": [{"type": "Probe"}]})");
    struct Case {
        std::string text;
        std::vector<const char*> mentions;
    };
    // Wraps inner in n copies of open and close: deep(2, "[", "", "]") gives [[]].
    auto deep = [](int n, const std::string& open, const std::string& inner, const std::string& close) {
        std::string t;
        for (int i = 0; i < n; ++i) t += open;
        t += inner;
        for (int i = 0; i < n; ++i) t += close;
        return t;
    };
    // An array of 20000 sevens, about 40,000 characters, put where an object is expected. The
    // error has to quote its start and cut the rest.
    std::string numbers = "{\"objects\": [[";
    for (int i = 0; i < 20000; ++i) numbers += i ? ",7" : "7";
    numbers += "]]}";
    // The cases go from broken syntax through wrong shapes, unknown classes and fields, failed
    // references and bad object keys to prefab overrides that match nothing. An unknown key such
    // as "positon" is refused rather than ignored, so a misspelling cannot slip by. In the second
    // nested case a level costs an object and an array, so 11000 repeats reach about 22000.
    const Case cases[] = {
        // Documents too deep to walk safely, and a huge value inside an error line.
        {"{\"objects\": " + deep(15000, "[", "", "]") + "}", {"refused", "nesting deeper than 256"}},
        {"{\"objects\": [" + deep(11000, "{\"name\": \"N\", \"children\": [", "{}", "]}") + "]}",
         {"refused", "nesting deeper than 256"}},
        {numbers, {"is not a JSON object: [7,7,7", "..."}},
        {R"({"objects": [{"name": "X",)", {"syntax error", "line 1"}},
        {"{\"objects\": [\n{\"name\": \"X\" \"tag\": 1}]}", {"syntax error", "line 2"}},
        {R"([1, 2])", {"JSON object"}},
        {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
         {"\"X\"", "unknown component class \"Nope\""}},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "hpp": 3}]}]})",
         {"\"X\"", "Probe", "unknown field \"hpp\""}},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "hp": "many"}]}]})",
         {"\"X\"", "field \"hp\"", "string"}},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "list": [1, "b"]}]}]})",
         {"field \"list\"", "item 1"}},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "target": {"ref": "ghost"}}]}]})",
         {"\"X\"", "field \"target\"", "dangling", "ghost"}},
        {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "target": "Y"}]}]})",
         {"field \"target\"", "reference"}},
        {R"({"objects": [{"id": "y", "name": "Y", "components": [{"type": "Other"}]},
                         {"name": "X", "components": [{"type": "Probe", "buddy": {"ref": "y"}}]}]})",
         {"field \"buddy\"", "has no Probe"}},
        {R"({"objects": [{"id": "y", "name": "Y", "components": [{"type": "Other"}]},
                         {"name": "X", "components": [{"type": "Probe", "buddy": {"ref": "y", "component": "Other"}}]}]})",
         {"field \"buddy\"", "Other"}},
        {R"({"objects": [{"name": "X", "positon": [1, 2, 3]}]})", {"unknown key \"positon\""}},
        {R"({"objects": [{"name": "X", "position": [1, 2]}]})", {"\"position\""}},
        {R"({"objects": [{"name": "X", "layer": 40}]})", {"\"layer\""}},
        {R"({"objects": [{"name": "X", "active": "yes"}]})", {"\"active\""}},
        {R"({"objects": [{"id": "a", "name": "X"}, {"id": "a", "name": "Y"}]})", {"used twice"}},
        {R"({"objects": [{"name": "X", "components": [{"hp": 3}]}]})", {"\"X\"", "\"type\""}},
        {R"({"objects": [{"name": "X", "children": [7]}]})", {"child of \"X\""}},
        {R"({"objects": [{"prefab": "resources/Missing"}]})", {"resources/Missing.json"}},
        {R"({"objects": [{"prefab": "resources/Crate", "overrides": {"Other": {"a": 1}}}]})",
         {"\"Crate\"", "Other", "has none"}},
        {R"({"objects": [{"prefab": "resources/Crate", "overrides": {"Lid": {"active": false}}}]})",
         {"\"Lid\"", "matches no child"}},
        {R"({"objects": [{"prefab": "resources/Crate", "overrides": {"Probe": {"hp": "x"}}}]})",
         {"\"Crate\"", "field \"hp\""}},
        {R"({"objects": [{"prefab": "resources/Crate", "colour": 1}]})", {"unknown key \"colour\""}},
    };
    ASSERT_TRUE(sm->loadSceneNow("First"));
    int i = 0;
    for (const Case& c : cases) {
        // The cases share their assertions, so the trace says which text failed. It is cut because
        // some texts run to tens of thousands of characters.
        SCOPED_TRACE(c.text.substr(0, 160));
        std::string name = "Bad" + std::to_string(i++);
        write("scenes/" + name + ".json", c.text);
        std::size_t before = world->objectCount();
        {
            // The inner block ends this capture before the asynchronous load starts its own, so
            // the errors of the two loads are counted separately.
            LogCapture log;
            EXPECT_FALSE(sm->loadSceneNow(name));
            // Fatal, because the next line reads the last log entry and needs one to exist.
            ASSERT_EQ(log.count(LogLevel::Error), 1);
            const std::string& line = log.entries().back().text;
            EXPECT_NE(line.find(name + ".json"), std::string::npos) << line;
            EXPECT_LT(line.size(), 1000u);
            for (const char* m : c.mentions)
                EXPECT_NE(line.find(m), std::string::npos) << "missing " << m << " in: " << line;
        }
        EXPECT_EQ(sm->activeSceneName(), "First");
        EXPECT_TRUE(world->find("A"));
        EXPECT_EQ(world->objectCount(), before) << "nothing of the refused file stays";

        // The same file through an asynchronous load fails the handle and keeps the scene.
        LogCapture log;
        AsyncLoad load = sm->loadSceneAsync(name);
        framesUntil([&] { return load.isDone(); });
        EXPECT_TRUE(load.isDone());
        EXPECT_TRUE(load.failed());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(sm->activeSceneName(), "First");
        frame();
        EXPECT_EQ(world->objectCount(), before);
    }
}

TEST_F(SceneTest, DocumentsAndFilesPastTheirLimitsAreRefused) {
    // A document made in code skips the parser's depth limit; the builder has its own.
    Value obj = Value::Object{{"name", "Leaf"}};
    // Wraps the leaf 200 times, past the builder's limit of 128. As text this would nest an object
    // and an array per level, about 400 deep, and the parser would refuse it before the builder
    // saw it.
    for (int i = 0; i < 200; ++i) obj = Value::Object{{"name", "N"}, {"children", Value::Array{obj}}};
    SceneBuild build(*world, "deep.json");
    EXPECT_FALSE(build.loadDocument(Value::Object{{"objects", Value::Array{obj}}}));
    EXPECT_NE(build.error().find("objects nest deeper than 128"), std::string::npos) << build.error();

    // /dev/zero has no end, so the reader has to stop at a size limit instead of waiting for the
    // end of the file.
    const struct {
        std::string path;
        const char* says;
    } files[] = {{"/dev/zero", "is larger than"}, {root.string(), "is a folder"}, {"/no/such/file", "cannot open"}};
    for (auto& f : files) {
        Value v;
        std::string err;
        EXPECT_FALSE(json::readFile(f.path, v, err));
        EXPECT_NE(err.find(f.says), std::string::npos) << err;
    }
    Value v;
    std::string err;
    EXPECT_TRUE(json::parse(std::string(255, '[') + std::string(255, ']'), v, err)) << err;
    EXPECT_FALSE(json::parse(std::string(257, '[') + std::string(257, ']'), v, err));
}

TEST_F(SceneTest, PrefabInstancesTakeOverridesAndPointIntoThemselves) {
    // Ids in a prefab file are local to an instance: "barrel" and "root" must resolve inside each
    // copy, although both copies come from this one file.
    write("resources/Turret.json", R"({"id": "root", "name": "Turret", "components": [
            {"type": "Probe", "label": "turret", "hp": 50, "target": {"ref": "barrel"}}],
        "children": [{"id": "barrel", "name": "Barrel", "position": [0, 1, 0],
                      "components": [{"type": "Probe", "label": "barrel", "buddy": {"ref": "root"}}],
                      "children": [{"name": "Tip", "components": [{"type": "Probe", "label": "tip"}]}]}]})");
    // Override keys take three forms: an object field such as name, a component class such as
    // Probe, and a child path such as Barrel/Tip, which starts below the root. A reference inside
    // an override can use the scene's ids, so the tip may point at goal. The instance id t1 means
    // the root of its copy.
    write("scenes/Turrets.json", R"({"objects": [
        {"id": "goal", "name": "Goal"},
        {"id": "t1", "prefab": "resources/Turret",
         "overrides": {"name": "Left", "position": [-5, 0, 0],
                       "Probe": {"hp": 5},
                       "Barrel/Tip": {"active": false, "Probe": {"target": {"ref": "goal"}}}}},
        {"id": "t2", "prefab": "resources/Turret", "overrides": {"name": "Right", "position": [5, 0, 0]}},
        {"name": "Watcher", "components": [{"type": "Probe", "label": "w", "target": {"ref": "t1"}, "buddy": {"ref": "t2"}}]}]})");
    LogCapture log;
    ASSERT_TRUE(sm->loadSceneNow("Turrets")) << (log.entries().empty() ? "" : log.entries().back().text);
    GameObject* left = world->find("Left");
    GameObject* right = world->find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(world->find("Turret"));
    EXPECT_NEAR(left->transform().position().x, -5, 1e-6);
    Probe* lp = left->getComponent<Probe>();
    Probe* rp = right->getComponent<Probe>();
    EXPECT_EQ(lp->hp, 5);
    EXPECT_EQ(rp->hp, 50);
    GameObject* leftBarrel = left->transform().find("Barrel")->gameObject();
    GameObject* rightBarrel = right->transform().find("Barrel")->gameObject();
    EXPECT_EQ(lp->target, leftBarrel);
    EXPECT_EQ(rp->target, rightBarrel);
    EXPECT_EQ(leftBarrel->getComponent<Probe>()->buddy, lp);
    EXPECT_EQ(rightBarrel->getComponent<Probe>()->buddy, rp);
    GameObject* leftTip = left->transform().find("Barrel/Tip")->gameObject();
    EXPECT_FALSE(leftTip->activeSelf());
    EXPECT_EQ(leftTip->getComponent<Probe>()->target, world->find("Goal"));
    EXPECT_TRUE(right->transform().find("Barrel/Tip")->gameObject()->activeSelf());
    Probe* w = probe("Watcher");
    EXPECT_EQ(w->target, left);
    // This reference names no component; the field's type selects the Probe on the instance's
    // root.
    EXPECT_EQ(w->buddy, rp);
}

TEST_F(SceneTest, ResourcesLoadTemplatesThatSurviveLoadsAndCopyWithRemappedReferences) {
    write("resources/Chopper.json", R"({"id": "body", "name": "Chopper", "tag": "Helicopter", "components": [
            {"type": "Probe", "label": "chopper", "target": {"ref": "rotor"}}],
        "children": [{"id": "rotor", "name": "Rotor", "components": [{"type": "Probe", "label": "rotor"}]}]})");
    ASSERT_TRUE(sm->loadSceneNow("First"));
    // The first call builds the template and the second hands back the same object. It stays
    // inactive, which keeps it out of find and its probes asleep.
    GameObject* tpl = resources::load("Chopper");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(resources::load("Chopper"), tpl);
    EXPECT_FALSE(tpl->activeInHierarchy());
    EXPECT_EQ(tpl->scene(), 0);
    EXPECT_FALSE(world->find("Chopper"));
    EXPECT_TRUE(journal().empty() || journal().back().find("chopper") == std::string::npos)
        << "the template never wakes";
    journal().clear();

    sm->loadSceneNow("Second");
    ASSERT_EQ(resources::load("Chopper"), tpl) << "templates are kept across loads";
    // The copy's target has to lead to its own rotor, not the template's, and must be set before
    // awake runs.
    GameObject* copy = world->instantiate(tpl, Vec3{1, 20, 3}, Quat{});
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->tag(), "Helicopter");
    EXPECT_NEAR(copy->transform().position().y, 20, 1e-5);
    Probe* cp = copy->getComponent<Probe>();
    EXPECT_EQ(cp->target, copy->transform().find("Rotor")->gameObject());
    EXPECT_TRUE(cp->targetSetAtAwake);
    frame();
    EXPECT_EQ(world->find("Chopper"), copy);

    LogCapture log;
    EXPECT_EQ(resources::load("Nothing"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("resources/Nothing.json"));
    // This path climbs out of the resources folder to a file that does exist, and still has to
    // give null and an error. With the missing file and the unknown class the count comes to 3.
    EXPECT_EQ(resources::load("../scenes/First"), nullptr);
    write("resources/Broken.json", R"({"name": "Broken", "components": [{"type": "Nope"}]})");
    EXPECT_EQ(resources::load("Broken"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 3);
}
