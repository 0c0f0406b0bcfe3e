#pragma once
// Assets named by path (meshes, textures, sounds, clips, fonts, ...), loaded once
// and shared. Each module registers a loader for its asset types.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace rl {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& path() const { return m_path; }
    void setPath(std::string p) { m_path = std::move(p); }

private:
    std::string m_path;
};

namespace assets {
using Loader = std::function<std::shared_ptr<Asset>(const std::string& resolvedPath, const std::string& name)>;

/// Root folder that asset paths are relative to (the content folder); clears other roots.
void setRoot(std::string root);
/// Adds a further root searched after the earlier ones (the build's generated content).
void addRoot(std::string root);
const std::string& root();
const std::vector<std::string>& roots();
/// Path of a content-relative asset path: under the first root where the file
/// exists, else under the first root. Absolute paths are returned as they are.
std::string resolve(std::string_view path);

void registerLoader(std::type_index type, Loader loader);
/// Loads (or returns the cached) asset; nullptr and an error line when it fails.
std::shared_ptr<Asset> load(std::type_index type, const std::string& path);
/// Puts an asset made in code under a path, so scene files can name it.
void put(std::type_index type, const std::string& path, std::shared_ptr<Asset> a);
void clearCache();

template <class T>
std::shared_ptr<T> load(const std::string& path) {
    return std::static_pointer_cast<T>(load(typeid(T), path));
}
template <class T>
void put(const std::string& path, std::shared_ptr<T> a) {
    a->setPath(path);
    put(typeid(T), path, std::static_pointer_cast<Asset>(std::move(a)));
}
}  // namespace assets

}  // namespace rl
