#pragma once
// Builds a level set's ground when it first comes alive: the mesh it is drawn
// with and the collider it is walked on, from the same heights the level
// generator placed everything by (TerrainShape).
#include <vector>

#include "game/TerrainShape.h"
#include "platform/core/Registry.h"

namespace rl::game {

class ProceduralTerrain : public Component {
    RL_CLASS(ProceduralTerrain, Component)
public:
    static void bind(ClassBuilder<ProceduralTerrain>& b);

    int seed = 1;
    Vec2 size{240, 240};  ///< metres along x and z, centred on the object
    float hills = 10;     ///< metres
    float ridge = 22;     ///< metres
    int resolution = 96;  ///< cells along each side (2..512)
    /// Flat pads: (x, z, radius, height) in metres, local to the object.
    std::vector<Vec4> pads;
    Color lowColor{0.36f, 0.5f, 0.24f, 1};    ///< valley floor
    Color highColor{0.52f, 0.56f, 0.3f, 1};   ///< ridge tops
    Color rockColor{0.45f, 0.42f, 0.38f, 1};  ///< steep slopes

    void awake() override;
    TerrainShape shape() const;
    bool built() const { return m_built; }

private:
    bool m_built = false;
};

}  // namespace rl::game
