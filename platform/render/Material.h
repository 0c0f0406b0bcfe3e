#pragma once
// Surface look of a mesh: colour, picture, lighting and blending.
//
// Loadable from a small JSON file:
//   {"color": [r, g, b, a], "texture": "pictures/wall.png", "lit": true,
//    "transparent": false, "additive": false, "emissive": [r, g, b],
//    "doubleSided": false, "specular": 0.2, "fog": true}
#include <memory>
#include <string>

#include "platform/core/Asset.h"
#include "platform/math/Math.h"

namespace rl {

class Texture;

class Material : public Asset {
public:
    Color color = Color::white();        ///< multiplied with texture and vertex colour
    std::shared_ptr<Texture> texture;    ///< null = plain colour
    bool lit = true;                     ///< false = colour as is (still fogged)
    bool transparent = false;            ///< alpha blended, drawn back to front after opaque
    bool additive = false;               ///< with transparent: adds light (flashes, tracers)
    Color emissive = Color(0, 0, 0, 1);  ///< added after lighting
    bool doubleSided = false;
    float specular = 0.0f;  ///< 0..1 strength of the sun's highlight
    bool fog = true;

    /// Order key the renderer sorts opaque draws by; unique per material.
    int id() const { return m_id; }

    Material();
    static std::shared_ptr<Material> make(Color c, bool lit = true);
    /// Parses the JSON text above; nullptr and a log line on malformed text.
    static std::shared_ptr<Material> fromJson(const std::string& text, const std::string& nameForLog = "material");

private:
    int m_id;
};

}  // namespace rl
