// The layout of each kind of map. Every generator works in two steps: `plan`
// chooses where the buildings go and flattens their ground (before the ground is
// made), `build` puts up the buildings, walls and fences, roads, vehicles, cover
// (each piece with its cover point), the soldiers' spawn and patrol points, trees
// and rocks. All of it stays well inside the rim, the player's start on the
// southern ridge stays clear, and each soldier's spawn point stands on open ground
// in front of a building or a stack, where the player can walk up to it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "LevelParts.h"

namespace lv {

namespace {

using tables::Theme;
constexpr float kPi = 3.14159265f;
/// Degrees right of north the player's first view looks along; the practice range stands on it.
constexpr float kViewYaw = 15;

std::string num(int i) { return std::to_string(i); }

/// Half the extent of a site along world z, with its yaw turning width into depth.
float halfDepth(const Site& s) {
    const float a = std::fmod(std::fabs(s.yaw) + 45.0f, 180.0f);
    return a >= 90.0f ? s.w / 2 : s.d / 2;
}
float halfWidth(const Site& s) {
    const float a = std::fmod(std::fabs(s.yaw) + 45.0f, 180.0f);
    return a >= 90.0f ? s.d / 2 : s.w / 2;
}

/// Where the player starts, and the ground ahead of it kept for the practice range.
void startOnRidge(Level& L, float xSpread) {
    L.startX = L.extra.range(-xSpread, xSpread);
    L.startZ = -92;
    L.used.push_back({L.startX, L.startZ, 14});
    const float yaw = kViewYaw * kPi / 180;
    L.used.push_back({L.startX + 20 * std::sin(yaw), L.startZ + 20 * std::cos(yaw), 9});
}

/// Building sites in a box of the valley, each on a flat pad; `w`, `d` are drawn per site.
void sites(Level& L, int count, float x0, float x1, float z0, float z1, float wMin, float wMax, float dMin, float dMax,
           int types, bool square = true) {
    for (int tries = 0; tries < 500 && int(L.sites.size()) < count; ++tries) {
        Site s;
        s.x = L.rng.range(x0, x1);
        s.z = L.rng.range(z0, z1);
        s.w = L.rng.range(wMin, wMax);
        s.d = L.rng.range(dMin, dMax);
        s.yaw = square ? float(L.rng.range(0, 2)) * 180.0f : L.rng.range(-12.0f, 12.0f);
        s.type = L.rng.range(0, types);
        const float r = std::hypot(s.w, s.d) / 2 + 5;
        if (!clear(L.used, s.x, s.z, r)) continue;
        L.sites.push_back(s);
        L.pad(s.x, s.z, r - 2, r);
    }
}

/// A cover point behind (north of) a piece of cover at local `z`.
void coverPoint(sg::Node& piece, float z) { piece.child("Coverpoint").pos(0, 0, z).add("Coverpoint"); }

/// Whether a circle is free of everything claimed but the site's own ground.
bool clearBut(const std::vector<Placed>& used, const Site& s, float x, float z, float r) {
    for (const Placed& p : used)
        if (!(p.x == s.x && p.z == s.z) && std::hypot(p.x - x, p.z - z) < p.r + r) return false;
    return true;
}

/// Cover in front of a site (between it and the ridge) and a spawn point between both.
void frontOf(Level& L, const Site& s, int index, int coverCount) {
    const float front = s.z - halfDepth(s);
    const float px = s.x + L.rng.range(-2.0f, 2.0f), pz = front - 4.5f;
    if (clearBut(L.used, s, px, pz, 1.5f)) {
        L.spawnPoint(px, pz);
        L.used.push_back({px, pz, 4.0f});
    }
    for (int k = 0; k < coverCount; ++k) {
        const float cx = s.x + L.rng.range(-halfWidth(s), halfWidth(s)), cz = front - L.rng.range(9.0f, 13.0f);
        if (!clearBut(L.used, s, cx, cz, 2.0f)) continue;
        L.used.push_back({cx, cz, 2.0f});
        cover(*L.town, "Cover" + num(index) + "_" + num(k + 1), cx, L.ground(cx, cz), cz, L.rng.range(-20.0f, 20.0f),
              L.rng);
    }
}

/// Trees and rocks on what is left of the valley; `keep` circles stay open.
void nature(Level& L, int trees, int rocks, float zMin = -70) {
    int placed = 0;
    for (int tries = 0; tries < trees * 20 && placed < trees; ++tries) {
        const float x = L.rng.range(-105.0f, 105.0f), z = L.rng.range(zMin, 105.0f);
        if (!clear(L.used, x, z, 3)) continue;
        L.used.push_back({x, z, 3});
        tree(*L.nature, "Tree" + num(++placed), x, L.ground(x, z) - 0.2f, z, L.rng.range(0.8f, 1.4f), L.theme);
    }
    for (int i = 0, tries = 0; i < rocks && tries < rocks * 25; ++tries) {
        const float x = L.rng.range(-100.0f, 100.0f), z = L.rng.range(-80.0f, 100.0f);
        if (!clear(L.used, x, z, 3)) continue;
        L.used.push_back({x, z, 3});
        rock(*L.nature, "Rock" + num(++i), x, L.ground(x, z), z, L.rng, L.theme);
    }
}

int treeCount(const Level& L) { return int(std::lround(float(L.theme.trees) * L.kind.trees)); }

/// Vehicles parked at free spots near the given points.
void parkVehicles(Level& L, const std::vector<std::array<float, 3>>& spots, std::initializer_list<int> kinds) {
    const std::vector<int> k(kinds);
    const char* paints[] = {"#4a5a3a", "#6a6a5e", "#8a3a2a", "#2a4a6a", "#c8c0a8", "#3a3a3a", "#a08040"};
    int n = 0;
    for (const auto& s : spots) {
        if (n >= L.kind.vehicles) break;
        if (!clear(L.used, s[0], s[1], 3.2f)) continue;
        L.used.push_back({s[0], s[1], 3.2f});
        vehicle(L, *L.town, "Vehicle" + num(n + 1), s[0], s[1], s[2], k[std::size_t(n) % k.size()],
                paints[L.extra.range(0, 7)]);
        ++n;
    }
}

/// A stack of shipping containers, one to three high, with a cover point behind it.
void containers(Level& L, const std::string& name, float x, float z, float yaw, int high) {
    const char* paint[] = {"#8a3a2a", "#2a5a7a", "#4a6a3a", "#b08030", "#6a6a70", "#7a2a4a"};
    sg::Node& c = surface(L.town->child(name).pos(x, L.ground(x, z), z).rot(0, yaw, 0), "metal");
    for (int i = 0; i < high; ++i) {
        solidBox(c, "Container", 0, 1.3f + 2.6f * float(i), 0, 6.0f, 2.6f, 2.45f, paint[L.rng.range(0, 6)]);
        solidBox(c, "Doors", 3.01f, 1.3f + 2.6f * float(i), 0, 0.04f, 2.3f, 2.2f, "#3a3a3a", false);
    }
    coverPoint(c, 1.9f);
}

/// A long shed with a pitched roof and a roller door on its south side.
void warehouse(Level& L, const std::string& name, const Site& s, float h) {
    sg::Node& b = surface(L.town->child(name).pos(s.x, L.ground(s.x, s.z), s.z).rot(0, s.yaw, 0), "metal");
    const std::string wall = L.theme.walls[std::size_t(L.rng.range(0, 3))];
    solidBox(b, "Walls", 0, h / 2, 0, s.w, h, s.d, wall);
    solidBox(b, "Roof", 0, h + 0.25f, 0, s.w + 0.8f, 0.5f, s.d + 0.8f, L.theme.roof);
    solidBox(b, "Ridge", 0, h + 0.9f, 0, s.w + 0.4f, 0.8f, s.d * 0.4f, L.theme.roof, false);
    const float door = std::min(5.0f, s.w * 0.3f);
    solidBox(b, "Rollerdoor", -s.w * 0.2f, 2.2f, -s.d / 2 - 0.05f, door, 4.4f, 0.1f, "#5a5e62", false);
    solidBox(b, "Dock", -s.w * 0.2f, 0.5f, -s.d / 2 - 1.2f, door + 2, 1.0f, 2.4f, "#8a8a84");
    for (int i = 0; i < int(s.w / 5); ++i)
        solidBox(b, "Window", -s.w / 2 + 2.5f + 5.0f * float(i), h - 1.2f, -s.d / 2 - 0.05f, 2.0f, 0.8f, 0.08f,
                 "#2a3440", false);
}

/// A military tent: a low wall of canvas under a roof of two sloping sheets.
void tent(Level& L, const std::string& name, const Site& s, const std::string& canvas) {
    sg::Node& b = L.town->child(name).pos(s.x, L.ground(s.x, s.z), s.z).rot(0, s.yaw, 0);
    const float w = s.w, d = s.d, wall = 1.2f, rise = w * 0.32f;
    solidBox(b, "Walls", 0, wall / 2, 0, w, wall, d, canvas);
    const float slope = std::atan2(rise, w / 2) * 180 / kPi, len = std::hypot(rise, w / 2);
    for (float side : {-1.0f, 1.0f})
        b.child("Roof")
            .pos(side * w / 4, wall + rise / 2, 0)
            .rot(0, 0, -side * slope)
            .add("MeshRenderer")
            .set("mesh", sg::boxShape(len + 0.2f, 0.08f, d + 0.3f, canvas));
    // One collider over the whole roof, so shots and the navigation see a solid tent.
    b.child("Body").pos(0, (wall + rise) / 2, 0).add("BoxCollider").set("size", sg::vec(w * 0.8f, wall + rise, d));
    solidBox(b, "Door", 0, 0.9f, -d / 2 - 0.04f, 1.2f, 1.8f, 0.06f, "#3a3428", false);
}

/// A low concrete bunker with a firing slit and sandbags on its roof.
void bunker(Level& L, const std::string& name, const Site& s) {
    sg::Node& b = surface(L.town->child(name).pos(s.x, L.ground(s.x, s.z), s.z).rot(0, s.yaw, 0), "stone");
    solidBox(b, "Walls", 0, 1.3f, 0, s.w, 2.6f, s.d, "#8e8c84");
    solidBox(b, "Slit", 0, 1.8f, -s.d / 2 - 0.04f, s.w * 0.6f, 0.3f, 0.08f, "#1a1a1a", false);
    solidBox(b, "Roof", 0, 2.75f, 0, s.w + 0.4f, 0.3f, s.d + 0.4f, "#7a786e");
    for (int i = 0; i < 3; ++i)
        sandbagCourse(b, "Sandbags", -s.w / 3 + float(i) * s.w / 3, 3.1f, -s.d / 2 + 0.5f, s.w / 3.2f, 0.4f, 0.7f,
                      i % 2 == 1, "#a39467", false);
}

/// A storage tank with a ladder.
void tank(Level& L, const std::string& name, float x, float z, float r, float h, const std::string& paint) {
    sg::Node& t = surface(L.town->child(name).pos(x, L.ground(x, z), z), "metal");
    solidCylinder(t, "Shell", 0, h / 2, 0, r, h, paint);
    t.child("Top")
        .pos(0, h + 0.6f, 0)
        .add("MeshRenderer")
        .set("mesh", "shape:cone/" + sg::meshLength(r) + ",1.2/" + paint);
    solidBox(t, "Ladder", 0, h / 2, -r - 0.1f, 0.5f, h, 0.08f, "#3a3a3a", false);
    solidBox(t, "Base", 0, 0.15f, 0, r * 2 + 0.8f, 0.3f, r * 2 + 0.8f, "#8a8a84", false);
}

/// A gantry crane: four legs, a beam across and a boom out to one side.
void crane(Level& L, const std::string& name, float x, float y, float z, float boomOut, const std::string& paint) {
    sg::Node& c = surface(L.town->child(name).pos(x, y, z), "metal");
    const float h = 22;
    for (float lx : {-5.0f, 5.0f})
        for (float lz : {-3.5f, 3.5f}) solidBox(c, "Leg", lx, h / 2, lz, 0.7f, h, 0.7f, paint);
    solidBox(c, "Beam", 0, h + 0.8f, 0, 11.5f, 1.6f, 8.0f, paint, false);
    solidBox(c, "Boom", 0, h + 2.2f, boomOut / 2, 2.0f, 1.2f, boomOut + 12, paint, false);
    solidBox(c, "Cabin", 2.2f, h - 1.0f, 3.0f, 2.4f, 2.0f, 2.4f, "#d8d8d0", false);
    solidCylinder(c, "Cable", 0, h - 4.0f, boomOut * 0.7f, 0.04f, 10.0f, "#1a1a1a", false);
}

/// Dirt track colour: a darker mix of the theme's valley ground.
std::string trackColour(const Level& L) {
    auto hex = [](const std::string& c, int i) { return std::stoi(c.substr(std::size_t(1 + 2 * i), 2), nullptr, 16); };
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", hex(L.theme.groundLow, 0) * 3 / 4 + 20,
                  hex(L.theme.groundLow, 1) * 3 / 4 + 10, hex(L.theme.groundLow, 2) * 3 / 4);
    return b;
}

/// Keeps circles along a line open (a track that trees must not grow over).
void keepOpen(Level& L, float x0, float z0, float x1, float z1, float r) {
    const int n = std::max(1, int(std::hypot(x1 - x0, z1 - z0) / (r * 1.2f)));
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        L.used.push_back({x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, r});
    }
}

