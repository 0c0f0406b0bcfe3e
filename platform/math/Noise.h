#pragma once
// Deterministic value noise, the same on every machine and compiler (integer
// hashing, no platform random). Content generators and the game share it, so a
// level's ground built at load matches where the generator placed things on it.
#include <cmath>
#include <cstdint>

namespace rl::noise {

/// Hash of a lattice point, in [0, 1].
inline float hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFFu) / float(0xFFFFFF);
}

/// Smooth value noise in [0, 1]; features are one unit apart.
inline float value2(float x, float y, std::uint32_t seed) {
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const int xi = int(fx0), yi = int(fy0);
    float fx = x - fx0, fy = y - fy0;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
    const float c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

/// Fractal sum of `octaves` layers of value noise, normalised to [0, 1].
inline float fbm2(float x, float y, std::uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 1, norm = 0, f = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += value2(x * f, y * f, seed + std::uint32_t(i) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
        f *= 2.0f;
    }
    return sum / norm;
}

}  // namespace rl::noise
