// The level sets: one valley per mission, with its ground, buildings, cover,
// trees, rocks, light, fog and sky, the player's start marker on the southern
// ridge and spawn points near the buildings. Everything follows from the
// mission's row in content/tables/missions.json and its theme, so a rebuild
// gives the same levels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Ids.h"
#include "Sections.h"
#include "game/TerrainShape.h"
#include "tables/Tables.h"

namespace {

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

using tables::Theme;

std::string fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s(b);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string box(float x, float y, float z, const std::string& c) {
    return "shape:box/" + fmt(x) + "," + fmt(y) + "," + fmt(z) + "/" + c;
}

// A drawn, solid box: a renderer and a collider of the same size.
sg::Node& solidBox(sg::Node& parent, const std::string& name, float px, float py, float pz, float sx, float sy,
                   float sz, const std::string& color, bool collide = true) {
    sg::Node& n = parent.child(name).pos(px, py, pz);
    n.add("MeshRenderer").set("mesh", box(sx, sy, sz, color));
    if (collide) n.add("BoxCollider").set("size", sg::vec(sx, sy, sz));
    return n;
}

struct Placed {
    float x, z, r;
};

bool clear(const std::vector<Placed>& used, float x, float z, float r) {
    for (const Placed& p : used)
        if (std::hypot(p.x - x, p.z - z) < p.r + r) return false;
    return true;
}

void building(sg::Node& parent, const std::string& name, float x, float y, float z, float yaw, Rng& rng,
              const Theme& t) {
    const float w = rng.range(6.0f, 12.0f), d = rng.range(6.0f, 10.0f);
    const int floors = rng.range(1, 4);
    const float h = 3.2f * float(floors);
    const std::string wall = t.walls[rng.range(0, 3)];
    sg::Node& b = parent.child(name).pos(x, y, z).rot(0, yaw, 0);
    solidBox(b, "Walls", 0, h / 2, 0, w, h, d, wall);
    solidBox(b, "Roof", 0, h + 0.2f, 0, w + 0.6f, 0.4f, d + 0.6f, t.roof);
    solidBox(b, "Door", 0, 1.05f, -d / 2 - 0.04f, 1.2f, 2.1f, 0.1f, "#3a2c22", false);
    // Windows on the front and back, one row per floor.
    const int across = std::max(1, int(w / 3.0f));
    for (int f = 0; f < floors; ++f)
        for (int i = 0; i < across; ++i) {
            const float wx = -w / 2 + (float(i) + 0.5f) * w / float(across);
            if (f == 0 && std::fabs(wx) < 1.2f) continue;  // the door is there
            const float wy = 1.7f + 3.2f * float(f);
            solidBox(b, "Window", wx, wy, -d / 2 - 0.04f, 1.0f, 1.0f, 0.08f, "#2a3440", false);
            solidBox(b, "Window", wx, wy, d / 2 + 0.04f, 1.0f, 1.0f, 0.08f, "#2a3440", false);
        }
    if (floors >= 2) solidBox(b, "Parapet", 0, h + 0.75f, -d / 2 - 0.1f, w + 0.6f, 0.7f, 0.2f, wall);
}

void watchtower(sg::Node& parent, const std::string& name, float x, float y, float z) {
    sg::Node& t = parent.child(name).pos(x, y, z);
    for (int i = 0; i < 4; ++i) {
        const float lx = (i % 2 ? 1.4f : -1.4f), lz = (i / 2 ? 1.4f : -1.4f);
        solidBox(t, "Leg", lx, 3.0f, lz, 0.25f, 6.0f, 0.25f, "#5b4632");
    }
    solidBox(t, "Platform", 0, 6.1f, 0, 3.6f, 0.25f, 3.6f, "#6d5438");
    solidBox(t, "Rail", 0, 6.75f, -1.75f, 3.6f, 1.0f, 0.1f, "#6d5438");
    solidBox(t, "Rail", 0, 6.75f, 1.75f, 3.6f, 1.0f, 0.1f, "#6d5438");
    solidBox(t, "Roof", 0, 8.6f, 0, 4.2f, 0.2f, 4.2f, "#4a3a2a");
    for (int i = 0; i < 4; ++i) {
        const float lx = (i % 2 ? 1.6f : -1.6f), lz = (i / 2 ? 1.6f : -1.6f);
        solidBox(t, "Post", lx, 7.4f, lz, 0.12f, 2.4f, 0.12f, "#5b4632", false);
    }
}

void cover(sg::Node& parent, const std::string& name, float x, float y, float z, float yaw, Rng& rng) {
    sg::Node& c = parent.child(name).pos(x, y, z).rot(0, yaw, 0);
    // Where a soldier crouches: behind the cover, on the side away from the player's start.
    c.child("Coverpoint").pos(0, 0, 1.1f).add("Coverpoint");
    switch (rng.range(0, 4)) {
        case 0:  // sandbag wall
            for (int row = 0; row < 3; ++row)
                solidBox(c, "Sandbags", 0, 0.2f + 0.3f * float(row), 0, 3.2f - 0.3f * float(row), 0.3f, 0.7f,
                         "#a39467");
            break;
        case 1:  // crates
            solidBox(c, "Crate", 0, 0.55f, 0, 1.1f, 1.1f, 1.1f, "#8a6a3e");
            solidBox(c, "Crate", 1.15f, 0.55f, 0.1f, 1.1f, 1.1f, 1.1f, "#7c5f36");
            solidBox(c, "Crate", 0.55f, 1.65f, 0.05f, 1.1f, 1.1f, 1.1f, "#8a6a3e");
            break;
        case 2: {  // barrels
            for (int i = 0; i < 3; ++i) {
                sg::Node& b = c.child("Barrel").pos(float(i) * 0.8f - 0.8f, 0.5f, rng.range(-0.2f, 0.2f));
                b.add("MeshRenderer").set("mesh", "shape:cylinder/0.35,1/#4f5d3a");
                b.add("CapsuleCollider").set("radius", 0.35f).set("height", 1.0f);
            }
            break;
        }
        default:  // concrete barrier
            solidBox(c, "Barrier", 0, 0.5f, 0, 2.6f, 1.0f, 0.6f, "#9a9a94");
            solidBox(c, "Barrier", 0, 1.1f, 0, 2.6f, 0.2f, 0.35f, "#8e8e88");
            break;
    }
}

void tree(sg::Node& parent, const std::string& name, float x, float y, float z, float s, const Theme& t) {
    sg::Node& n = parent.child(name).pos(x, y, z).scale(s);
    sg::Node& trunk = n.child("Trunk").pos(0, 1.5f, 0);
    trunk.add("MeshRenderer").set("mesh", std::string("shape:cylinder/0.25,3/") + t.trunk);
    trunk.add("CapsuleCollider").set("radius", 0.3f).set("height", 3.0f);
    n.child("Leaves").pos(0, 4.2f, 0).add("MeshRenderer").set("mesh", std::string("shape:cone/1.8,4/") + t.leaves);
    n.child("Top").pos(0, 6.0f, 0).add("MeshRenderer").set("mesh", std::string("shape:cone/1.2,2.8/") + t.leaves);
}

void rock(sg::Node& parent, const std::string& name, float x, float y, float z, Rng& rng, const Theme& t) {
    const float r = rng.range(0.8f, 2.4f);
    sg::Node& n = parent.child(name).pos(x, y + r * 0.2f, z).rot(rng.range(0.f, 30.f), rng.range(0.f, 360.f), 0);
    n.scale(rng.range(0.9f, 1.5f), rng.range(0.5f, 0.9f), rng.range(0.9f, 1.4f));
    n.add("MeshRenderer").set("mesh", "shape:sphere/" + fmt(r) + "/" + t.rock);
    n.add("SphereCollider").set("radius", r);
}

/// The ground of every level set built so far, by mission number (for the sections
/// that place things on it later).
std::vector<rl::game::TerrainShape>& levelShapes() {
    static std::vector<rl::game::TerrainShape> shapes(std::size_t(kMissionCount) + 1);
    return shapes;
}

}  // namespace

