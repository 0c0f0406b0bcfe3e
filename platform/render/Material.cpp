/*
 * Turns JSON text into a surface description and gives each newly constructed one its own id. The
 * asset loader reads a file whole and hands its text to the parser, which starts from the defaults
 * and overrides them key by key. A missing key silently keeps its default, and a key of the wrong
 * type keeps it with a warning; a file that can't be opened or text that isn't a JSON object gives
 * null.
 */
#include "platform/render/Material.h"

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace rl {

namespace {
// Atomic, so materials built on several threads at once still get different ids.
std::atomic<int> g_nextMaterialId{1};

bool readColor(const nlohmann::json& j, Color& out) {
    if (!j.is_array() || j.size() < 3) return false;
    // Every element is checked before out is written, so a bad array leaves the default whole. [1,
    // 0.5, 0] gets alpha 1; elements past the fourth are ignored.
    for (auto& v : j)
        if (!v.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
    return true;
}
}  // namespace

Material::Material() : m_id(g_nextMaterialId++) {}

std::shared_ptr<Material> Material::make(Color c, bool lit) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->lit = lit;
    return m;
}

std::shared_ptr<Material> Material::fromJson(const std::string& text, const std::string& name) {
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        logError("material ", name, ": not a JSON object; write {\"color\": [r, g, b], \"lit\": true, ...}");
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    auto warn = [&](const char* key, const char* want) {
        logWarning("material ", name, ": \"", key, "\" should be ", want, "; the default is used");
    };
    auto flag = [&](const char* key, bool& out) {
        // Asked first because operator[] on a non-const json adds a null entry for a missing key.
        if (!j.contains(key)) return;
        if (j[key].is_boolean())
            out = j[key].get<bool>();
        else
            warn(key, "true or false");
    };
    if (j.contains("color") && !readColor(j["color"], m->color)) warn("color", "[r, g, b] or [r, g, b, a]");
    if (j.contains("emissive") && !readColor(j["emissive"], m->emissive)) warn("emissive", "[r, g, b]");
    flag("lit", m->lit);
    flag("transparent", m->transparent);
    flag("additive", m->additive);
    flag("doubleSided", m->doubleSided);
    flag("fog", m->fog);
    if (j.contains("specular")) {
        if (j["specular"].is_number())
            m->specular = j["specular"].get<float>();
        else
            warn("specular", "a number 0..1");
    }
    // Runs after both flags are read, so additive wins even over "transparent": false.
    if (m->additive) m->transparent = true;
    if (j.contains("texture")) {
        if (j["texture"].is_string()) {
            m->texture = assets::load<Texture>(j["texture"].get<std::string>());
        } else {
            warn("texture", "an asset path");
        }
    }
    return m;
}

void registerMaterialLoader() {
    assets::registerLoader(typeid(Material),
                           [](const std::string& resolved, const std::string& name) -> std::shared_ptr<Asset> {
                               std::ifstream f(resolved, std::ios::binary);
                               if (!f) {
                                   logError("material ", name, ": cannot open ", resolved);
                                   return nullptr;
                               }
                               std::stringstream ss;
                               ss << f.rdbuf();
                               return Material::fromJson(ss.str(), name);
                           });
}

}  // namespace rl
