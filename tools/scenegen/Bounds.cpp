// The rim of every level set: invisible walls the player cannot pass, a little
// inside the edge of the ground where the ridges rise, with a wooden fence along
// them so the edge reads as one, and the height of the lowest ground for the
// start marker's floor guard.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Sections.h"

namespace {

constexpr float kPi = 3.14159265f;
/// Distance of the walls' inner faces from the ground's edge, metres.
constexpr float kWallInset = 9;
constexpr float kWallThickness = 2;
/// The walls reach from well under the lowest ground to far above the ridges.
constexpr float kWallBottom = -60, kWallTop = 140;
/// Fence posts stand this far apart along the rim, metres.
constexpr float kPostSpacing = 14;
/// How far behind the walls' inner faces the fence line runs, metres (inside the
/// invisible walls, which are kWallThickness deep).
constexpr float kFenceBehindFace = 0.3f;
/// Cells the fence merges by, metres: a few per side, so culling still leaves out
/// the sides behind the view.
constexpr float kFenceCell = 80;

// One fence side from (x0, z0) to (x1, z1): posts and a rail between each pair,
// following the ground.
void fenceSide(sg::Node& fence, const rl::game::TerrainShape& shape, float x0, float z0, float x1, float z1) {
    const float len = std::hypot(x1 - x0, z1 - z0);
    const int n = std::max(1, int(len / kPostSpacing + 0.5f));
    const float yaw = std::atan2(x1 - x0, z1 - z0) * 180 / kPi;  // the rail's +z along the side
    for (int i = 0; i <= n; ++i) {
        const float t0 = float(i) / float(n);
        const float px = x0 + (x1 - x0) * t0, pz = z0 + (z1 - z0) * t0;
        const float py = shape.height(px, pz);
        sg::Node& post = fence.child("Post").pos(px, py + 0.75f, pz);
        post.add("MeshRenderer").set("mesh", sg::boxShape(0.22f, 1.9f, 0.22f, "#5b4632"));
        if (i == n) break;
        const float t1 = float(i + 1) / float(n);
        const float qx = x0 + (x1 - x0) * t1, qz = z0 + (z1 - z0) * t1;
        const float qy = shape.height(qx, qz);
        const float run = len / float(n);
        const float pitch = -std::atan2(qy - py, run) * 180 / kPi;  // a positive pitch tilts +z down
        const float railLen = std::hypot(run, qy - py);
        for (float h : {0.55f, 1.25f}) {
            sg::Node& rail =
                fence.child("Rail").pos((px + qx) / 2, (py + qy) / 2 + h, (pz + qz) / 2).rot(pitch, yaw, 0);
            rail.add("MeshRenderer").set("mesh", sg::boxShape(0.1f, 0.16f, railLen, "#6d5438"));
        }
    }
}

}  // namespace

float lowestGround(const rl::game::TerrainShape& shape) {
    float low = INFINITY;
    const int steps = 96;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j) {
            const float x = -shape.sizeX / 2 + shape.sizeX * float(i) / float(steps);
            const float z = -shape.sizeZ / 2 + shape.sizeZ * float(j) / float(steps);
            low = std::min(low, shape.height(x, z));
        }
    return low;
}

void buildLevelBounds(sg::Node& set, const rl::game::TerrainShape& shape) {
    sg::Node& bounds = set.child("Bounds");
    const float hx = shape.sizeX / 2 - kWallInset, hz = shape.sizeZ / 2 - kWallInset;
    const float midY = (kWallBottom + kWallTop) / 2, tall = kWallTop - kWallBottom;
    const float t = kWallThickness;
    // North, south, east, west: each wall's inner face on the rim line.
    struct Wall {
        const char* name;
        float x, z, sx, sz;
    } walls[] = {
        {"North", 0, hz + t / 2, 2 * hx + 2 * t, t},
        {"South", 0, -hz - t / 2, 2 * hx + 2 * t, t},
        {"East", hx + t / 2, 0, t, 2 * hz + 2 * t},
        {"West", -hx - t / 2, 0, t, 2 * hz + 2 * t},
    };
    for (const Wall& w : walls)
        bounds.child(std::string("Wall") + w.name)
            .pos(w.x, midY, w.z)
            .add("BoxCollider")
            .set("size", sg::vec(w.sx, tall, w.sz));

    // The fence stands in the walls' inner faces, a little behind them, so a player
    // stopped by a wall has it at arm's length in front. It never moves: its posts
    // and rails merge into a few renderers per side.
    sg::Node& fence = bounds.child("Fence");
    fence.add("StaticBatch").set("cellSize", kFenceCell);
    const float fx = hx + kFenceBehindFace, fz = hz + kFenceBehindFace;
    fenceSide(fence, shape, -fx, -fz, fx, -fz);
    fenceSide(fence, shape, fx, -fz, fx, fz);
    fenceSide(fence, shape, fx, fz, -fx, fz);
    fenceSide(fence, shape, -fx, fz, -fx, -fz);
}
