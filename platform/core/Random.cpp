/*
 * Draws its numbers from one shared Mersenne Twister with a fixed default seed, so a repeatable
 * run needs the same calls in the same order.
 */
#include "platform/core/Random.h"

#include <random>

namespace rl::random {
namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e(0x5eed5eedULL);
    return e;
}
}  // namespace

void seed(std::uint64_t s) { engine().seed(s); }

float value() {
    // 24 random bits scaled so both 0 and 1 can come out.
    return float(engine()() >> 40) / float((1u << 24) - 1);
}

int range(int min, int max) {
    if (max <= min) return min;
    // Widening to 64 bits first keeps the span from overflowing: INT_MIN to INT_MAX gives
    // 4294967295.
    std::uint64_t span = std::uint64_t(std::int64_t(max) - min);
    return int(std::int64_t(min) + std::int64_t(engine()() % span));
}

float range(float min, float max) { return min + (max - min) * value(); }

Vec3 insideUnitSphere() {
    // Points outside the sphere are drawn again rather than scaled in, which keeps the density
    // even.
    for (;;) {
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f) return p;
    }
}

Vec2 insideUnitCircle() {
    for (;;) {
        Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f) return p;
    }
}

}  // namespace rl::random
