/*
 * Keeps prefab templates in one static cache that belongs to a single world. load() starts the
 * cache afresh when the world changes, answers from it where it can, and otherwise checks the
 * name, finds the file and builds it under an inactive holder. Just a complete build with a single
 * root is stored, so a failed name is tried again on the next call.
 */
#include "platform/scene/Resources.h"

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneBuild.h"

namespace rl::resources {
namespace {
struct Cache {
    World* world = nullptr;
    Ref<GameObject> holder;
    std::unordered_map<std::string, Ref<GameObject>> items;
};
Cache& cache() {
    static Cache c;
    return c;
}
}  // namespace

GameObject* load(std::string_view name) {
    World* w = World::current();
    if (!w) {
        logError("resources::load(\"", name, "\"): no world; returning null");
        return nullptr;
    }
    Cache& c = cache();
    if (c.world != w || !c.holder) {
        c.items.clear();
        c.world = w;
        GameObject* h = w->createObject("Resources");
        h->setActive(false);
        w->keepAcrossLoads(h);
        c.holder = h;
    }
    std::string key(name);
    // An entry whose reference has become empty falls through and is loaded again.
    if (auto it = c.items.find(key); it != c.items.end() && it->second) return it->second.get();

    std::string rel = "resources/" + key + ".json";
    if (key.empty() || key.find("..") != std::string::npos || key.front() == '/') {
        logError("resources::load(\"", name,
                 "\"): a resource name is a path below content/resources without \"..\"; returning null");
        return nullptr;
    }
    std::string path = assets::resolve(rel);
    std::error_code ec;
    // With an error code passed, a file system error counts as not found instead of throwing.
    if (!std::filesystem::exists(path, ec)) {
        logError("resources::load(\"", name, "\"): no ", rel, " under the content roots; returning null");
        return nullptr;
    }
    SceneBuild b(*w, "resource \"" + key + "\" (" + path + ")", {&c.holder->transform(), 0, false});
    if (!b.loadFile(path) || !b.runAll() || b.roots().size() != 1) {
        // Logged before abandon(), which sets an error of its own if there is none.
        logError(b.failed() ? b.error() : "resource \"" + key + "\": the file must hold one object",
                 "; returning null");
        b.abandon();
        return nullptr;
    }
    b.activate();
    GameObject* root = b.roots().front();
    c.items[key] = root;
    return root;
}

void clear() {
    Cache& c = cache();
    // A world that is no longer current is compared but not used; its holder is just forgotten.
    if (c.world == World::current() && c.holder) c.world->destroy(c.holder.get());
    c.items.clear();
    c.holder = nullptr;
    c.world = nullptr;
}

}  // namespace rl::resources