// --- village: houses in a green valley, gardens, a track and carts --------------

void planVillage(Level& L) {
    // The sites and the hazard as missions 1, 2 and 8 were always laid out.
    const int buildingCount = L.row.buildings;
    for (int tries = 0; tries < 400 && int(L.sites.size()) < buildingCount; ++tries) {
        const float x = L.rng.range(-70.0f, 70.0f), z = L.rng.range(-5.0f, 85.0f);
        if (!clear(L.used, x, z, 11)) continue;
        L.sites.push_back({x, z, float(L.rng.range(0, 4)) * 90.0f + L.rng.range(-8.0f, 8.0f)});
        L.used.push_back({x, z, 11});
        L.shape.pads.push_back({x, z, 9.0f, L.shape.baseHeight(x, z)});
    }
    L.startX = 0;
    L.startZ = -92;
    L.fire = true;
    L.fireX = -6.0f;
    L.fireZ = L.startZ + 13.0f;
}

void buildVillage(Level& L) {
    const Theme& t = L.theme;
    for (std::size_t i = 0; i < L.sites.size(); ++i) {
        const Site& s = L.sites[i];
        const float y = L.ground(s.x, s.z);
        house(*L.town, "Building" + num(int(i) + 1), s.x, y, s.z, s.yaw, L.rng, t);
        // Cover in front of the building (toward the player) and a spawn point behind it.
        for (int k = 0; k < L.kind.cover; ++k) {
            const float cx = s.x + L.rng.range(-8.0f, 8.0f), cz = s.z - L.rng.range(8.0f, 12.0f);
            cover(*L.town, "Cover" + num(int(i) + 1) + "_" + num(k + 1), cx, L.ground(cx, cz), cz,
                  L.rng.range(-20.0f, 20.0f), L.rng);
        }
        const float px = s.x + L.rng.range(-4.0f, 4.0f), pz = s.z - 7.0f;
        L.spawnPoint(px, pz);
    }
    for (int w = 0; w < L.row.watchtowers; ++w) {
        for (int tries = 0; tries < 100; ++tries) {
            const float x = L.rng.range(-60.0f, 60.0f), z = L.rng.range(10.0f, 80.0f);
            if (!clear(L.used, x, z, 5)) continue;
            L.used.push_back({x, z, 5});
            watchtower(*L.town, "Watchtower" + num(w + 1), x, L.ground(x, z), z);
            break;
        }
    }
    int placed = 0;
    const int trees = treeCount(L);
    for (int tries = 0; tries < 600 && placed < trees; ++tries) {
        const float x = L.rng.range(-110.0f, 110.0f), z = L.rng.range(-70.0f, 110.0f);
        if (!clear(L.used, x, z, 3)) continue;
        L.used.push_back({x, z, 3});
        tree(*L.nature, "Tree" + num(++placed), x, L.ground(x, z) - 0.2f, z, L.rng.range(0.8f, 1.4f), t);
    }
    for (int i = 0, tries = 0; i < 14 && tries < 300; ++tries) {
        const float x = L.rng.range(-100.0f, 100.0f), z = L.rng.range(-80.0f, 100.0f);
        if (!clear(L.used, x, z, 3)) continue;
        L.used.push_back({x, z, 3});
        rock(*L.nature, "Rock" + num(++i), x, L.ground(x, z), z, L.rng, t);
    }

    // What a village has besides, from the second stream and behind the houses
    // (north of them, away from the ridge), so the soldiers' ground and the lines
    // from the ridge to it stay as they were: a track down from the ridge and along
    // the houses, garden fences and carts.
    if (L.sites.empty()) return;
    float mx = 0, mz = 0;
    for (const Site& s : L.sites) mx += s.x / float(L.sites.size()), mz += s.z / float(L.sites.size());
    const std::string dirt = trackColour(L);
    road(L, *L.town, {{L.startX + 3, L.startZ + 8}, {mx * 0.3f - 14, -40}, {mx - 18, mz - 40}}, 3.0f, dirt);
    std::vector<Site> byX = L.sites;
    std::sort(byX.begin(), byX.end(), [](const Site& a, const Site& b) { return a.x < b.x; });
    std::vector<std::array<float, 2>> lane;
    for (const Site& s : byX) lane.push_back({s.x, s.z + 12.5f});
    if (lane.size() >= 2 && L.kind.roads > 1) road(L, *L.town, lane, 3.0f, dirt);
    std::vector<std::array<float, 3>> park;
    int fences = 0;
    for (const Site& s : byX) {
        // Garden rails, not solid: the soldiers' ways round the houses stay as they were.
        if (fences < L.kind.fences && clear(L.used, s.x, s.z + 17, 3.0f)) {
            fence(L, *L.town, s.x - 7, s.z + 19, s.x + 7, s.z + 19, L.extra.range(0, 2), false);
            ++fences;
        }
        park.push_back({s.x + L.extra.range(-4.0f, 4.0f), s.z + 15.5f, 90.0f + L.extra.range(-10.0f, 10.0f)});
    }
    parkVehicles(L, park, {4, 0, 1});
}

