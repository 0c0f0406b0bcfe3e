/*
 * Turns a scene name, build index or JSON text into a Target, builds its objects under a fresh
 * scene handle beside the running scene, and then swaps the two. Deferred and asynchronous
 * requests are only recorded when made; endFrame carries them out, a deferred one first. The
 * immediate and the asynchronous path both finish in switchTo, which reads m_buildHandle, so that
 * field must be set before the call. One deferred and one asynchronous load at most are held, and
 * AsyncLoad handles share the State that endFrame updates.
 */
#include "platform/scene/SceneManager.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <limits>

#include "platform/core/Asset.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/scene/Json.h"
#include "platform/scene/SceneBuild.h"
#include "platform/scene/SceneComponents.h"

namespace rl {

namespace {
// Carries the parse result through the future, so a bad file is logged from endFrame and not from
// the worker.
struct ParsedFile {
    bool ok = false;
    Value doc;
    std::string err;
};
}  // namespace

// Shared by the manager and the AsyncLoad handles, so a handle can still be asked after the load
// ends. The worker gets a copy of the path and returns a ParsedFile; it touches no field here, so
// the State needs no lock.
struct AsyncLoad::State {
    // Comes from std::async, so releasing the last share of the State during a read blocks until
    // the worker is finished.
    std::future<ParsedFile> reading;  // the file being read and parsed on a worker thread
    std::string path;
    std::string name;
    std::string file;
    int index = -1;
    std::unique_ptr<SceneBuild> build;
    // Needed beside `reading`, whose valid() is false again after get(); without this flag
    // endFrame would start a second read.
    bool parsed = false;
    float progress = 0;
    bool done = false;
    bool failed = false;
    // May be set to false at any moment before the switch; endFrame looks at it only once the
    // build is done.
    bool allow = true;
};

float AsyncLoad::progress() const { return m_state ? m_state->progress : 0; }
bool AsyncLoad::isDone() const { return !m_state || m_state->done; }
bool AsyncLoad::failed() const { return m_state && m_state->failed; }
bool AsyncLoad::allowSceneActivation() const { return !m_state || m_state->allow; }
void AsyncLoad::setAllowSceneActivation(bool allow) {
    if (m_state) m_state->allow = allow;
}
const std::string& AsyncLoad::sceneName() const {
    static const std::string empty;
    return m_state ? m_state->name : empty;
}

// New handles start above the current one and never below 1: a current scene of -1 gives 1, and 3
// gives 4. Handle 0 is thus never given to a loaded scene; switchTo treats it as the home of kept
// objects.
SceneManager::SceneManager(World& world)
    : m_world(world), m_activeHandle(world.currentScene()), m_nextHandle(std::max(world.currentScene(), 0) + 1) {}

SceneManager::~SceneManager() {
    if (m_async) {
        m_async->build.reset();
        // Handles may outlive the manager; code polling isDone() would otherwise wait forever.
        m_async->done = m_async->failed = true;
    }
}

bool SceneManager::readBuildList(std::string_view contentPath) {
    Value doc;
    std::string err;
    if (!json::readContent(contentPath, doc, err)) {
        logError("build list ", contentPath, ": ", err, "; no scene can be loaded by index");
        return false;
    }
    const Value& list = doc["scenes"];
    if (!list.isArray()) {
        logError("build list ", contentPath, ": needs {\"scenes\": [{\"name\": ..., \"file\": ...}]}");
        return false;
    }
    // Filled aside and moved in only after each entry has passed, so a bad entry leaves the
    // previous list whole.
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Value& e = list[i];
        if (!e["name"].isString() || !e["file"].isString()) {
            logError("build list ", contentPath, ": entry ", i, " needs a \"name\" and a \"file\" string");
            return false;
        }
        entries.push_back({e["name"].asString(), e["file"].asString()});
    }
    m_buildList = std::move(entries);
    return true;
}

// With duplicate names the first entry wins, so the later one can be loaded only by its index.
int SceneManager::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_buildList.size(); ++i)
        if (m_buildList[i].name == name) return int(i);
    return -1;
}

