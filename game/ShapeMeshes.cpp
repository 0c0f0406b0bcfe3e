/*
 * Builds simple meshes from a text name instead of a file. registerShapeMeshes installs a loader
 * for the Mesh type; it checks the prefix and hands the name to make(), which splits it into kind,
 * sizes and optional colour and calls the matching Mesh factory. A null result from make() becomes
 * one logged error and a null asset.
 */
#include "game/ShapeMeshes.h"

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "platform/render/Mesh.h"

namespace rl::game {
namespace {

// Empty parts in the middle are kept, but a trailing separator adds none: "1,,2" gives three parts
// and "1,2," gives two.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

// On failure `out` may already hold the earlier numbers, so use it only after true.
bool numbers(const std::string& s, std::vector<float>& out) {
    for (const std::string& p : split(s, ',')) {
        char* end = nullptr;
        float f = std::strtof(p.c_str(), &end);
        // The whole part must be a number, so "2m" fails. Writing !(f > 0) also turns away NaN.
        if (p.empty() || end != p.c_str() + p.size() || !(f > 0) || f > 10000) return false;
        out.push_back(f);
    }
    return !out.empty();
}

// The name must already start with "shape:", which the loader checks first. For "shape:cone/2,5"
// the parts are "cone" and "2,5", n is {2, 5} and the colour stays white.
std::shared_ptr<Mesh> make(const std::string& name) {
    const std::string body = name.substr(6);  // after "shape:"
    std::vector<std::string> parts = split(body, '/');
    if (parts.size() < 2 || parts.size() > 3) return nullptr;
    std::vector<float> n;
    if (!numbers(parts[1], n)) return nullptr;
    Color c = Color::white();
    if (parts.size() == 3 && !Value(parts[2]).get(c)) return nullptr;
    const std::string& kind = parts[0];
    // The count must match exactly: "sphere/1,2" matches no line below and ends as null.
    auto need = [&](std::size_t k) { return n.size() == k; };
    if (kind == "box" && need(3)) return Mesh::box({n[0], n[1], n[2]}, c);
    if (kind == "cylinder" && need(2)) return Mesh::cylinder(n[0], n[1], 16, c);
    if (kind == "cone" && need(2)) return Mesh::cone(n[0], n[1], 16, c);
    if (kind == "sphere" && need(1)) return Mesh::sphere(n[0], 16, 10, c);
    if (kind == "capsule" && need(2)) return Mesh::capsule(n[0], n[1], 12, c);
    if (kind == "plane" && need(2)) return Mesh::plane({n[0], n[1]}, 1, c);
    if (kind == "quad" && need(2)) return Mesh::quad({n[0], n[1]}, c);
    return nullptr;
}

}  // namespace

void registerShapeMeshes() {
    assets::registerLoader(
        typeid(Mesh), [](const std::string& resolved, const std::string& name) -> std::shared_ptr<Asset> {
            if (name.rfind("shape:", 0) != 0) {
                logError("mesh \"", name,
                         "\": only procedural \"shape:kind/sizes/#colour\" meshes can be named in scenes");
                return nullptr;
            }
            auto m = make(name);
            if (!m) {
                logError("mesh \"", name,
                         "\": write shape:box/x,y,z, cylinder/r,h, cone/r,h, sphere/r, capsule/r,h, plane/x,z "
                         "or quad/x,y, optionally followed by /#rrggbb");
                return nullptr;
            }
            (void)resolved;
            return m;
        });
}

}  // namespace rl::game