// --- port: warehouses on a quay, containers, cranes, a ship in the harbour ------

/// Height of the waterfront, and where the quay's edge runs (metres north).
struct Port {
    float ground = 0;
    float quay = 44;
};
Port portOf(const Level& L) { return {L.shape.baseHeight(0, 20), 45}; }

void planPort(Level& L) {
    startOnRidge(L, 30);
    const Port p = portOf(L);
    // The harbour basin in the north, then a level waterfront laid over its shore.
    for (float x = -120; x <= 120; x += 40) L.shape.pads.push_back({x, 90, 34, p.ground - 7});
    for (float x = -112; x <= 112; x += 28) L.shape.pads.push_back({x, 20, 18, p.ground});
    for (float x = -100; x <= 100; x += 40) L.used.push_back({x, p.quay + 30, 30});  // the water
    sites(L, L.row.buildings, -85, 85, 2, 22, 14, 22, 10, 13, 1);
    L.fire = true;
    for (int tries = 0; tries < 50; ++tries) {
        L.fireX = L.extra.range(-60.0f, 60.0f), L.fireZ = L.extra.range(-45.0f, -20.0f);
        if (clear(L.used, L.fireX, L.fireZ, 6)) break;
    }
}

void buildPort(Level& L) {
    const Port p = portOf(L);
    sg::Node& town = *L.town;
    // The sea out to the horizon, a little below the quay's top; not solid, but the
    // quay's parapet keeps everyone out of it.
    town.child("Sea")
        .pos(0, p.ground - 2.2f, p.quay + 240)
        .add("MeshRenderer")
        .set("mesh", sg::boxShape(700, 0.2f, 480, "#2c5464"));
    // The quay: a concrete apron over the shore's fall and its wall down into the water.
    surface(solidBox(town, "Apron", 0, p.ground - 1.95f, p.quay - 4.6f, 226, 4.0f, 9.6f, "#7e7e78"), "stone");
    surface(solidBox(town, "Quay", 0, p.ground - 3.4f, p.quay + 0.6f, 226, 7.2f, 1.2f, "#8a8a84"), "stone");
    surface(solidBox(town, "Parapet", 0, p.ground + 0.55f, p.quay + 0.4f, 222, 1.1f, 0.6f, "#9a9a94"), "stone");
    for (float x = -108; x <= 108; x += 12)
        solidCylinder(town, "Bollard", x, p.ground + 0.35f, p.quay - 0.6f, 0.22f, 0.7f, "#3a3a3a", false);
    // A ship moored off the quay.
    const float shipX = L.extra.range(-50.0f, 50.0f);
    sg::Node& ship = surface(town.child("Ship").pos(shipX, p.ground - 2.0f, p.quay + 14), "metal");
    solidBox(ship, "Hull", 0, 1.5f, 0, 70, 6, 13, "#5a2a22");
    solidBox(ship, "Deck", 0, 4.6f, 0, 69, 0.2f, 12.5f, "#6a6a62", false);
    solidBox(ship, "Bridge", -26, 8.5f, 0, 9, 8, 10, "#d8d8d0", false);
    for (int i = 0; i < 4; ++i)
        solidBox(ship, "Cargo", -12 + 10.0f * float(i), 6.0f, 0, 6.0f, 2.6f, 10.0f, i % 2 ? "#2a5a7a" : "#8a3a2a",
                 false);
    for (int c = 0; c < 2 + L.extra.range(0, 2); ++c)
        crane(L, "Crane" + num(c + 1), -70 + 60.0f * float(c) + L.extra.range(-8.0f, 8.0f), p.ground, p.quay - 5, 16,
              c % 2 ? "#c8a030" : "#b04a2a");

    for (std::size_t i = 0; i < L.sites.size(); ++i) {
        warehouse(L, "Warehouse" + num(int(i) + 1), L.sites[i], L.rng.range(7.0f, 10.0f));
        frontOf(L, L.sites[i], int(i) + 1, L.kind.cover - 1);
    }
    // Container stacks in the yard between the warehouses and the ridge.
    int stacks = 0;
    for (int tries = 0; tries < 200 && stacks < 8 + L.row.buildings / 2; ++tries) {
        const float x = L.rng.range(-90.0f, 90.0f), z = L.rng.range(-42.0f, -6.0f);
        if (!clear(L.used, x, z, 5.5f)) continue;
        L.used.push_back({x, z, 5.5f});
        const float yaw = float(L.rng.range(0, 2)) * 90.0f;
        const float turn = yaw + L.rng.range(-5.0f, 5.0f);
        containers(L, "Stack" + num(++stacks), x, z, turn, L.rng.range(1, 4));
        if (stacks % 2 == 0 && clear(L.used, x, z + 6, 1.5f)) L.spawnPoint(x, z + 6);
    }
    const std::string concrete = "#6e6e6a";
    road(L, town, {{-108, 32}, {108, 32}}, 8, concrete);
    road(L, town, {{L.startX, L.startZ + 10}, {L.startX * 0.5f, -50}, {0, 0}, {0, 32}}, 7, concrete);
    for (float x = -90; x <= 90; x += 45) L.patrolPoint(x, 33);
    std::vector<std::array<float, 3>> park;
    for (const Site& s : L.sites) park.push_back({s.x + s.w / 2 + 2.5f, s.z - halfDepth(s) - 2, 0});
    for (float x = -80; x <= 80; x += 40) park.push_back({x + 8, 27, 90});
    parkVehicles(L, park, {3, 0, 3, 1});
    for (int f = 0; f < L.kind.fences; ++f) {
        const float x = f % 2 ? -98.0f : 98.0f, z = -50.0f + 20.0f * float(f / 2);
        fence(L, town, x, z, x, z + 18, 2);
    }
    nature(L, treeCount(L), 8, -80);
}