bool SceneManager::resolve(int index, Target& out) const {
    if (index < 0 || index >= int(m_buildList.size())) {
        logError("load scene ", index, ": the build list has ", m_buildList.size(),
                 " scenes (scenes/buildlist.json); nothing loaded");
        return false;
    }
    out = {m_buildList[std::size_t(index)].name, m_buildList[std::size_t(index)].file, index};
    return true;
}

bool SceneManager::resolve(std::string_view name, Target& out) const {
    int i = buildIndexOf(name);
    // The build list comes first, so a listed name keeps its index even if a file of that name
    // exists.
    if (i >= 0) return resolve(i, out);
    // The error-code overloads make a failed file check count as "not found" instead of throwing.
    std::error_code ec;
    // A scene file named by its path (the launcher's --scene, tests).
    if (name.size() > 5 && name.substr(name.size() - 5) == ".json" && std::filesystem::is_regular_file(name, ec)) {
        // For example "levels/Test.json" becomes the name "Test" with an absolute path and index
        // -1, meaning outside the build list.
        out = {std::filesystem::path(name).stem().string(), std::filesystem::absolute(name, ec).string(), -1};
        return true;
    }
    std::string file = "scenes/" + std::string(name) + ".json";
    if (name.empty() || name.find("..") != std::string_view::npos ||
        !std::filesystem::exists(assets::resolve(file), ec)) {
        logError("load scene \"", name, "\": not in the build list and no ", file,
                 " under the content roots; nothing loaded");
        return false;
    }
    out = {std::string(name), file, -1};
    return true;
}

// Expects a fully built `b` whose roots are still inactive. The old scene goes first and the
// active name, index and handle are set before activate(), so awake steps already see the new
// scene as the active one.
bool SceneManager::switchTo(const Target& t, SceneBuild& b) {
    int old = m_activeHandle;
    // Objects made by the old scene's destroy steps land in the new scene.
    m_world.setCurrentScene(m_buildHandle);
    // Skips handle 0, where kept objects live, and an unset negative handle.
    if (old > 0 && old != m_buildHandle) m_world.unloadScene(old);
    m_activeHandle = m_buildHandle;
    m_activeName = t.name;
    m_activeIndex = t.index;
    b.activate();
    logInfo("scene loaded: ", t.name);
    // A copy, so a callback may add or remove callbacks during the loop; such changes count from
    // the next switch.
    auto callbacks = m_callbacks;
    for (auto& [id, fn] : callbacks)
        if (fn) fn(t.name, t.index);
    // Gathered before any message is sent, because a receiver may create or destroy objects while
    // the world's list is being walked. The alive() check below then skips those destroyed by an
    // earlier receiver.
    std::vector<GameObject*> kept;
    for (GameObject* o : m_world.objects())
        if (o && o->scene() == 0 && !o->destroyed() && o->activeInHierarchy()) kept.push_back(o);
    static const NameId kOnSceneLoaded = intern("OnSceneLoaded");
    for (GameObject* o : kept)
        if (o->handle().alive()) o->sendMessage(kOnSceneLoaded, Arg(t.name));
    return true;
}

bool SceneManager::loadNow(const Target& t, const std::string* text) {
    // A refused load uses up its handle too, so no two loads share one.
    m_buildHandle = m_nextHandle++;
    std::string path = text ? std::string("text") : assets::resolve(t.file);
    SceneBuild b(m_world, "scene \"" + t.name + "\" (" + path + ")", {nullptr, m_buildHandle, true});
    // The whole file is built while the old scene still stands, so a refusal at any point only has
    // to remove the new objects.
    if (!(text ? b.loadText(*text) : b.loadFile(path)) || !b.runAll()) {
        logError(b.error(), "; the current scene stays");
        b.abandon();
        return false;
    }
    return switchTo(t, b);
}

