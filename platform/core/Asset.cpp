/*
 * Finds assets by type and name, loading them through the loader registered for the type and
 * sharing the results from a cache. The functions work on one State: load() looks in the cache
 * first, then gives the loader the path from resolve() and stores what comes back. Roots and
 * loaders must be set before the loads that need them, and changing a root later leaves cached
 * assets as they are.
 */
#include "platform/core/Asset.h"

#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/core/Log.h"

namespace rl::assets {
namespace {
struct State {
    std::vector<std::string> roots{"content"};
    std::unordered_map<std::type_index, Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
};
State& state() {
    // Built on first use, so a loader can be registered even from another file's static
    // initialiser.
    static State s;
    return s;
}
}  // namespace

void setRoot(std::string r) { state().roots = {std::move(r)}; }
void addRoot(std::string r) { state().roots.push_back(std::move(r)); }
const std::string& root() { return state().roots.front(); }
const std::vector<std::string>& roots() { return state().roots; }

std::string resolve(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    for (const std::string& r : state().roots) {
        std::string p = r + "/" + std::string(path);
        if (std::filesystem::exists(p)) return p;
    }
    return state().roots.front() + "/" + std::string(path);
}

void registerLoader(std::type_index type, Loader loader) { state().loaders[type] = std::move(loader); }

std::shared_ptr<Asset> load(std::type_index type, const std::string& path) {
    State& s = state();
    // The key holds the name as given, not the resolved file, so two spellings of one path are
    // loaded separately.
    auto key = std::make_pair(type, path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto l = s.loaders.find(type);
    if (l == s.loaders.end()) {
        logError("asset \"", path, "\": no loader for this asset type (register one in the module's init)");
        return nullptr;
    }
    std::shared_ptr<Asset> a = l->second(resolve(path), path);
    // A failure is not cached, so the next load() of this name tries again.
    if (!a) {
        logError("asset \"", path, "\" could not be loaded from ", resolve(path));
        return nullptr;
    }
    a->setPath(path);
    s.cache[key] = a;
    return a;
}

void put(std::type_index type, const std::string& path, std::shared_ptr<Asset> a) {
    state().cache[std::make_pair(type, path)] = std::move(a);
}

void clearCache() { state().cache.clear(); }

}  // namespace rl::assets
