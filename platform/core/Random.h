#pragma once
// Seedable uniform random numbers; a scripted run with a fixed seed repeats.
#include <cstdint>

#include "platform/math/Math.h"

namespace rl::random {

void seed(std::uint64_t s);
/// Uniform float in [0, 1].
float value();
/// Uniform integer in [min, max); returns min when max <= min.
int range(int min, int max);
/// Uniform float in [min, max].
float range(float min, float max);
/// Uniform point inside the unit sphere.
Vec3 insideUnitSphere();
Vec2 insideUnitCircle();

}  // namespace rl::random
