#pragma once
// The ground of a level set: a valley between ridges, with flat pads where
// buildings stand. Shared by the level generator (to place things on the
// ground) and by ProceduralTerrain (to build the ground at load).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/Noise.h"

namespace rl::game {

struct TerrainPad {
    float x = 0, z = 0;  ///< centre, metres in the terrain's local frame (origin at its centre)
    float radius = 5;    ///< flat within this radius, blending out over the same distance again
    float height = 0;    ///< metres
};

struct TerrainShape {
    std::uint32_t seed = 1;
    float sizeX = 240, sizeZ = 240;  ///< metres
    float hills = 10;                ///< height of the rolling hills, metres
    float ridge = 22;                ///< how far the edges rise above the valley floor, metres
    std::vector<TerrainPad> pads;

    /// Ground height before the pads, at local (x, z).
    float baseHeight(float x, float z) const {
        const float n = noise::fbm2(x * 0.011f + 17.0f, z * 0.011f + 29.0f, seed, 4);
        const float ex = std::fabs(x) / (sizeX * 0.5f), ez = std::fabs(z) / (sizeZ * 0.5f);
        const float edge = std::min(1.0f, std::max(ex, ez));
        // The rim rises steeply in the outer third; the player's ridge (negative z) a little less.
        float rim = std::pow(std::max(0.0f, edge - 0.35f) / 0.65f, 2.0f) * ridge;
        if (z < 0) rim *= 0.75f;
        return n * hills + rim;
    }

    float height(float x, float z) const {
        float h = baseHeight(x, z);
        for (const TerrainPad& p : pads) {
            const float d = std::hypot(x - p.x, z - p.z);
            if (d >= p.radius * 2) continue;
            float t = std::clamp((d - p.radius) / p.radius, 0.0f, 1.0f);
            t = t * t * (3 - 2 * t);
            h = p.height + (h - p.height) * t;
        }
        return h;
    }
};

}  // namespace rl::game