// --- desert base: a walled compound of tents and huts on the flat ---------------

struct Compound {
    float x, z, hx, hz;
};
Compound compoundOf(const Level& L) { return {L.startX * -0.6f, 46, 54, 30}; }

void planDesertBase(Level& L) {
    startOnRidge(L, 30);
    const Compound c = compoundOf(L);
    const float h = L.shape.baseHeight(c.x, c.z);
    for (float x = c.x - c.hx; x <= c.x + c.hx + 1; x += 27)
        for (float z = c.z - c.hz; z <= c.z + c.hz + 1; z += 30) L.shape.pads.push_back({x, z, 18, h});
    // Inside the walls; the gates and the wall's inner strip stay open.
    L.used.push_back({c.x, c.z - c.hz, 8});
    L.used.push_back({c.x, c.z + c.hz, 8});
    sites(L, L.row.buildings, c.x - c.hx + 8, c.x + c.hx - 8, c.z - c.hz + 9, c.z + c.hz - 7, 6, 10, 5, 8, 2);
    L.fire = true;
    for (int tries = 0; tries < 50; ++tries) {
        L.fireX = c.x + L.extra.range(-40.0f, 40.0f), L.fireZ = c.z - c.hz - L.extra.range(14.0f, 30.0f);
        if (clear(L.used, L.fireX, L.fireZ, 6)) break;
    }
}

