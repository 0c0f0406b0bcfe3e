// The level sets: one map per mission, of the kind its row in
// content/tables/missions.json names (village, port, desert base, forest camp,
// mountain outpost, town streets, industrial yard), in its theme's colours and its
// look (day, dusk or night). Here: the light, fog and sky, the ground, the
// player's start on the southern ridge and the burning hazard; the layout of each
// kind is in Layouts.cpp. Everything follows from the tables and the seeds, so a
// rebuild gives the same levels.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Ids.h"
#include "LevelParts.h"
#include "Sections.h"
#include "tables/Tables.h"

namespace {

using tables::Theme;

/// A curved wall of sandbags on the valley side of the player's start, spanning the
/// bearings of every spawn point with some to spare; the back stays open. Each piece
/// is as high as hides the point soldiers look for on a player standing at the start
/// (1.45 m above the feet) from every spawn point behind it, and no higher than lets
/// the player's eye (1.7 m) see a soldier's chest there over it; where the two
/// disagree (soldiers far below and near level behind one piece) hiding wins. A
/// piece with no spawn point behind it stands `startcover` high.
void startCover(lv::Level& L) {
    const float h0 = L.kind.startcover;
    if (h0 <= 0 || L.spawnSpots.empty()) return;
    constexpr float kPi = 3.14159265f, kRadius = 1.3f, kWidth = 1.0f, kStep = 22 * kPi / 180;
    constexpr float kMargin = 14 * kPi / 180, kSpare = 0.03f;
    constexpr float kFeet = 0.1f, kLooked = kFeet + 1.45f, kEye = kFeet + 1.7f;  // above the start's ground
    constexpr float kSoldierEye = 1.6f, kChest = 1.2f;                           // above a spawn point
    const float y0 = L.ground(L.startX, L.startZ);
    struct Behind {
        float bearing, block, see;  // the heights a line to the start crosses the wall at
    };
    std::vector<Behind> behind;
    float lo = kPi, hi = -kPi;  // bearings, radians right of north
    for (const auto& s : L.spawnSpots) {
        const float dx = s[0] - L.startX, dz = s[1] - L.startZ, d = std::max(1.0f, std::hypot(dx, dz));
        const float ys = L.ground(s[0], s[1]) - y0, t = kRadius / d;
        const float b = std::atan2(dx, dz);
        behind.push_back({b, kLooked + (ys + kSoldierEye - kLooked) * t, kEye + (ys + kChest - kEye) * t});
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    lo -= kMargin;
    hi += kMargin;
    const int pieces = std::max(2, int(std::ceil((hi - lo) / kStep)) + 1);
    const float reach = std::atan(kWidth / 2 / kRadius) + 0.05f;  // bearings a piece stands across
    sg::Node& wall = L.town->child("Startcover").pos(L.startX, y0, L.startZ);
    for (int i = 0; i < pieces; ++i) {
        const float b = lo + (hi - lo) * float(i) / float(pieces - 1);
        float need = 0, room = 1e9f;
        for (const Behind& s : behind)
            if (std::fabs(s.bearing - b) < reach) {
                need = std::max(need, s.block + kSpare);
                room = std::min(room, s.see - kSpare);
            }
        const float h = need == 0 ? h0 : (need <= room ? (need + room) / 2 : need);
        sg::Node& piece =
            wall.child("Sandbags" + std::to_string(i + 1)).pos(kRadius * std::sin(b), 0, kRadius * std::cos(b));
        piece.rot(0, b * 180 / kPi, 0);
        const int rows = std::max(1, int(std::lround(h / 0.3f)));
        for (int r = 0; r < rows; ++r)
            lv::sandbagCourse(piece, "Row", 0, h / float(rows) * (float(r) + 0.5f), 0, kWidth - 0.04f * float(r % 2),
                              h / float(rows), 0.7f, (r + i) % 2 == 1, r % 2 ? "#9a8c60" : "#a39467");
    }
}

/// The look of a level set by day or at dusk (the night look is one for all).
void dayLook(sg::Node& env, const Theme& t, const tables::Mission& row) {
    const bool dusk = row.look == "dusk";
    env.add("RenderSettings")
        .set("ambient", dusk ? "#6a5c5e" : t.ambient)
        .set("fog", true)
        .set("fogColor", dusk ? "#c49a80" : t.fog)
        .set("fogStart", t.fogStart)
        .set("fogEnd", dusk ? t.fogEnd * 0.85f : t.fogEnd)
        .set("skyTop", dusk ? "#33406e" : t.skyTop)
        .set("skyHorizon", dusk ? "#f0a468" : t.skyHorizon)
        .set("skyGround", dusk ? "#5a4a48" : t.skyGround);
    // At dusk the sun hangs low in the west-north-west, orange, behind the valley.
    const float pitch = dusk ? 9.0f : row.sunPitch, yaw = dusk ? 300.0f : row.sunYaw;
    env.child("Sun")
        .rot(pitch, yaw, 0)
        .add("Light")
        .set("color", dusk ? "#ffab66" : t.sun)
        .set("intensity", dusk ? 0.95f : 1.1f);
}

// Night: a low blue moon, a dark sky and closer fog, so soldiers show as shapes
// against moonlit ground and fade into the dark only towards the valley's far end
// (the scope must still find them at the spawn points).
void nightLook(sg::Node& night, const Theme& t, float sunYaw) {
    night.add("RenderSettings")
        .set("ambient", "#3c4a6e")
        .set("fog", true)
        .set("fogColor", "#141d32")
        .set("fogStart", t.fogStart * 0.4f)
        .set("fogEnd", t.fogEnd * 0.75f)
        .set("skyTop", "#02040b")
        .set("skyHorizon", "#223050")
        .set("skyGround", "#0a0c12")
        .set("sunSize", 0.02f)
        .set("shadowStrength", 0.5f);
    night.child("Moon").rot(24.0f, sunYaw + 140.0f, 0).add("Light").set("color", "#a8bcff").set("intensity", 0.7f);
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
    lv::Level L(mission, row, *tables.theme(row.theme), *tables.kind(row.kind));
    L.shape.seed = row.terrainSeed;
    L.shape.hills = row.hills;
    L.shape.ridge = row.ridge;
    const Theme& t = L.theme;

    sg::Node& set = levels.child("Level" + std::to_string(mission), ids::levelSet(mission)).active(active);
    L.set = &set;

    // Light, fog and sky of this level, by day (or dusk) and by night; the menu's
    // choice switches one of them on when the set is switched on. A mission that
    // plays at night has the night look both ways.
    sg::Node& env = set.child("Environment");
    if (row.look == "night")
        nightLook(env, t, row.sunYaw);
    else
        dayLook(env, t, row);
    sg::Node& night = set.child("Nightenvironment").active(false);
    nightLook(night, t, row.sunYaw);
    set.add("Daynightlevel").ref("Daylook", env.id()).ref("Nightlook", night.id());

    // The layout claims its building pads first, then the start and the hazard take theirs.
    lv::planLayout(L);
    const float startX = L.startX, startZ = L.startZ;
    L.shape.pads.push_back({startX, startZ, 5.0f, L.shape.baseHeight(startX, startZ)});
    L.used.push_back({startX, startZ, 12});
    if (L.fire) {
        L.shape.pads.push_back({L.fireX, L.fireZ, 3.0f, L.shape.baseHeight(L.fireX, L.fireZ)});
        L.used.push_back({L.fireX, L.fireZ, 4});
    }
    const rl::game::TerrainShape& shape = L.shape;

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
        .pos(startX, shape.height(startX, startZ) + 0.1f, startZ)
        .add("Setplayerposition")
        .set("Lowestground", lowestGround(shape));
    buildLevelBounds(set, shape);

    // A burning patch (a village's rubbish fire, a camp fire, a burning wreck): it
    // hurts the player who walks into it.
    if (L.fire) {
        const float fx = L.fireX, fz = L.fireZ;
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
    L.town = &set.child("Buildings");
    L.town->add("StaticBatch").set("cellSize", 50);
    L.spawns = &set.child("Spawnpoints");
    L.patrols = &set.child("Patrolpoints");
    L.nature = &set.child("Nature");
    L.nature->add("StaticBatch").set("cellSize", 50);
    lv::buildLayout(L);
    startCover(L);
    levelShapes()[std::size_t(mission)] = shape;
    return {startX, shape.height(startX, startZ) + 0.1f, startZ};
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