// Ends the load for every handle holding its State: they read done and failed. The build is
// abandoned before it is released, since its half-made objects are already in the world.
void SceneManager::cancelAsync(const char* why) {
    if (!m_async) return;
    logWarning("asynchronous load of scene \"", m_async->name, "\" ", why);
    if (m_async->build) m_async->build->abandon();
    m_async->build.reset();
    m_async->done = m_async->failed = true;
    m_async.reset();
}

AsyncLoad SceneManager::startAsync(const Target& t) {
    cancelAsync("superseded by a newer load");
    // The newest request wins in both directions: this drops a deferred load, and a deferred load
    // made later cancels this one in endFrame.
    m_pending.reset();
    m_async = std::make_shared<AsyncLoad::State>();
    m_async->name = t.name;
    m_async->file = t.file;
    m_async->index = t.index;
    return AsyncLoad(m_async);
}

// Only records the target, so a second call in the same frame replaces the first. An unknown index
// leaves an earlier request in place.
bool SceneManager::loadScene(int buildIndex) {
    Target t;
    if (!resolve(buildIndex, t)) return false;
    m_pending = t;
    return true;
}

bool SceneManager::loadScene(std::string_view name) {
    Target t;
    if (!resolve(name, t)) return false;
    m_pending = t;
    return true;
}

// Resolves first, so an unknown scene does not cancel a load that is under way.
bool SceneManager::loadSceneNow(int buildIndex) {
    Target t;
    if (!resolve(buildIndex, t)) return false;
    cancelAsync("superseded by a newer load");
    m_pending.reset();
    return loadNow(t);
}

bool SceneManager::loadSceneNow(std::string_view name) {
    Target t;
    if (!resolve(name, t)) return false;
    cancelAsync("superseded by a newer load");
    m_pending.reset();
    return loadNow(t);
}

bool SceneManager::loadSceneNowFromText(std::string_view name, std::string_view jsonText) {
    cancelAsync("superseded by a newer load");
    m_pending.reset();
    // loadNow takes a std::string pointer, so the view is copied; the copy lives until the load
    // returns.
    std::string text(jsonText);
    return loadNow({std::string(name), {}, -1}, &text);
}

AsyncLoad SceneManager::loadSceneAsync(int buildIndex) {
    Target t;
    if (!resolve(buildIndex, t)) return {};
    return startAsync(t);
}

AsyncLoad SceneManager::loadSceneAsync(std::string_view name) {
    Target t;
    if (!resolve(name, t)) return {};
    return startAsync(t);
}

int SceneManager::onSceneLoaded(LoadedCallback fn) {
    m_callbacks.emplace_back(m_nextCallback, std::move(fn));
    // Returns the id stored above and then advances; ids start at 1 and are not reused.
    return m_nextCallback++;
}

void SceneManager::removeSceneLoadedCallback(int id) {
    std::erase_if(m_callbacks, [&](auto& p) { return p.first == id; });
}

