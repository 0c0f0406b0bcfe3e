#pragma once
// What the level-set generators share: a seeded random stream, box helpers, the
// ground a generator claims as it places things, and the pieces every kind of map
// can use (houses, cover, trees, rocks, fences, roads, vehicles). Levels.cpp builds
// the set around a layout (light, ground, start); Layouts.cpp has a generator per
// kind of map.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SceneBuilder.h"
#include "game/TerrainShape.h"
#include "tables/Tables.h"

namespace lv {

struct Rng {
    std::uint32_t s;
    explicit Rng(std::uint32_t seed) : s(seed * 747796405u + 2891336453u) {}
    std::uint32_t next() {
        s = s * 1664525u + 1013904223u;
        std::uint32_t x = s;
        x ^= x >> 15;
        x *= 2246822519u;
        x ^= x >> 13;
        return x;
    }
    float unit() { return float(next() & 0xFFFFFF) / float(0xFFFFFF); }
    float range(float a, float b) { return a + (b - a) * unit(); }
    int range(int a, int b) { return b <= a ? a : a + int(next() % std::uint32_t(b - a)); }
};

/// A drawn box, solid unless `collide` is false: a renderer and a collider of the same size.
sg::Node& solidBox(sg::Node& parent, const std::string& name, float px, float py, float pz, float sx, float sy,
                   float sz, const std::string& color, bool collide = true);
/// A drawn cylinder standing upright, solid unless `collide` is false.
sg::Node& solidCylinder(sg::Node& parent, const std::string& name, float px, float py, float pz, float radius,
                        float height, const std::string& color, bool collide = true);

/// A course of sandbags along x: a darker solid core of the given size (its collider)
/// and bags laid along it, a little proud of its faces with seams between them that
/// show the core; `bonded` shifts the bags half a bag, over the joints of the course
/// below. Only the core is solid, so shots and sight lines meet the size asked for.
void sandbagCourse(sg::Node& parent, const std::string& name, float px, float py, float pz, float length, float height,
                   float depth, bool bonded, const std::string& color, bool collide = true);

/// A circle of ground something stands on; nothing else is placed inside it.
struct Placed {
    float x, z, r;
};
bool clear(const std::vector<Placed>& used, float x, float z, float r);

/// A building site a generator chose before the ground was made (its pad is flat).
struct Site {
    float x, z, yaw;
    float w = 0, d = 0;  ///< footprint, metres (0: the piece picks its own)
    int type = 0;        ///< what the generator builds there
};

/// One level set while it is generated: its row, palette and kind, the ground
/// with its pads, what has been claimed, and where the player starts.
struct Level {
    int mission = 0;
    const tables::Mission& row;
    const tables::Theme& theme;
    const tables::Kind& kind;
    rl::game::TerrainShape shape;
    std::vector<Placed> used;
    std::vector<Site> sites;
    Rng rng;    ///< the layout's stream
    Rng extra;  ///< a second stream for what a kind adds, so its main layout stays as it was
    float startX = 0, startZ = -92;
    bool fire = false;  ///< a burning hazard at (fireX, fireZ)
    float fireX = 0, fireZ = 0;
    sg::Node* set = nullptr;
    sg::Node* town = nullptr;     ///< "Buildings": still geometry, merged per cell
    sg::Node* nature = nullptr;   ///< "Nature": trees and rocks, merged per cell
    sg::Node* spawns = nullptr;   ///< "Spawnpoints": where soldiers stand
    sg::Node* patrols = nullptr;  ///< "Patrolpoints": along the kind's roads and walls
    int spawnCount = 0, patrolCount = 0;
    std::vector<std::array<float, 2>> spawnSpots;  ///< (x, z) of every spawn point, in order

    Level(int m, const tables::Mission& r, const tables::Theme& t, const tables::Kind& k)
        : mission(m), row(r), theme(t), kind(k), rng(r.layoutSeed), extra(r.layoutSeed ^ 0x9e3779b9u) {}
    float ground(float x, float z) const { return shape.height(x, z); }
    /// Flattens a circle of ground at its current height and claims it.
    void pad(float x, float z, float radius, float claim);
    void spawnPoint(float x, float z);
    void patrolPoint(float x, float z);
};

/// Marks what a piece is made of ("dirt", "wood", "metal", "stone"): the sound and
/// dust of a round striking it or any part of it.
sg::Node& surface(sg::Node& n, const char* kind);

// Pieces every kind can use; `y` is the ground under the piece.
/// A house 6-12 by 6-10 metres; `floors` 0 draws 1-3.
void house(sg::Node& parent, const std::string& name, float x, float y, float z, float yaw, Rng& rng,
           const tables::Theme& t, int floors = 0);
void watchtower(sg::Node& parent, const std::string& name, float x, float y, float z);
/// Cover with its Coverpoint behind it (on the side away from the player's start).
void cover(sg::Node& parent, const std::string& name, float x, float y, float z, float yaw, Rng& rng);
void tree(sg::Node& parent, const std::string& name, float x, float y, float z, float s, const tables::Theme& t);
void rock(sg::Node& parent, const std::string& name, float x, float y, float z, Rng& rng, const tables::Theme& t);
/// A run of fence or wall from (x0, z0) to (x1, z1) following the ground. Styles:
/// 0 wooden rails, 1 stone wall, 2 steel mesh, 3 sand-filled barrier, 4 concrete wall.
/// `solid` false leaves out the colliders (a garden rail that only shows).
void fence(Level& L, sg::Node& parent, float x0, float z0, float x1, float z1, int style, bool solid = true);
/// A road or track through the points, laid on the ground, `width` metres wide. Not solid.
void road(Level& L, sg::Node& parent, const std::vector<std::array<float, 2>>& points, float width,
          const std::string& color);
/// A parked vehicle. Kinds: 0 truck, 1 jeep, 2 car, 3 forklift, 4 cart, 5 wreck.
void vehicle(Level& L, sg::Node& parent, const std::string& name, float x, float z, float yaw, int kind,
             const std::string& paint);

/// The layout of one kind of map: `plan` chooses building sites and flattens their
/// pads (before the ground is made), `build` places everything on the finished ground.
void planLayout(Level& L);
void buildLayout(Level& L);

}  // namespace lv