void buildDesertBase(Level& L) {
    const Compound c = compoundOf(L);
    sg::Node& town = *L.town;
    const float gate = 6;
    const float x0 = c.x - c.hx, x1 = c.x + c.hx, z0 = c.z - c.hz, z1 = c.z + c.hz;
    fence(L, town, x0, z0, c.x - gate, z0, 3);
    fence(L, town, c.x + gate, z0, x1, z0, 3);
    fence(L, town, x0, z1, c.x - gate, z1, 3);
    fence(L, town, c.x + gate, z1, x1, z1, 3);
    fence(L, town, x0, z0, x0, z1, 3);
    fence(L, town, x1, z0, x1, z1, 3);
    for (float x : {x0 + 3, x1 - 3})
        for (float z : {z0 + 3, z1 - 3}) {
            L.used.push_back({x, z, 4});
            watchtower(town, "Guardtower", x, L.ground(x, z), z);
        }
    const std::string canvas[] = {"#a89a72", "#8e8a62", "#b0a07a"};
    for (std::size_t i = 0; i < L.sites.size(); ++i) {
        const Site& s = L.sites[i];
        if (s.type == 0)
            tent(L, "Tent" + num(int(i) + 1), s, canvas[i % 3]);
        else
            house(town, "Hut" + num(int(i) + 1), s.x, L.ground(s.x, s.z), s.z, s.yaw, L.rng, L.theme, 1);
        frontOf(L, s, int(i) + 1, L.kind.cover);
    }
    // Sandbag posts at the south gate, outside, facing the ridge.
    for (float side : {-1.0f, 1.0f}) {
        const float x = c.x + side * (gate + 4), z = z0 - 5;
        if (clear(L.used, x, z, 2)) {
            L.used.push_back({x, z, 2});
            cover(town, "Gatepost", x, L.ground(x, z), z, 0, L.rng);
        }
    }
    const std::string sand = trackColour(L);
    road(L, town, {{L.startX, L.startZ + 10}, {(L.startX + c.x) / 2, -30}, {c.x, z0 - 8}, {c.x, z1 + 10}}, 6, sand);
    road(L, town, {{x0 + 6, c.z}, {x1 - 6, c.z}}, 5, sand);
    for (float x : {x0 + 5, x1 - 5})
        for (float z : {z0 + 5, c.z, z1 - 5}) L.patrolPoint(x, z);
    std::vector<std::array<float, 3>> park;
    for (float x = x0 + 10; x < x1 - 5; x += 12) park.push_back({x, c.z + 3.5f, 90});
    for (float x = x0 + 10; x < x1 - 5; x += 14) park.push_back({x, c.z - 3.5f, 270});
    parkVehicles(L, park, {0, 1, 1});
    nature(L, treeCount(L), 18);
}

// --- forest camp: tents and cabins in a clearing among dense woods --------------

struct Clearing {
    float x, z, r;
};
Clearing clearingOf(const Level& L) { return {L.startX * -0.8f, 48, 34}; }

void planForestCamp(Level& L) {
    startOnRidge(L, 30);
    const Clearing c = clearingOf(L);
    L.shape.pads.push_back({c.x, c.z, c.r * 0.6f, L.shape.baseHeight(c.x, c.z)});
    L.fire = true;  // the camp fire in the middle
    L.fireX = c.x;
    L.fireZ = c.z;
    L.used.push_back({c.x, c.z, 6});
    for (int tries = 0; tries < 400 && int(L.sites.size()) < L.row.buildings; ++tries) {
        const float a = L.rng.range(0.0f, 2 * kPi), r = L.rng.range(12.0f, c.r - 6);
        Site s;
        s.x = c.x + std::cos(a) * r;
        s.z = c.z + std::sin(a) * r;
        s.w = L.rng.range(5.0f, 8.0f);
        s.d = L.rng.range(4.5f, 7.0f);
        // Each faces the fire.
        s.yaw = std::atan2(c.x - s.x, c.z - s.z) * 180 / kPi + 180;
        s.type = L.rng.range(0, 3);
        if (!clear(L.used, s.x, s.z, 6.5f)) continue;
        L.sites.push_back(s);
        L.pad(s.x, s.z, 5, 6.5f);
    }
}

void buildForestCamp(Level& L) {
    const Clearing c = clearingOf(L);
    sg::Node& town = *L.town;
    const std::string canvas[] = {"#5a6a44", "#4e5a3c", "#6a6a4c"};
    for (std::size_t i = 0; i < L.sites.size(); ++i) {
        const Site& s = L.sites[i];
        if (s.type == 2)
            house(town, "Cabin" + num(int(i) + 1), s.x, L.ground(s.x, s.z), s.z, s.yaw, L.rng, L.theme, 1);
        else
            tent(L, "Tent" + num(int(i) + 1), s, canvas[i % 3]);
        // The spawn point between the tent and the fire; cover on the ridge side.
        const float dx = c.x - s.x, dz = c.z - s.z, dl = std::max(0.1f, std::hypot(dx, dz));
        const float px = s.x + dx / dl * 6.5f, pz = s.z + dz / dl * 6.5f;
        if (clearBut(L.used, s, px, pz, 1.0f)) {
            L.spawnPoint(px, pz);
            L.used.push_back({px, pz, 3.5f});
        }
    }
    // Log piles and sandbags round the clearing's southern half, facing the ridge.
    for (int k = 0, tries = 0; k < int(L.sites.size()) * L.kind.cover && tries < 200; ++tries) {
        const float a = L.rng.range(-kPi * 0.85f, -kPi * 0.15f), r = L.rng.range(c.r * 0.55f, c.r + 4);
        const float x = c.x + std::cos(a) * r, z = c.z + std::sin(a) * r;
        if (!clear(L.used, x, z, 2.2f)) continue;
        L.used.push_back({x, z, 2.2f});
        if (k % 2) {
            sg::Node& pile = surface(
                town.child("Logpile" + num(++k)).pos(x, L.ground(x, z), z).rot(0, L.rng.range(-15.f, 15.f), 0), "wood");
            for (int i = 0; i < 3; ++i)
                pile.child("Log")
                    .pos(0, 0.3f + 0.5f * float(i), 0)
                    .rot(0, 0, 90)
                    .add("MeshRenderer")
                    .set("mesh", "shape:cylinder/0.28,3.2/" + L.theme.trunk);
            pile.add("BoxCollider").set("size", sg::vec(3.2f, 1.5f, 0.9f)).set("center", sg::vec(0, 0.75f, 0));
            coverPoint(pile, 1.1f);
        } else {
            cover(town, "Cover" + num(++k), x, L.ground(x, z), z, L.rng.range(-20.0f, 20.0f), L.rng);
        }
    }
    // A ring of logs round the fire to sit on, a supply pen and a lookout.
    for (int i = 0; i < 4; ++i) {
        const float a = float(i) * kPi / 2 + 0.4f;
        town.child("Bench")
            .pos(c.x + std::cos(a) * 3.8f, L.ground(c.x, c.z) + 0.25f, c.z + std::sin(a) * 3.8f)
            .rot(0, -a * 180 / kPi, 90)
            .add("MeshRenderer")
            .set("mesh", "shape:cylinder/0.22,2.2/" + L.theme.trunk);
    }
    const float penX = c.x + (c.x > 0 ? -c.r - 8 : c.r + 8), penZ = c.z + 6;
    if (clear(L.used, penX, penZ, 7)) {
        L.used.push_back({penX, penZ, 7});
        for (int f = 0; f < std::min(4, L.kind.fences + 1); ++f) {
            const float a0 = float(f) * kPi / 2, a1 = a0 + kPi / 2 - (f == 0 ? 0.5f : 0.0f);
            fence(L, town, penX + 6 * std::cos(a0), penZ + 6 * std::sin(a0), penX + 6 * std::cos(a1),
                  penZ + 6 * std::sin(a1), 0);
        }
        containers(L, "Supplies", penX, penZ, 0, 1);
    }
    for (int w = 0; w < std::max(1, L.row.watchtowers); ++w) {
        const float a = L.rng.range(0.0f, kPi), x = c.x + std::cos(a) * (c.r + 5), z = c.z + std::sin(a) * (c.r + 5);
        if (!clear(L.used, x, z, 4)) continue;
        L.used.push_back({x, z, 4});
        watchtower(town, "Lookout" + num(w + 1), x, L.ground(x, z), z);
    }
    // The track in from the ridge, kept clear of trees, and the clearing itself.
    const std::string dirt = trackColour(L);
    const float mx = (L.startX + c.x) / 2 + L.extra.range(-20.0f, 20.0f);
    road(L, town, {{L.startX, L.startZ + 10}, {mx, -30}, {c.x, c.z - c.r}}, 3.5f, dirt);
    keepOpen(L, L.startX, L.startZ + 10, mx, -30, 5);
    keepOpen(L, mx, -30, c.x, c.z - c.r, 5);
    L.used.push_back({c.x, c.z, c.r});
    std::vector<std::array<float, 3>> park = {
        {mx + 4, -30, 20}, {c.x + 6, c.z - c.r + 2, 200}, {c.x - 7, c.z - c.r + 3, 160}};
    parkVehicles(L, park, {1, 0});
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * kPi / 3;
        L.patrolPoint(c.x + std::cos(a) * (c.r - 3), c.z + std::sin(a) * (c.r - 3));
    }
    nature(L, treeCount(L), 16, -65);
}