// Moves an asynchronous load on by one stage per call: start the read, take the result, make
// objects, switch. With waiting on, default units and a scene that has objects, the fourth call
// makes the switch.
void SceneManager::endFrame() {
    if (m_pending) {
        Target t = *m_pending;
        m_pending.reset();
        cancelAsync("superseded by a newer load");
        // The result can be dropped, as loadNow logs a refusal itself.
        loadNow(t);
        return;
    }
    if (!m_async) return;
    auto s = m_async;  // keeps the state alive through callbacks
    // Valid only while `build` exists. The error text is read first because it belongs to the
    // build.
    auto failNow = [&] {
        logError(s->build->error(), "; the current scene stays");
        s->build->abandon();
        s->build.reset();
        s->done = s->failed = true;
        m_async.reset();
    };
    if (!s->parsed) {
        if (!s->reading.valid()) {
            // Reading and parsing a large file would stall the frame (and the loading bar);
            // a worker does it while the frames go on. It touches nothing of the world.
            s->path = assets::resolve(s->file);
            s->reading = std::async(std::launch::async, [path = s->path] {
                ParsedFile f;
                f.ok = json::readFile(path, f.doc, f.err);
                return f;
            });
            return;
        }
        // The zero-second wait only polls; a read still running is looked at again next frame.
        if (m_waitForLoads)
            s->reading.wait();
        else if (s->reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        ParsedFile f = s->reading.get();
        s->parsed = true;
        m_asyncHandle = m_nextHandle++;
        std::string label = "scene \"" + s->name + "\" (" + s->path + ")";
        if (!f.ok) {
            logError(label, ": ", f.err, "; the current scene stays");
            s->done = s->failed = true;
            m_async.reset();
            return;
        }
        s->build = std::make_unique<SceneBuild>(m_world, label, SceneBuild::Options{nullptr, m_asyncHandle, true});
        if (!s->build->loadDocument(f.doc)) return failNow();
        // Half the units done shows as 0.45; the last tenth is kept for the switch.
        s->progress = 0.9f * s->build->fraction();
        return;
    }
    if (!s->build->done()) {
        // The frame that finishes the work shows 0.9 (a full loading bar); the switch comes next frame.
        const double budget = m_waitForLoads ? std::numeric_limits<double>::infinity() : m_sliceBudget;
        if (!s->build->step(m_sliceUnits, budget)) return failNow();
        s->progress = 0.9f * s->build->fraction();
        return;
    }
    if (s->allow) {
        m_buildHandle = m_asyncHandle;
        std::unique_ptr<SceneBuild> b = std::move(s->build);
        // Cleared before switchTo, so a callback or awake step that starts another load does not
        // cancel this finished one. Handles read done by then as well.
        m_async.reset();
        s->progress = 1;
        s->done = true;
        switchTo({s->name, s->file, s->index}, *b);
    }
}

// ---------------------------------------------------------------- shortcuts

namespace SceneLoader {
SceneManager* manager() {
    World* w = World::current();
    SceneManager* m = w ? w->system<SceneManager>() : nullptr;
    if (!m) logError("scene loading: no SceneManager in the current world (rl::scene::install); nothing loaded");
    return m;
}
bool loadScene(int buildIndex) {
    SceneManager* m = manager();
    return m && m->loadScene(buildIndex);
}
bool loadScene(std::string_view name) {
    SceneManager* m = manager();
    return m && m->loadScene(name);
}
AsyncLoad loadSceneAsync(int buildIndex) {
    SceneManager* m = manager();
    return m ? m->loadSceneAsync(buildIndex) : AsyncLoad{};
}
AsyncLoad loadSceneAsync(std::string_view name) {
    SceneManager* m = manager();
    return m ? m->loadSceneAsync(name) : AsyncLoad{};
}
std::string activeSceneName() {
    SceneManager* m = manager();
    return m ? m->activeSceneName() : std::string();
}
// -1 also stands for an active scene that is not in the build list.
int activeSceneIndex() {
    SceneManager* m = manager();
    return m ? m->activeSceneIndex() : -1;
}
}  // namespace SceneLoader

namespace scene {
SceneManager* install(World& world, const EngineConfig&) {
    auto* m = world.addSystem(std::make_unique<SceneManager>(world));
    // A list that cannot be read still leaves a working manager: names can be found as files, but
    // no index resolves.
    m->readBuildList();
    return m;
}
void registerClasses() {
    registerClass<LogMessage>();
    registerClass<SceneSwitch>();
    registerClass<KeepAcrossLoads>();
}
// Does not pass through switchTo, so no scene is unloaded and neither callbacks nor
// "OnSceneLoaded" run.
std::vector<GameObject*> build(World& world, std::string_view jsonText, std::string_view label) {
    SceneBuild b(world, std::string(label));
    if (!b.loadText(jsonText) || !b.runAll()) {
        logError(b.error(), "; nothing added");
        return {};
    }
    b.activate();
    // Returned as a copy, since `b` and its list end here while the objects stay in the world.
    return b.roots();
}
}  // namespace scene

}  // namespace rl
