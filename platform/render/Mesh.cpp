/*
 * Keeps triangle meshes and builds the stock shapes. Geometry lives in parallel per-vertex arrays
 * plus an index list, and changed() must follow direct edits to the positions so that the bounds
 * match them. The shape functions fill a Builder, which adds all vertex attributes together and
 * picks each triangle's winding from a wanted normal; round shapes get their curved walls by
 * turning a profile around Y. Joining meshes goes through append, which moves the vertices by a
 * matrix, shifts the indices and refreshes the bounds itself.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/RenderBackend.h"

namespace rl {

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

// Stores the box as centre and half extents: corners (0, 0, 0) and (2, 4, 6) give (1, 2, 3) for
// both. An empty mesh gets a default box, since there is no positions[0] to start from.
void Mesh::changed() {
    if (positions.empty()) {
        m_bounds = {};
    } else {
        Vec3 lo = positions[0], hi = positions[0];
        for (const Vec3& p : positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        m_bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    ++m_version;
}

// Without a submesh table the whole index list is one range, whatever i is. With a table, an i
// outside it gives zero indices.
Mesh::Submesh Mesh::submesh(int i) const {
    if (submeshes.empty()) return {0, std::uint32_t(indices.size())};
    if (i < 0 || i >= int(submeshes.size())) return {0, 0};
    return submeshes[i];
}

// Opens a range at the end of the index list; append later sets its length. Indices added before
// the first call become submesh 0, or they would belong to no range. With 36 indices the table
// becomes {0, 36}, {36, 0}, and appending a 6-index quad makes the last one {36, 6}.
void Mesh::beginSubmesh() {
    if (submeshes.empty() && !indices.empty()) submeshes.push_back({0, std::uint32_t(indices.size())});
    submeshes.push_back({std::uint32_t(indices.size()), 0});
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3{});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product is as long as twice the triangle's area, so big triangles pull a
        // shared vertex's normal harder than small ones.
        Vec3 n = cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = n.normalized();
}

void Mesh::tint(Color c) {
    if (colors.size() != positions.size()) colors.assign(positions.size(), Color::white());
    for (Color& k : colors) k = {k.r * c.r, k.g * c.g, k.b * c.b, k.a * c.a};
    ++m_version;
}

// An attribute array is extended only if it matched the vertex count before, or if this mesh was
// empty; otherwise values would pair with the wrong vertices. Where o lacks a value, an up normal,
// zero UV or white fills in. The submesh table of o is not carried over: its triangles join the
// last range here.
void Mesh::append(const Mesh& o, const Mat4& m) {
    const std::uint32_t base = std::uint32_t(positions.size());
    const bool hadColors = colors.size() == positions.size() && !positions.empty();
    const bool hadUvs = uvs.size() == positions.size() && !positions.empty();
    const bool hadNormals = normals.size() == positions.size() && !positions.empty();
    const bool empty = positions.empty();
    // Normals go through the inverse transpose so non-uniform scale keeps them perpendicular.
    Mat4 inv = m.inverse();
    for (std::size_t i = 0; i < o.positions.size(); ++i) {
        positions.push_back(m.transformPoint(o.positions[i]));
        if (empty || hadNormals) {
            Vec3 n = i < o.normals.size() ? o.normals[i] : Vec3::up();
            // The matrix is stored column by column, so reading m[0], m[1], m[2] as a row applies
            // the transpose. Under a scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0)
            // before normalising.
            Vec3 t{inv.m[0] * n.x + inv.m[1] * n.y + inv.m[2] * n.z, inv.m[4] * n.x + inv.m[5] * n.y + inv.m[6] * n.z,
                   inv.m[8] * n.x + inv.m[9] * n.y + inv.m[10] * n.z};
            normals.push_back(t.normalized());
        }
        if (empty || hadUvs) uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vec2{});
        if (empty || hadColors) colors.push_back(i < o.colors.size() ? o.colors[i] : Color::white());
    }
    // A mirroring matrix turns the winding over; flip it back so front faces stay front.
    const float det = m.m[0] * (m.m[5] * m.m[10] - m.m[9] * m.m[6]) - m.m[4] * (m.m[1] * m.m[10] - m.m[9] * m.m[2]) +
                      m.m[8] * (m.m[1] * m.m[6] - m.m[5] * m.m[2]);
    for (std::size_t i = 0; i + 2 < o.indices.size(); i += 3) {
        if (det < 0) {
            indices.push_back(base + o.indices[i]);
            indices.push_back(base + o.indices[i + 2]);
            indices.push_back(base + o.indices[i + 1]);
        } else {
            for (int k = 0; k < 3; ++k) indices.push_back(base + o.indices[i + k]);
        }
    }
    if (!submeshes.empty()) submeshes.back().indexCount = std::uint32_t(indices.size()) - submeshes.back().firstIndex;
    changed();
}

namespace {
struct Builder {
    std::shared_ptr<Mesh> m = std::make_shared<Mesh>();
    Color c;
    std::uint32_t vert(Vec3 p, Vec3 n, Vec2 uv) {
        m->positions.push_back(p);
        m->normals.push_back(n);
        m->uvs.push_back(uv);
        m->colors.push_back(c);
        return std::uint32_t(m->positions.size() - 1);
    }
    // Adds a triangle with front facing along `n` (flipping the order when needed).
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c2, Vec3 n) {
        const auto& P = m->positions;
        // A negative dot means the order a, b, c2 faces away from n, and swapping two corners
        // turns it round. Callers can thus list corners in either order.
        if (dot(cross(P[b] - P[a], P[c2] - P[a]), n) < 0) std::swap(b, c2);
        m->indices.insert(m->indices.end(), {a, b, c2});
    }
    void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
        std::uint32_t a = vert(p0, n, {0, 0}), b = vert(p1, n, {1, 0}), d = vert(p2, n, {1, 1}),
                      e = vert(p3, n, {0, 1});
        tri(a, b, d, n);
        tri(a, d, e, n);
    }
    std::shared_ptr<Mesh> done() {
        m->changed();
        return m;
    }
};

// A surface of revolution around Y: profile points (radius, y) from bottom to top.
std::shared_ptr<Mesh> lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& profileNormals, int segments,
                            Color c) {
    Builder b;
    b.c = c;
    segments = std::max(3, segments);
    const int rings = int(profile.size());
    for (int r = 0; r < rings; ++r) {
        // Runs one past the last segment: the seam repeats the first position with u = 1, or the
        // texture would run backwards across the last strip. 8 segments give 9 vertices a ring.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 p{profile[r].x * ca, profile[r].y, profile[r].x * sa};
            Vec3 n{profileNormals[r].x * ca, profileNormals[r].y, profileNormals[r].x * sa};
            b.vert(p, n.normalized(), {float(s) / float(segments), float(r) / float(std::max(1, rings - 1))});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            std::uint32_t i0 = r * row + s, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            Vec3 mid = (b.m->positions[i0] + b.m->positions[i3]) * 0.5f;
            Vec3 n = b.m->normals[i0] + b.m->normals[i3];
            // Opposite normals cancel out and would give tri no side to face, so the direction
            // away from the axis is used.
            if (n.sqrLength() < 1e-8f) n = Vec3{mid.x, 0, mid.z};
            if (b.m->positions[i0] == b.m->positions[i1] && b.m->positions[i2] == b.m->positions[i3]) continue;
            // Skip degenerate triangles at the poles.
            if (!(b.m->positions[i0] == b.m->positions[i1])) b.tri(i0, i1, i3, n);
            // A cone's tip ring has radius 0, so i2 and i3 coincide there and only the triangle
            // above is added.
            if (!(b.m->positions[i2] == b.m->positions[i3])) b.tri(i0, i3, i2, n);
        }
    }
    return b.done();
}

void addDisc(Builder& b, float radius, float y, bool up, int segments) {
    Vec3 n = up ? Vec3::up() : Vec3::down();
    std::uint32_t centre = b.vert({0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * float(s) / float(segments);
        b.vert({radius * std::cos(a), y, radius * std::sin(a)}, n,
               {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // Relies on the rim vertices following the centre directly. The loop above adds segments + 1
    // of them, so centre + 2 + s exists for the last wedge too.
    for (int s = 0; s < segments; ++s) b.tri(centre, centre + 1 + s, centre + 2 + s, n);
}

void mergeInto(Builder& into, const std::shared_ptr<Mesh>& part) { into.m->append(*part, Mat4::identity()); }
}  // namespace

// Each face has four vertices of its own, 24 in all, so normals stay flat up to the edges.
// Opposite faces list their corners in the same order, and tri swaps the ones that would face
// inwards.
std::shared_ptr<Mesh> Mesh::box(Vec3 size, Color c) {
    Builder b;
    b.c = c;
    Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 n{};
            n[axis] = float(sign);
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 p[4];
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                p[k][axis] = h[axis] * float(sign);
                p[k][u] = h[u] * su[k];
                p[k][v] = h[v] * sv[k];
            }
            b.quad(p[0], p[1], p[2], p[3], n);
        }
    }
    return b.done();
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings, Color c) {
    rings = std::max(2, rings);
    std::vector<Vec2> prof, norms;
    for (int r = 0; r <= rings; ++r) {
        float a = -kPi / 2 + kPi * float(r) / float(rings);
        prof.push_back({radius * std::cos(a), radius * std::sin(a)});
        norms.push_back({std::cos(a), std::sin(a)});
    }
    return lathe(prof, norms, segments, c);
}

// Two half circles moved apart, with the band between their widest rings as the straight wall. The
// height includes the caps: radius 0.5 and height 2 give half = 0.5 and ends at y = -1 and 1. At
// twice the radius or less, half is 0 and a sphere is left.
std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, Color c) {
    const float half = std::max(0.0f, height * 0.5f - radius);
    const int cap = std::max(2, segments / 3);
    std::vector<Vec2> prof, norms;
    for (int r = 0; r <= cap; ++r) {
        float a = -kPi / 2 + (kPi / 2) * float(r) / float(cap);
        prof.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
        norms.push_back({std::cos(a), std::sin(a)});
    }
    for (int r = 0; r <= cap; ++r) {
        float a = (kPi / 2) * float(r) / float(cap);
        prof.push_back({radius * std::cos(a), half + radius * std::sin(a)});
        norms.push_back({std::cos(a), std::sin(a)});
    }
    return lathe(prof, norms, segments, c);
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments, Color c) {
    // lathe clamps its own copy and addDisc does not, so clamping here keeps wall and caps at the
    // same count.
    segments = std::max(3, segments);
    Builder b;
    b.c = c;
    mergeInto(b, lathe({{radius, -height / 2}, {radius, height / 2}}, {{1, 0}, {1, 0}}, segments, c));
    addDisc(b, radius, height / 2, true, segments);
    addDisc(b, radius, -height / 2, false, segments);
    return b.done();
}

std::shared_ptr<Mesh> Mesh::cone(float radius, float height, int segments, Color c) {
    segments = std::max(3, segments);
    Builder b;
    b.c = c;
    // The wall runs along (-radius, height), so its perpendicular is (1, radius / height): radius
    // 1 and height 2 give (1, 0.5). The floor on height avoids dividing by zero.
    float slope = radius / std::max(1e-4f, height);
    Vec2 n = Vec2{1, slope}.normalized();
    mergeInto(b, lathe({{radius, -height / 2}, {0, height / 2}}, {n, n}, segments, c));
    addDisc(b, radius, -height / 2, false, segments);
    return b.done();
}

std::shared_ptr<Mesh> Mesh::plane(Vec2 size, int divisions, Color c) {
    divisions = std::max(1, divisions);
    Builder b;
    b.c = c;
    for (int z = 0; z <= divisions; ++z)
        for (int x = 0; x <= divisions; ++x) {
            float u = float(x) / float(divisions), v = float(z) / float(divisions);
            b.vert({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vec3::up(), {u, v});
        }
    // 4 divisions make 5 x 5 = 25 vertices, so a row is 5 long, and 32 triangles.
    const int row = divisions + 1;
    for (int z = 0; z < divisions; ++z)
        for (int x = 0; x < divisions; ++x) {
            std::uint32_t i0 = z * row + x, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            b.tri(i0, i1, i3, Vec3::up());
            b.tri(i0, i3, i2, Vec3::up());
        }
    return b.done();
}

std::shared_ptr<Mesh> Mesh::quad(Vec2 size, Color c) {
    Builder b;
    b.c = c;
    Vec3 h{size.x / 2, size.y / 2, 0};
    b.quad({-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, Vec3::back());
    return b.done();
}

// Heights are read row by row, x fastest, and the sheet starts at the origin instead of being
// centred on it. Too small a grid or too few heights gives an empty mesh, not null.
std::shared_ptr<Mesh> Mesh::heightmapTerrain(const std::vector<float>& heights, int cols, int rows, Vec2 size,
                                             Color (*colorAt)(float, float)) {
    Builder b;
    b.c = Color::white();
    if (cols < 2 || rows < 2 || heights.size() < std::size_t(cols) * std::size_t(rows)) {
        logError("heightmapTerrain: the grid needs at least 2 x 2 samples and cols x rows heights; got ", cols, " x ",
                 rows, " with ", heights.size(), " heights");
        return b.done();
    }
    const float dx = size.x / float(cols - 1), dz = size.y / float(rows - 1);
    auto h = [&](int x, int z) {
        x = std::clamp(x, 0, cols - 1);
        z = std::clamp(z, 0, rows - 1);
        return heights[std::size_t(z) * cols + x];
    };
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cols; ++x) {
            // The slope comes from the neighbours on both sides: heights 0 and 2 with dx = 1 give
            // x = -1, so n is about (-0.71, 0.71, 0) and colorAt gets 0.29 as steepness. Flat
            // ground gives 0.
            Vec3 n =
                Vec3{(h(x - 1, z) - h(x + 1, z)) / (2 * dx), 1, (h(x, z - 1) - h(x, z + 1)) / (2 * dz)}.normalized();
            b.c = colorAt ? colorAt(h(x, z), 1 - n.y) : Color::white();
            b.vert({x * dx, h(x, z), z * dz}, n, {float(x) / float(cols - 1), float(z) / float(rows - 1)});
        }
    for (int z = 0; z + 1 < rows; ++z)
        for (int x = 0; x + 1 < cols; ++x) {
            std::uint32_t i0 = z * cols + x, i1 = i0 + 1, i2 = i0 + cols, i3 = i2 + 1;
            b.tri(i0, i1, i3, Vec3::up());
            b.tri(i0, i3, i2, Vec3::up());
        }
    return b.done();
}

// Null meshes are skipped, and an empty list still returns a mesh. The result has no submesh
// table, so it counts as one range.
std::shared_ptr<Mesh> Mesh::merge(const std::vector<std::pair<const Mesh*, Mat4>>& parts) {
    auto out = std::make_shared<Mesh>();
    for (const auto& [mesh, m] : parts)
        if (mesh) out->append(*mesh, m);
    out->changed();
    return out;
}

}  // namespace rl