/// Builds one level set; returns its start point.
std::array<float, 3> buildLevelSet(sg::Node& levels, const tables::Tables& tables, int mission, bool active) {
    const tables::Mission& row = tables.missions[std::size_t(mission - 1)];
    const Theme& t = *tables.theme(row.theme);
    Rng rng(row.layoutSeed);
    rl::game::TerrainShape shape;
    shape.seed = row.terrainSeed;
    shape.hills = row.hills;
    shape.ridge = row.ridge;

    sg::Node& set = levels.child("Level" + std::to_string(mission), ids::levelSet(mission)).active(active);

    // Light, fog and sky of this valley, by day and by night; the menu's choice
    // switches one of them on when the set is switched on.
    sg::Node& env = set.child("Environment");
    env.add("RenderSettings")
        .set("ambient", t.ambient)
        .set("fog", true)
        .set("fogColor", t.fog)
        .set("fogStart", t.fogStart)
        .set("fogEnd", t.fogEnd)
        .set("skyTop", t.skyTop)
        .set("skyHorizon", t.skyHorizon)
        .set("skyGround", t.skyGround);
    const float sunYaw = row.sunYaw;
    env.child("Sun").rot(row.sunPitch, sunYaw, 0).add("Light").set("color", t.sun).set("intensity", 1.1f);
    // Night: a low blue moon, a dark sky and close fog, so soldiers show as shapes
    // against lit ground nearby and fade into the dark further out.
    sg::Node& night = set.child("Nightenvironment").active(false);
    night.add("RenderSettings")
        .set("ambient", "#2a3450")
        .set("fog", true)
        .set("fogColor", "#0c1322")
        .set("fogStart", t.fogStart * 0.4f)
        .set("fogEnd", t.fogEnd * 0.55f)
        .set("skyTop", "#02040b")
        .set("skyHorizon", "#18223a")
        .set("skyGround", "#0a0c12")
        .set("sunSize", 0.02f)
        .set("shadowStrength", 0.5f);
    night.child("Moon").rot(24.0f, sunYaw + 140.0f, 0).add("Light").set("color", "#a8bcff").set("intensity", 0.45f);
    set.add("Daynightlevel").ref("Daylook", env.id()).ref("Nightlook", night.id());

    // Buildings first: they claim flat pads in the valley.
    std::vector<Placed> used;
    struct Site {
        float x, z, yaw;
    };
    std::vector<Site> sites;
    const int buildingCount = row.buildings;
    for (int tries = 0; tries < 400 && int(sites.size()) < buildingCount; ++tries) {
        const float x = rng.range(-70.0f, 70.0f), z = rng.range(-5.0f, 85.0f);
        if (!clear(used, x, z, 11)) continue;
        sites.push_back({x, z, float(rng.range(0, 4)) * 90.0f + rng.range(-8.0f, 8.0f)});
        used.push_back({x, z, 11});
        shape.pads.push_back({x, z, 9.0f, shape.baseHeight(x, z)});
    }
    // The player's start on the southern ridge, looking north into the valley.
    const float startZ = -92.0f;
    shape.pads.push_back({0, startZ, 5.0f, shape.baseHeight(0, startZ)});
    used.push_back({0, startZ, 12});

    // The burning patch on a small flat pad a little way down from the start, off to
    // the left of the first view so its smoke stays out of the practice range.
    const float zoneX = -6.0f, zoneZ = startZ + 13.0f;
    shape.pads.push_back({zoneX, zoneZ, 3.0f, shape.baseHeight(zoneX, zoneZ)});
    used.push_back({zoneX, zoneZ, 4});

    sg::Node& ground = set.child("Ground", ids::levelGround(mission));
    sg::json pads = sg::json::array();
    for (auto& p : shape.pads) pads.push_back(sg::json::array({p.x, p.z, p.radius, p.height}));
    ground.add("ProceduralTerrain")
        .set("seed", int(shape.seed))
        .set("size", sg::vec(shape.sizeX, shape.sizeZ))
        .set("hills", shape.hills)
        .set("ridge", shape.ridge)
        .set("resolution", 96)
        .set("pads", pads)
        .set("lowColor", t.groundLow)
        .set("highColor", t.groundHigh)
        .set("rockColor", t.rock);

    set.child("Start", ids::levelStart(mission))
        .pos(0, shape.height(0, startZ) + 0.1f, startZ)
        .add("Setplayerposition")
        .set("Lowestground", lowestGround(shape));
    buildLevelBounds(set, shape);

    // A burning patch a little way down from the start: it hurts the player who walks
    // into it (the stand-in for enemy fire until soldiers hold the valley).
    {
        const float fx = zoneX, fz = zoneZ;
        sg::Node& fire = set.child("Damagezone").pos(fx, shape.height(fx, fz), fz);
        fire.add("Damagezone").set("radius", 3.0f).set("damage", 20).set("interval", 0.75f);
        fire.add("ParticleEffect").set("preset", "Fire").set("loop", true).set("scale", 1.6f);
        fire.child("Smoke")
            .pos(0, 1.5f, 0)
            .add("ParticleEffect")
            .set("preset", "Smoke")
            .set("loop", true)
            .set("scale", 1.4f);
        fire.child("Scorch").pos(0, 0.0f, 0).add("MeshRenderer").set("mesh", "shape:cylinder/2.6,0.08/#2a2420");
    }

    // Buildings, cover, trees and rocks never move: each group merges into a few
    // renderers per cell when its level first runs.
    sg::Node& town = set.child("Buildings");
    town.add("StaticBatch").set("cellSize", 50);
    sg::Node& spawns = set.child("Spawnpoints");
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const Site& s = sites[i];
        const float y = shape.height(s.x, s.z);
        building(town, "Building" + std::to_string(i + 1), s.x, y, s.z, s.yaw, rng, t);
        // Cover in front of the building (toward the player) and a spawn point behind it.
        for (int k = 0; k < 2; ++k) {
            const float cx = s.x + rng.range(-8.0f, 8.0f), cz = s.z - rng.range(8.0f, 12.0f);
            cover(town, "Cover" + std::to_string(i + 1) + "_" + std::to_string(k + 1), cx, shape.height(cx, cz), cz,
                  rng.range(-20.0f, 20.0f), rng);
        }
        const float px = s.x + rng.range(-4.0f, 4.0f), pz = s.z - 7.0f;
        spawns.child("Spawnpoint" + std::to_string(i + 1)).pos(px, shape.height(px, pz), pz);
    }
    for (int w = 0; w < row.watchtowers; ++w) {
        for (int tries = 0; tries < 100; ++tries) {
            const float x = rng.range(-60.0f, 60.0f), z = rng.range(10.0f, 80.0f);
            if (!clear(used, x, z, 5)) continue;
            used.push_back({x, z, 5});
            watchtower(town, "Watchtower" + std::to_string(w + 1), x, shape.height(x, z), z);
            break;
        }
    }

    sg::Node& nature = set.child("Nature");
    nature.add("StaticBatch").set("cellSize", 50);
    int placed = 0;
    for (int tries = 0; tries < 600 && placed < t.trees; ++tries) {
        const float x = rng.range(-110.0f, 110.0f), z = rng.range(-70.0f, 110.0f);
        if (!clear(used, x, z, 3)) continue;
        used.push_back({x, z, 3});
        tree(nature, "Tree" + std::to_string(++placed), x, shape.height(x, z) - 0.2f, z, rng.range(0.8f, 1.4f), t);
    }
    for (int i = 0, tries = 0; i < 14 && tries < 300; ++tries) {
        const float x = rng.range(-100.0f, 100.0f), z = rng.range(-80.0f, 100.0f);
        if (!clear(used, x, z, 3)) continue;
        used.push_back({x, z, 3});
        rock(nature, "Rock" + std::to_string(++i), x, shape.height(x, z), z, rng, t);
    }
    levelShapes()[std::size_t(mission)] = shape;
    return {0.0f, shape.height(0, startZ) + 0.1f, startZ};
}

float levelGroundHeight(int mission, float x, float z) {
    if (mission < 1 || mission > kMissionCount) return 0;
    return levelShapes()[std::size_t(mission)].height(x, z);
}

void buildEnvironment(sg::Scene& s) {
    sg::Node& env = s.root("Environment", ids::kEnvironment);
    env.child("EventSystem", ids::kEventSystem).add("EventSystem");
}

void buildLevelPreview(sg::Scene& s, const tables::Tables& tables, int mission) {
    buildEnvironment(s);
    sg::Node& levels = s.root("Levels", ids::kLevels);
    const std::array<float, 3> start = buildLevelSet(levels, tables, mission, true);
    // A camera at eye height on the player's start, looking north into the valley.
    sg::Node& cam = s.root("Preview Camera", "preview_camera").tag("MainCamera").rot(6, 0, 0);
    cam.pos(start[0], start[1] + 1.7f, start[2]);
    cam.add("Camera").set("fieldOfView", 60).set("farClip", 800);
}

void buildLevels(sg::Scene& s, const tables::Tables& tables) {
    sg::Node& levels = s.root("Levels", ids::kLevels);
    for (int m = 1; m <= kMissionCount; ++m) buildLevelSet(levels, tables, m, false);
}
