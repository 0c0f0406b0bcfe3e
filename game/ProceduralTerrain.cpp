/*
 * Turns a handful of terrain settings into a drawn mesh and a matching collider. awake() checks
 * the settings, packs them into a TerrainShape, samples its height on a regular grid, then centres
 * and colours the resulting mesh. The same vertices go to the renderer and the collider, so what
 * is seen is what is walked on.
 */
#include "game/ProceduralTerrain.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/Render.h"

namespace rl::game {

void ProceduralTerrain::bind(ClassBuilder<ProceduralTerrain>& b) {
    b.field("seed", &ProceduralTerrain::seed)
        .field("size", &ProceduralTerrain::size)
        .field("hills", &ProceduralTerrain::hills)
        .field("ridge", &ProceduralTerrain::ridge)
        .field("resolution", &ProceduralTerrain::resolution)
        .field("pads", &ProceduralTerrain::pads)
        .field("lowColor", &ProceduralTerrain::lowColor)
        .field("highColor", &ProceduralTerrain::highColor)
        .field("rockColor", &ProceduralTerrain::rockColor);
}

// Pads are packed as (x, z, radius, height), so p.y is the pad's z position and p.w its height.
TerrainShape ProceduralTerrain::shape() const {
    TerrainShape s;
    s.seed = std::uint32_t(seed);
    s.sizeX = size.x;
    s.sizeZ = size.y;
    s.hills = hills;
    s.ridge = ridge;
    for (const Vec4& p : pads) s.pads.push_back({p.x, p.y, p.z, p.w});
    return s;
}

void ProceduralTerrain::awake() {
    if (m_built) return;
    // One bad value replaces both settings: resolution 600 with a 100 x 100 size becomes 96 cells
    // over 240 x 240. This must precede shape(), which copies the size.
    if (resolution < 2 || resolution > 512 || size.x <= 0 || size.y <= 0) {
        logError("ProceduralTerrain on \"", gameObject()->name(), "\": resolution ", resolution, " and size ", size.x,
                 " x ", size.y, " must be 2..512 cells and positive; using 96 cells of 240 m");
        resolution = 96;
        size = {240, 240};
    }
    const TerrainShape ts = shape();
    // Cells need one more point than their count: 96 cells give 97 points a side, 9409 heights in
    // all.
    const int n = resolution + 1;
    std::vector<float> heights(std::size_t(n) * n);
    float minH = 1e9f, maxH = -1e9f;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // With size 240 and resolution 96, i = 0 gives -120, i = 48 gives 0 and i = 96 gives
            // 120.
            float x = -size.x * 0.5f + size.x * float(i) / float(resolution);
            float z = -size.y * 0.5f + size.y * float(j) / float(resolution);
            float h = ts.height(x, z);
            heights[std::size_t(j) * n + i] = h;
            minH = std::min(minH, h);
            maxH = std::max(maxH, h);
        }

    auto mesh = Mesh::heightmapTerrain(heights, n, n, size);
    // Centre it on the object and colour it by height and steepness.
    mesh->colors.resize(mesh->positions.size());
    for (std::size_t k = 0; k < mesh->positions.size(); ++k) {
        Vec3& p = mesh->positions[k];
        p.x -= size.x * 0.5f;
        p.z -= size.y * 0.5f;
        // Level ground has no height range, so t stays 0 instead of dividing by zero.
        const float t = maxH > minH ? (p.y - minH) / (maxH - minH) : 0.0f;
        const float steep = mesh->normals.size() == mesh->positions.size() ? 1.0f - mesh->normals[k].y : 0.0f;
        // A little variation so the ground does not look like plastic.
        const float grain = noise::value2(p.x * 0.35f, p.z * 0.35f, std::uint32_t(seed) + 7u) * 0.12f - 0.06f;
        Color c = lerp(lowColor, highColor, t);
        // Rock starts at steepness 0.12 and is complete at 0.37, since (0.37 - 0.12) * 4 = 1.
        c = lerp(c, rockColor, clamp01((steep - 0.12f) * 4.0f));
        c.r = clamp01(c.r + grain);
        c.g = clamp01(c.g + grain);
        c.b = clamp01(c.b + grain * 0.5f);
        mesh->colors[k] = c;
    }
    mesh->changed();

    MeshRenderer* r = getComponent<MeshRenderer>();
    if (!r) r = gameObject()->addComponent<MeshRenderer>();
    r->mesh = mesh;
    r->castShadows = false;

    MeshCollider* col = getComponent<MeshCollider>();
    if (!col) col = gameObject()->addComponent<MeshCollider>();
    std::vector<int> idx(mesh->indices.begin(), mesh->indices.end());
    // Passed after the centring loop, so the collider lines up with the drawn mesh.
    col->setTriangles(mesh->positions, idx);
    m_built = true;
}

}  // namespace rl::game
