#pragma once
// Triangle meshes built in code, and the procedural shapes the levels are made of.
// Units are metres; +Y up, +Z forward. Front faces wind clockwise seen from the
// front (the cross product of (b - a) and (c - a) points out of the face).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Math.h"

namespace rl {

class Mesh : public Asset {
public:
    struct Submesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  ///< one per position, or empty (flat shading is not computed)
    std::vector<Vec2> uvs;      ///< one per position, or empty
    std::vector<Color> colors;  ///< one per position, or empty (white)
    std::vector<std::uint32_t> indices;
    /// Index ranges drawn with the renderer's materials in turn; empty = one range of all indices.
    std::vector<Submesh> submeshes;

    Mesh();
    ~Mesh() override;
    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    const Bounds& bounds() const { return m_bounds; }
    /// Recomputes the bounds and marks the GPU copy stale. Call after editing the arrays.
    void changed();
    void recalculateNormals();
    /// Multiplies every vertex colour (adds the array when missing).
    void tint(Color c);
    /// Appends `other` transformed by `m` into this mesh's last submesh.
    void append(const Mesh& other, const Mat4& m);
    /// Starts a new submesh at the end of the index list.
    void beginSubmesh();
    int submeshCount() const { return submeshes.empty() ? 1 : int(submeshes.size()); }
    Submesh submesh(int i) const;

    // Procedural shapes, centred on the origin unless said otherwise, vertex colour `c`.
    static std::shared_ptr<Mesh> box(Vec3 size = {1, 1, 1}, Color c = Color::white());
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 16, int rings = 10,
                                        Color c = Color::white());
    /// Along Y: total height includes the two hemispheres.
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 12,
                                         Color c = Color::white());
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1, int segments = 16,
                                          Color c = Color::white());
    /// Base at y = -height/2, tip at +height/2.
    static std::shared_ptr<Mesh> cone(float radius = 0.5f, float height = 1, int segments = 16,
                                      Color c = Color::white());
    /// In the XZ plane facing +Y.
    static std::shared_ptr<Mesh> plane(Vec2 size = {10, 10}, int divisions = 1, Color c = Color::white());
    /// A quad in the XY plane facing -Z (toward a camera looking +Z).
    static std::shared_ptr<Mesh> quad(Vec2 size = {1, 1}, Color c = Color::white());
    /// `heights` is a row-major grid of `cols` x `rows` samples in metres; the terrain
    /// spans `size` (x, z) with its minimum corner at the origin. Colours come from
    /// `colorAt(height, slope)` when given, else white.
    static std::shared_ptr<Mesh> heightmapTerrain(const std::vector<float>& heights, int cols, int rows, Vec2 size,
                                                  Color (*colorAt)(float height, float slope) = nullptr);
    /// One mesh made of several, each placed by its matrix (static geometry sharing a material).
    static std::shared_ptr<Mesh> merge(const std::vector<std::pair<const Mesh*, Mat4>>& parts);

    /// Backend data; only the render module looks inside.
    struct Backend;
    Backend* backend() const { return m_backend.get(); }
    std::uint32_t version() const { return m_version; }

private:
    Bounds m_bounds;
    std::uint32_t m_version = 1;
    std::unique_ptr<Backend> m_backend;
    friend struct MeshAccess;
};

}  // namespace rl
