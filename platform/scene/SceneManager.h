#pragma once
// Scene loading: the build list, loads now (at the end of the frame) and
// asynchronous loads with a progress value, objects kept across loads, and the
// scene-loaded notification.
//
// Build list: content/scenes/buildlist.json, {"scenes": [{"name": "Start", "file": "scenes/Start.json"}, ...]};
// index 0 is the start scene. A name that is not in the list is looked up as scenes/<name>.json;
// a name ending in ".json" that is an existing file is loaded from there (named by its stem).
//
// A switch destroys every object of the old scene except those kept across loads
// (World::keepAcrossLoads), then releases the new scene's objects in one activation
// batch (all awake steps, then all enable steps), then calls the scene-loaded
// callbacks, sends "OnSceneLoaded" (with the scene name) to every kept object, and
// logs "scene loaded: <name>". A file that cannot be loaded is refused with one error
// line and the current scene stays.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace rl {

struct EngineConfig;
class SceneBuild;

/// Handle of an asynchronous load; copies share one load. An empty handle reads done.
class AsyncLoad {
public:
    struct State;
    AsyncLoad() = default;
    explicit AsyncLoad(std::shared_ptr<State> s) : m_state(std::move(s)) {}

    bool valid() const { return m_state != nullptr; }
    /// 0 while the file is read and parsed (on a worker thread), then rising to 0.9 while
    /// its objects are made over the following frames (at least one frame reads 0.9 before
    /// the switch); 1 once the scene is active.
    float progress() const;
    /// The new scene is active (or the load failed or was superseded).
    bool isDone() const;
    bool failed() const;
    /// With false the load stops at 0.9 and waits; setting it back to true lets the scene in.
    bool allowSceneActivation() const;
    void setAllowSceneActivation(bool allow);
    const std::string& sceneName() const;

private:
    std::shared_ptr<State> m_state;
};

class SceneManager : public System {
public:
    struct Entry {
        std::string name;
        std::string file;  ///< content-relative or absolute path
    };
    using LoadedCallback = std::function<void(const std::string& name, int buildIndex)>;

    explicit SceneManager(World& world);
    ~SceneManager() override;

    /// Reads the build list file (content-relative path); false + error line when unreadable.
    bool readBuildList(std::string_view contentPath = "scenes/buildlist.json");
    void setBuildList(std::vector<Entry> entries) { m_buildList = std::move(entries); }
    const std::vector<Entry>& buildList() const { return m_buildList; }
    /// Build index of a scene name, -1 when it is not in the list.
    int buildIndexOf(std::string_view name) const;

    /// Loads at the end of the current frame. False (and an error line) for an unknown scene.
    bool loadScene(int buildIndex);
    bool loadScene(std::string_view name);
    /// Loads at once, outside the frame (start-up, tests). False when the file is refused.
    bool loadSceneNow(int buildIndex);
    bool loadSceneNow(std::string_view name);
    /// Loads JSON text as a scene named `name`, at once (game tests build scenes from snippets).
    bool loadSceneNowFromText(std::string_view name, std::string_view jsonText);
    /// Starts loading over the next frames; an invalid handle for an unknown scene.
    /// A newer load (now or asynchronous) supersedes one still under way.
    AsyncLoad loadSceneAsync(int buildIndex);
    AsyncLoad loadSceneAsync(std::string_view name);

    /// Calls `fn` after each switch, once the new scene's enable steps have run.
    int onSceneLoaded(LoadedCallback fn);
    void removeSceneLoadedCallback(int id);

    const std::string& activeSceneName() const { return m_activeName; }
    int activeSceneIndex() const { return m_activeIndex; }
    /// World scene handle of the active scene (objects' GameObject::scene()).
    int activeSceneHandle() const { return m_activeHandle; }
    bool loading() const { return m_async != nullptr || m_pending.has_value(); }

    /// Units of work per frame for asynchronous loads, and the real-time budget per frame.
    void setAsyncSlice(int units, double budgetSeconds) {
        m_sliceUnits = units < 1 ? 1 : units;
        m_sliceBudget = budgetSeconds;
    }

    /// Repeatable frames (headless, fixed step): a pending asynchronous load holds
    /// the frame until its file is read and makes its objects by units only, never
    /// by real time, so a load takes the same frames on any machine.
    void setWaitForLoads(bool wait) { m_waitForLoads = wait; }
    bool waitForLoads() const { return m_waitForLoads; }

    void endFrame() override;

private:
    struct Target {
        std::string name;
        std::string file;
        int index = -1;
    };
    bool resolve(int index, Target& out) const;
    bool resolve(std::string_view name, Target& out) const;
    bool switchTo(const Target& t, SceneBuild& b);
    bool loadNow(const Target& t, const std::string* text = nullptr);
    void cancelAsync(const char* why);
    AsyncLoad startAsync(const Target& t);

    World& m_world;
    std::vector<Entry> m_buildList;
    std::vector<std::pair<int, LoadedCallback>> m_callbacks;
    int m_nextCallback = 1;
    std::string m_activeName;
    int m_activeIndex = -1;
    int m_activeHandle;
    int m_nextHandle;
    int m_buildHandle = 0;  // handle of the scene being switched to
    int m_asyncHandle = 0;  // handle the asynchronous load makes its objects in
    std::optional<Target> m_pending;
    std::shared_ptr<AsyncLoad::State> m_async;
    int m_sliceUnits = 1 << 30;
    double m_sliceBudget = 0.008;  // seconds of real time per frame
    bool m_waitForLoads = false;
};

/// Game-side shortcuts that use the current world's SceneManager (nothing happens,
/// with an error line, when there is none).
namespace SceneLoader {
bool loadScene(int buildIndex);
bool loadScene(std::string_view name);
AsyncLoad loadSceneAsync(int buildIndex);
AsyncLoad loadSceneAsync(std::string_view name);
std::string activeSceneName();
int activeSceneIndex();
SceneManager* manager();
}  // namespace SceneLoader

namespace scene {
/// Adds the SceneManager and reads the build list.
SceneManager* install(World& world, const EngineConfig& config);
/// Registers the scene module's helper components.
void registerClasses();
/// Adds the objects of a JSON snippet (a scene {"objects": [...]} or one object) to the
/// current scene at once, with the same checks and order as a scene load. Returns the
/// roots; empty, with one error line naming `label`, when the snippet is refused.
std::vector<GameObject*> build(World& world, std::string_view jsonText, std::string_view label = "snippet");
}  // namespace scene

}  // namespace rl
