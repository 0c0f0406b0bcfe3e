#pragma once
// Test and benchmark geometry: floors and boxes as triangle lists.
#include <vector>

#include "platform/math/Math.h"

namespace rltest {

struct Level {
    std::vector<rl::Vec3> verts;
    std::vector<int> indices;

    /// A flat square floor at height y, split into n x n quads.
    void floor(float x0, float z0, float x1, float z1, float y = 0, int n = 1) {
        int base = int(verts.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) verts.push_back({x0 + (x1 - x0) * i / n, y, z0 + (z1 - z0) * j / n});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                int a = base + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    /// A closed box between two corners.
    void box(rl::Vec3 lo, rl::Vec3 hi) {
        int base = int(verts.size());
        for (int k = 0; k < 8; ++k) verts.push_back({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (auto& f : faces)
            indices.insert(indices.end(),
                           {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    }
};

}  // namespace rltest