// --- mountain outpost: bunkers and stone walls on rocky plateaus ----------------

struct Plateau {
    float x, z, r;
};
std::vector<Plateau> plateausOf(const Level& L) {
    const float side = L.startX > 0 ? -1.0f : 1.0f;
    return {{L.startX * -0.5f, 58, 26}, {side * 58, 18, 16}, {-side * 62, 40, 14}};
}

void planOutpost(Level& L) {
    startOnRidge(L, 25);
    for (const Plateau& p : plateausOf(L)) L.shape.pads.push_back({p.x, p.z, p.r, L.shape.baseHeight(p.x, p.z)});
    int k = 0;
    for (const Plateau& p : plateausOf(L)) {
        const int want = k == 0 ? std::max(2, L.row.buildings - 2) : 1 + (L.row.buildings > 5 ? 1 : 0);
        const std::size_t before = L.sites.size();
        for (int tries = 0; tries < 200 && int(L.sites.size() - before) < want; ++tries) {
            Site s;
            const float a = L.rng.range(0.0f, 2 * kPi), r = L.rng.range(0.0f, p.r - 7);
            s.x = p.x + std::cos(a) * r;
            s.z = p.z + std::sin(a) * r;
            s.w = L.rng.range(6.0f, 10.0f);
            s.d = L.rng.range(5.0f, 7.0f);
            s.yaw = float(L.rng.range(0, 2)) * 180.0f + L.rng.range(-6.0f, 6.0f);
            s.type = L.rng.range(0, 2);
            if (!clear(L.used, s.x, s.z, 7)) continue;
            L.sites.push_back(s);
            L.used.push_back({s.x, s.z, 7});
        }
        ++k;
    }
    const Plateau m = plateausOf(L)[0];
    L.fire = true;  // a burning fuel dump at the edge of the main plateau
    for (int tries = 0; tries < 50; ++tries) {
        const float a = L.extra.range(-kPi, 0.0f);
        L.fireX = m.x + std::cos(a) * (m.r + 4), L.fireZ = m.z + std::sin(a) * (m.r + 4);
        if (clear(L.used, L.fireX, L.fireZ, 5)) break;
    }
}

void buildOutpost(Level& L) {
    sg::Node& town = *L.town;
    const std::vector<Plateau> plateaus = plateausOf(L);
    for (std::size_t i = 0; i < L.sites.size(); ++i) {
        const Site& s = L.sites[i];
        if (s.type == 0)
            bunker(L, "Bunker" + num(int(i) + 1), s);
        else
            house(town, "Barracks" + num(int(i) + 1), s.x, L.ground(s.x, s.z), s.z, s.yaw, L.rng, L.theme, 1);
        frontOf(L, s, int(i) + 1, L.kind.cover - 1);
    }
    // Stone walls round the main plateau, with gaps, and round the smaller ones' south sides.
    int walls = 0;
    for (std::size_t k = 0; k < plateaus.size() && walls < L.kind.fences; ++k) {
        const Plateau& p = plateaus[k];
        const int pieces = k == 0 ? 8 : 3;
        for (int i = 0; i < pieces && walls < L.kind.fences + 4; ++i) {
            const float a0 = (k == 0 ? 0.0f : -kPi * 0.9f) + float(i) * (k == 0 ? 2 * kPi / 8 : kPi * 0.8f / 3);
            const float a1 = a0 + (k == 0 ? 2 * kPi / 8 : kPi * 0.8f / 3) * 0.7f;
            const float r = p.r + 1;
            fence(L, town, p.x + std::cos(a0) * r, p.z + std::sin(a0) * r, p.x + std::cos(a1) * r,
                  p.z + std::sin(a1) * r, 1);
            ++walls;
        }
    }
    const Plateau& m = plateaus[0];
    int towers = 0;
    for (int tries = 0; tries < 60 && towers < std::max(1, L.row.watchtowers); ++tries) {
        const float a = L.rng.range(0.0f, 2 * kPi), x = m.x + std::cos(a) * (m.r - 4),
                    z = m.z + std::sin(a) * (m.r - 4);
        if (!clear(L.used, x, z, 4)) continue;
        L.used.push_back({x, z, 4});
        watchtower(town, "Watchtower" + num(++towers), x, L.ground(x, z), z);
    }
    // A radio mast with its guy lines' anchors.
    for (int tries = 0; tries < 40; ++tries) {
        const float x = m.x + L.rng.range(-m.r * 0.6f, m.r * 0.6f), z = m.z + L.rng.range(0.0f, m.r * 0.6f);
        if (!clear(L.used, x, z, 3)) continue;
        L.used.push_back({x, z, 3});
        sg::Node& mast = town.child("Mast").pos(x, L.ground(x, z), z);
        solidCylinder(mast, "Pole", 0, 9, 0, 0.15f, 18, "#9a9a9a");
        solidBox(mast, "Dish", 0, 15, -0.4f, 1.2f, 1.2f, 0.2f, "#d0d0d0", false);
        solidBox(mast, "Hut", 2.2f, 1.1f, 0, 2.4f, 2.2f, 2.0f, "#7a786e");
        break;
    }
    // A switchback track up from the ridge.
    const std::string dirt = trackColour(L);
    const float sx = L.startX;
    road(L, town, {{sx, L.startZ + 10}, {sx + 28, -55}, {sx - 18, -20}, {m.x + 14, 10}, {m.x, m.z - m.r}}, 3.5f, dirt);
    for (const Plateau& p : plateaus)
        for (int i = 0; i < 3; ++i) {
            const float a = float(i) * 2 * kPi / 3 + 0.5f;
            L.patrolPoint(p.x + std::cos(a) * (p.r * 0.6f), p.z + std::sin(a) * (p.r * 0.6f));
        }
    std::vector<std::array<float, 3>> park = {{m.x + 9, m.z - m.r + 5, 80}, {m.x - 9, m.z - m.r + 6, 100}};
    parkVehicles(L, park, {1});
    nature(L, treeCount(L), 34);
}

// --- town streets: terraces along a main street and cross streets ---------------

struct Streets {
    float main = 30;  ///< z of the main street
    std::array<float, 4> cross{};
};
Streets streetsOf(const Level& L) {
    Streets s;
    s.main = 26 + float(L.row.layoutSeed % 11);
    const float shift = float(int(L.row.layoutSeed / 11 % 17) - 8);
    s.cross = {-68 + shift, -23 + shift, 23 + shift, 68 + shift};
    return s;
}

void planTown(Level& L) {
    startOnRidge(L, 20);
    const Streets st = streetsOf(L);
    const float h = L.shape.baseHeight(0, st.main);
    // The streets and the back rows on one level: a town is built on flat ground.
    for (float x = -100; x <= 100; x += 25)
        for (float z : {st.main - 34, st.main, st.main + 34}) L.shape.pads.push_back({x, z, 14, h});
    // Streets stay open: no building on the main street or the cross streets.
    for (float x = -110; x <= 110; x += 8) L.used.push_back({x, st.main, 6});
    for (float cx : st.cross)
        for (float z = -40; z <= 100; z += 8) L.used.push_back({cx, z, 4.5f});
    // Terraces on both sides of the main street, facing it; a back row behind.
    const float rows[] = {st.main - 13, st.main + 13, st.main + 34, st.main - 34};
    for (float rz : rows)
        for (float x = -100; x <= 100 && int(L.sites.size()) < L.row.buildings; x += 14 + L.rng.range(0.0f, 4.0f)) {
            Site s;
            s.x = x;
            s.z = rz + L.rng.range(-1.0f, 1.0f);
            s.w = L.rng.range(8.0f, 11.0f);
            s.d = 8;
            s.yaw = rz < st.main ? 180.0f : 0.0f;  // the door, on the local -z side, onto the street
            s.type = L.rng.range(2, 5);            // floors
            if (!clear(L.used, s.x, s.z, 6.5f)) continue;
            L.sites.push_back(s);
            L.pad(s.x, s.z, 6, 6.5f);
        }
    L.fire = true;  // a burnt-out car burning in the main street
    L.fireX = st.cross[std::size_t(L.extra.range(0, 4))] + 10 * (L.extra.range(0, 2) ? 1.0f : -1.0f);
    L.fireZ = st.main + 2;
}

void buildTown(Level& L) {
    const Streets st = streetsOf(L);
    sg::Node& town = *L.town;
    for (std::size_t i = 0; i < L.sites.size(); ++i) {
        Site s = L.sites[i];
        house(town, "House" + num(int(i) + 1), s.x, L.ground(s.x, s.z), s.z, s.yaw, L.rng, L.theme, s.type);
        // The spawn point on the pavement in front of the door, cover beside it.
        const float side = s.z < st.main ? 1.0f : -1.0f;
        const float px = s.x + L.rng.range(-2.5f, 2.5f), pz = s.z + side * 7.5f;
        L.spawnPoint(px, pz);
        // Low garden walls behind the houses of the back rows.
        if (std::fabs(s.z - st.main) > 25 && int(i) % 2 == 0)
            fence(L, town, s.x - 6, s.z - side * 8, s.x + 6, s.z - side * 8, 1);
    }
    const std::string asphalt = "#3e3e40", kerb = "#8a8a84";
    road(L, town, {{-108, st.main}, {108, st.main}}, 11, asphalt);
    for (float cx : st.cross) road(L, town, {{cx, -45}, {cx, 104}}, 7, asphalt);
    road(L, town, {{L.startX, L.startZ + 10}, {L.startX * 0.5f + st.cross[1] * 0.5f, -55}, {st.cross[1], -45}}, 5,
         trackColour(L));
    for (float side : {-1.0f, 1.0f})
        road(L, town, {{-108, st.main + side * 6.2f}, {108, st.main + side * 6.2f}}, 1.4f, kerb);
    // Cars along the kerbs, a checkpoint of barriers across the main street.
    std::vector<std::array<float, 3>> park;
    for (float x = -96; x <= 96; x += 11)
        park.push_back({x + L.extra.range(-2.0f, 2.0f), st.main + (int(x) % 2 ? 3.6f : -3.6f), 90});
    std::vector<std::array<float, 3>> shuffled;
    for (std::size_t i = 0; i < park.size(); ++i) shuffled.push_back(park[(i * 7) % park.size()]);
    L.used.erase(std::remove_if(L.used.begin(), L.used.end(),
                                [&](const Placed& p) { return std::fabs(p.z - st.main) < 0.5f && p.r == 6; }),
                 L.used.end());
    parkVehicles(L, shuffled, {2, 2, 1, 2, 0});
    const float checkX = st.cross[std::size_t(L.extra.range(1, 3))] + 12;
    for (float dz : {-3.0f, 3.0f})
        if (clear(L.used, checkX, st.main + dz, 1.5f)) {
            L.used.push_back({checkX, st.main + dz, 1.5f});
            cover(town, "Checkpoint", checkX, L.ground(checkX, st.main + dz), st.main + dz, dz > 0 ? 0.0f : 180.0f,
                  L.rng);
        }
    for (int i = 0; i < 4 * L.kind.cover + 2; ++i) {
        const float x = L.rng.range(-95.0f, 95.0f), z = st.main + L.rng.range(-4.0f, 4.0f);
        if (!clear(L.used, x, z, 2.0f)) continue;
        L.used.push_back({x, z, 2.0f});
        cover(town, "Streetcover" + num(i + 1), x, L.ground(x, z), z, L.rng.range(-15.0f, 15.0f), L.rng);
    }
    for (float x = -90; x <= 90; x += 30) L.patrolPoint(x, st.main + (int(x / 30) % 2 ? 2.0f : -2.0f));
    for (float cx : st.cross) L.patrolPoint(cx, st.main + 30);
    // Street trees at the ends of the terraces, then the outskirts.
    nature(L, treeCount(L), 8);
}

// --- industrial yard: sheds, tanks, pipes and containers inside a fence ---------

struct Yard {
    float x0 = -96, x1 = 96, z0 = -38, z1 = 100;
};

void planIndustrial(Level& L) {
    startOnRidge(L, 25);
    const Yard y;
    const float h = L.shape.baseHeight(0, 30);
    for (float x = y.x0 + 10; x <= y.x1; x += 34)
        for (float z = y.z0 + 14; z <= y.z1; z += 34) L.shape.pads.push_back({x, z, 22, h});
    L.used.push_back({L.startX, y.z0, 9});  // the gate
    sites(L, L.row.buildings, y.x0 + 16, y.x1 - 16, 14, y.z1 - 16, 16, 26, 12, 18, 3);
    L.fire = true;
    for (int tries = 0; tries < 50; ++tries) {
        L.fireX = L.extra.range(-70.0f, 70.0f), L.fireZ = L.extra.range(-25.0f, 5.0f);
        if (clear(L.used, L.fireX, L.fireZ, 6)) break;
    }
}

void buildIndustrial(Level& L) {
    const Yard y;
    sg::Node& town = *L.town;
    const float gate = 7;
    fence(L, town, y.x0, y.z0, L.startX - gate, y.z0, 2);
    fence(L, town, L.startX + gate, y.z0, y.x1, y.z0, 2);
    fence(L, town, y.x0, y.z0, y.x0, y.z1, 2);
    fence(L, town, y.x1, y.z0, y.x1, y.z1, 2);
    fence(L, town, y.x0, y.z1, y.x1, y.z1, 4);
    const std::string tankPaint[] = {"#c8c8c0", "#a8b0b4", "#b8a070"};
    std::vector<std::array<float, 2>> tanks;
    for (std::size_t i = 0; i < L.sites.size(); ++i) {
        const Site& s = L.sites[i];
        if (s.type == 1) {
            // A row of tanks on the site, joined by a pipe on trestles.
            const float r = std::min(4.5f, s.d / 2 - 1), n = std::max(1.0f, std::floor(s.w / (2 * r + 2)));
            for (int k = 0; k < int(n); ++k) {
                const float tx = s.x - s.w / 2 + r + 1 + float(k) * (2 * r + 2);
                tank(L, "Tank" + num(int(i) + 1) + "_" + num(k + 1), tx, s.z, r, L.rng.range(7.0f, 11.0f),
                     tankPaint[L.rng.range(0, 3)]);
                tanks.push_back({tx, s.z});
            }
            const float py = L.ground(s.x, s.z) + 3.2f;
            sg::Node& pipe =
                surface(town.child("Pipe" + num(int(i) + 1)).pos(s.x, py, s.z - s.d / 2 - 1.2f).rot(0, 0, 90), "metal");
            pipe.add("MeshRenderer").set("mesh", "shape:cylinder/0.4," + sg::meshLength(s.w) + "/#8a8e90");
            for (float tx = -s.w / 2 + 2; tx <= s.w / 2 - 2; tx += 6)
                solidBox(town, "Trestle", s.x + tx, py / 2 + L.ground(s.x, s.z) / 2 - 0.2f, s.z - s.d / 2 - 1.2f, 0.3f,
                         py - L.ground(s.x, s.z), 0.3f, "#5a5e62", false);
        } else if (s.type == 2) {
            house(town, "Office" + num(int(i) + 1), s.x, L.ground(s.x, s.z), s.z, s.yaw, L.rng, L.theme, 2);
        } else {
            warehouse(L, "Shed" + num(int(i) + 1), s, L.rng.range(8.0f, 12.0f));
        }
        frontOf(L, s, int(i) + 1, L.kind.cover);
    }
    int stacks = 0;
    for (int tries = 0; tries < 200 && stacks < 6 + L.row.buildings / 2; ++tries) {
        const float x = L.rng.range(y.x0 + 8, y.x1 - 8), z = L.rng.range(y.z0 + 10, 8.0f);
        if (!clear(L.used, x, z, 5.5f)) continue;
        L.used.push_back({x, z, 5.5f});
        ++stacks;
        const float yaw = L.rng.range(-6.0f, 6.0f) + (stacks % 3 ? 0.0f : 90.0f);
        containers(L, "Stack" + num(stacks), x, z, yaw, L.rng.range(1, 3));
        if (stacks % 2 && clear(L.used, x, z + 6, 1.5f)) L.spawnPoint(x, z + 6);
    }
    if (!L.sites.empty()) {
        const Site& s = L.sites[std::size_t(L.extra.range(0, int(L.sites.size())))];
        const float cz = std::min(y.z1 - 8, s.z + halfDepth(s) + 6);
        crane(L, "Crane", s.x, L.ground(s.x, cz), cz, -10, "#c8a030");
    }
    const std::string concrete = "#707070";
    road(L, town, {{L.startX, L.startZ + 10}, {L.startX, y.z0 - 2}, {L.startX, 8}}, 8, "#5a5a58");
    road(L, town, {{y.x0 + 4, 8}, {y.x1 - 4, 8}}, 9, concrete);
    for (float x = y.x0 + 20; x < y.x1; x += 40) L.patrolPoint(x, 8);
    for (float z : {y.z0 + 12, 60.0f}) {
        L.patrolPoint(y.x0 + 8, z);
        L.patrolPoint(y.x1 - 8, z);
    }
    std::vector<std::array<float, 3>> park;
    for (float x = y.x0 + 14; x < y.x1 - 10; x += 15) park.push_back({x, 14, 90});
    for (const auto& t : tanks) park.push_back({t[0] + 6, t[1] - 8, 0});
    parkVehicles(L, park, {0, 3, 3, 1});
    nature(L, treeCount(L), 6);
}

}  // namespace

void planLayout(Level& L) {
    const std::string& g = L.kind.generator;
    if (g == "port")
        planPort(L);
    else if (g == "desertbase")
        planDesertBase(L);
    else if (g == "forestcamp")
        planForestCamp(L);
    else if (g == "outpost")
        planOutpost(L);
    else if (g == "town")
        planTown(L);
    else if (g == "industrial")
        planIndustrial(L);
    else
        planVillage(L);
}

void buildLayout(Level& L) {
    const std::string& g = L.kind.generator;
    if (g == "port")
        buildPort(L);
    else if (g == "desertbase")
        buildDesertBase(L);
    else if (g == "forestcamp")
        buildForestCamp(L);
    else if (g == "outpost")
        buildOutpost(L);
    else if (g == "town")
        buildTown(L);
    else if (g == "industrial")
        buildIndustrial(L);
    else
        buildVillage(L);
}

}  // namespace lv
