// The pieces of the level sets that every kind of map can use.
#include "LevelParts.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace lv {

namespace {
// Used only to turn the radians from atan2 into the degrees that rot() is given.
constexpr float kPi = 3.14159265f;
}

// The position is the middle of the box, so a box that stands on the ground needs py at half its
// height. The mesh and the collider take the same three sizes, which keeps what is seen and what
// is bumped into in step.
sg::Node& solidBox(sg::Node& parent, const std::string& name, float px, float py, float pz, float sx, float sy,
                   float sz, const std::string& color, bool collide) {
    sg::Node& n = parent.child(name).pos(px, py, pz);
    n.add("MeshRenderer").set("mesh", sg::boxShape(sx, sy, sz, color));
    if (collide) n.add("BoxCollider").set("size", sg::vec(sx, sy, sz));
    return n;
}

sg::Node& solidCylinder(sg::Node& parent, const std::string& name, float px, float py, float pz, float radius,
                        float height, const std::string& color, bool collide) {
    sg::Node& n = parent.child(name).pos(px, py, pz);
    n.add("MeshRenderer")
        .set("mesh", "shape:cylinder/" + sg::meshLength(radius) + "," + sg::meshLength(height) + "/" + color);
    // A capsule cannot be shorter than its own diameter, so a flat cylinder gets the height of a
    // ball: radius 0.5 and height 0.2 give a collider 1.0 high, taller than the mesh.
    if (collide) n.add("CapsuleCollider").set("radius", radius).set("height", std::max(height, 2 * radius));
    return n;
}

namespace {
/// "#rrggbb" scaled by `f` (a shade darker below 1).
std::string shaded(const std::string& color, float f) {
    // Anything that is not a # followed by at least six characters comes back unchanged. Those six
    // must be hex digits, as stoul throws when it finds no number to read.
    if (color.size() < 7 || color[0] != '#') return color;
    char out[8];
    unsigned c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = unsigned(std::stoul(color.substr(std::size_t(1 + 2 * i), 2), nullptr, 16));
        // The clamp keeps each channel to two hex digits, so the text and its ending zero just
        // fill out[8] even when f is above 1. Fractions are cut off: "#a39467" at 0.9 becomes
        // "#92855c".
        c[i] = unsigned(std::clamp(float(c[i]) * f, 0.0f, 255.0f));
    }
    std::snprintf(out, sizeof out, "#%02x%02x%02x", c[0], c[1], c[2]);
    return out;
}
}  // namespace

// Lays one row of bags as thin boxes around a dark core. Only the core can carry a collider, so
// the bags cost nothing in collisions. A bonded row is shifted by half a bag, so its joints fall
// over the middles of the bags when it lies on an unbonded row of the same length.
void sandbagCourse(sg::Node& parent, const std::string& name, float px, float py, float pz, float length, float height,
                   float depth, bool bonded, const std::string& color, bool collide) {
    constexpr float kBag = 0.55f, kSeam = 0.04f, kProud = 0.02f, kPuff = 0.025f;
    // Each bag stops a seam short of the course below, where the dark core shows, and
    // stands a centimetre over the core's top, clear of it; its middle bulges out a
    // little more than its ends, and every other bag is a shade darker.
    solidBox(parent, name, px, py, pz, length, height, depth, "#5e5438", collide);
    // The bag length is stretched to fit the row exactly. A length of 3.2 gives 5.8, rounded to 6
    // bags of 0.533; a row shorter than half a bag still gets one.
    const int n = std::max(1, int(std::lround(length / kBag)));
    const float bag = length / float(n), lo = -length / 2 - 0.01f, hi = length / 2 + 0.01f;
    std::vector<float> edges{lo};
    // A bonded row has one more inner edge than a plain one, which leaves a half bag at each end.
    // With 6 bags to the length, the plain row has 5 inner edges and 6 bags, the bonded row 6
    // inner edges and 7 bags.
    for (int i = 1; i < n + (bonded ? 1 : 0); ++i)
        edges.push_back(-length / 2 + bag * (float(i) - (bonded ? 0.5f : 0)));
    edges.push_back(hi);
    const std::string shades[2] = {color, shaded(color, 0.9f)};
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const float w = edges[i + 1] - edges[i] - kSeam;
        // What is left after the seam can be too thin to show as a bag, so it is skipped. The
        // shade still follows i, so the bags after it keep their colours.
        if (w < 0.1f) continue;
        const float x = px + (edges[i] + edges[i + 1]) / 2, y = py + kSeam / 2 + 0.005f, h = height - kSeam + 0.01f;
        // The bonded row starts on the other shade, so stacked rows do not begin with the same
        // colour.
        const std::string& c = shades[(i + (bonded ? 1 : 0)) % 2];
        solidBox(parent, name + "Bag", x, y, pz, w, h, depth + 2 * kProud, c, false);
        // The bulge is a second box, 0.7 of the bag's height and 0.75 of its width. It is hung
        // from its top edge, half of kPuff above the bag, and sticks out by kPuff more at front
        // and back.
        const float hp = h * 0.7f, top = y + h / 2 + kPuff / 2;
        solidBox(parent, name + "Bag", x, top - hp / 2, pz, w * 0.75f, hp, depth + 2 * (kProud + kPuff), c, false);
    }
}

// True when a circle of radius r at x, z overlaps none of the circles in the list. Circles that
// just touch count as clear: radii 3 and 5 at a distance of 8 pass. An empty list is clear
// everywhere.
bool clear(const std::vector<Placed>& used, float x, float z, float r) {
    for (const Placed& p : used)
        if (std::hypot(p.x - x, p.z - z) < p.r + r) return false;
    return true;
}

void Level::pad(float x, float z, float radius, float claim) {
    // Level with the ground as it stands, pads laid before included: a house on a
    // street's pad or a tent in a flattened clearing sits on that level, not on the
    // hill beneath it, so no bank too steep to walk rises round its door.
    shape.pads.push_back({x, z, radius, shape.height(x, z)});
    // A claim of 0 or less levels the ground without reserving the spot. The claim is separate
    // from the pad's radius, so a pad can be wider or narrower than the space it keeps free.
    if (claim > 0) used.push_back({x, z, claim});
}

// Hands back the node it was given, so a call can be wrapped round the creation of a node or stand
// alone on a finished one.
sg::Node& surface(sg::Node& n, const char* kind) {
    n.add("Surface").set("Kind", kind);
    return n;
}

// The ground height is read once, here, so ground that is reshaped afterwards does not move the
// node. The spot is also kept in spawnSpots, without its height; patrol points are not recorded in
// that way.
void Level::spawnPoint(float x, float z) {
    spawns->child("Spawnpoint" + std::to_string(++spawnCount)).pos(x, ground(x, z), z);
    spawnSpots.push_back({x, z});
}

void Level::patrolPoint(float x, float z) {
    patrols->child("Patrolpoint" + std::to_string(++patrolCount)).pos(x, ground(x, z), z);
}

void house(sg::Node& parent, const std::string& name, float x, float y, float z, float yaw, Rng& rng,
           const tables::Theme& t, int floorsWanted) {
    const float w = rng.range(6.0f, 12.0f), d = rng.range(6.0f, 10.0f);
    // Drawn even when the caller fixes the number of floors, so that the draws after it, beginning
    // with the wall colour, come from the same place in the random sequence either way.
    const int drawn = rng.range(1, 4);
    const int floors = floorsWanted > 0 ? floorsWanted : drawn;
    const float h = 3.2f * float(floors);
    const std::string wall = t.walls[rng.range(0, 3)];
    // Only a request for exactly one floor gives a wooden house. One that merely drew a single
    // floor is stone, like the taller ones.
    sg::Node& b = surface(parent.child(name).pos(x, y, z).rot(0, yaw, 0), floorsWanted == 1 ? "wood" : "stone");
    solidBox(b, "Walls", 0, h / 2, 0, w, h, d, wall);
    // The slab rests on the walls, from h to h + 0.4, and overhangs them by 0.3 on each side. The
    // parapet further down starts from that top.
    solidBox(b, "Roof", 0, h + 0.2f, 0, w + 0.6f, 0.4f, d + 0.6f, t.roof);
    solidBox(b, "Door", 0, 1.05f, -d / 2 - 0.04f, 1.2f, 2.1f, 0.1f, "#3a2c22", false);
    // Windows on the front and back, one row per floor.
    const int across = std::max(1, int(w / 3.0f));
    for (int f = 0; f < floors; ++f)
        for (int i = 0; i < across; ++i) {
            const float wx = -w / 2 + (float(i) + 0.5f) * w / float(across);
            // Half the door (0.6) and half a window (0.5) make 1.1, so a centre nearer than 1.2
            // would crowd the door. The skip leaves out the back window of that column too. A
            // house 6 wide has windows at -1.5 and 1.5 and loses none.
            if (f == 0 && std::fabs(wx) < 1.2f) continue;  // the door is there
            const float wy = 1.7f + 3.2f * float(f);
            solidBox(b, "Window", wx, wy, -d / 2 - 0.04f, 1.0f, 1.0f, 0.08f, "#2a3440", false);
            solidBox(b, "Window", wx, wy, d / 2 + 0.04f, 1.0f, 1.0f, 0.08f, "#2a3440", false);
        }
    if (floors >= 2) solidBox(b, "Parapet", 0, h + 0.75f, -d / 2 - 0.1f, w + 0.6f, 0.7f, 0.2f, wall);
}

void watchtower(sg::Node& parent, const std::string& name, float x, float y, float z) {
    sg::Node& t = surface(parent.child(name).pos(x, y, z), "wood");
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the side in x and the high bit the side in z, so the four values
        // visit the four corners once each. The roof posts below use the same trick.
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

// Makes one of four kinds of cover at random. The kinds take different numbers of draws from rng,
// as the barrels draw once more for each barrel, so a change here also shifts what is built later
// from the same generator.
void cover(sg::Node& parent, const std::string& name, float x, float y, float z, float yaw, Rng& rng) {
    sg::Node& c = parent.child(name).pos(x, y, z).rot(0, yaw, 0);
    // Where a soldier crouches: behind the cover, on the side away from the player's start.
    c.child("Coverpoint").pos(0, 0, 1.1f).add("Coverpoint");
    switch (rng.range(0, 4)) {
        case 0:  // sandbag wall
            // The rows are centred at 0.2, 0.5 and 0.8 and are 0.3 high, so each rests on the one
            // below. They shorten from 3.2 to 2.9 to 2.6, which steps the ends in, and only the
            // middle one is bonded.
            for (int row = 0; row < 3; ++row)
                sandbagCourse(c, "Sandbags", 0, 0.2f + 0.3f * float(row), 0, 3.2f - 0.3f * float(row), 0.3f, 0.7f,
                              row % 2 == 1, row % 2 ? "#9a8c60" : "#a39467");
            break;
        case 1:  // crates
            surface(c, "wood");
            solidBox(c, "Crate", 0, 0.55f, 0, 1.1f, 1.1f, 1.1f, "#8a6a3e");
            solidBox(c, "Crate", 1.15f, 0.55f, 0.1f, 1.1f, 1.1f, 1.1f, "#7c5f36");
            // The centre at 1.65 is one and a half crates up, so this one rests on the other two,
            // across the gap between them.
            solidBox(c, "Crate", 0.55f, 1.65f, 0.05f, 1.1f, 1.1f, 1.1f, "#8a6a3e");
            break;
        case 2: {  // barrels
            surface(c, "metal");
            for (int i = 0; i < 3; ++i) {
                sg::Node& b = c.child("Barrel").pos(float(i) * 0.8f - 0.8f, 0.5f, rng.range(-0.2f, 0.2f));
                b.add("MeshRenderer").set("mesh", "shape:cylinder/0.35,1/#4f5d3a");
                b.add("CapsuleCollider").set("radius", 0.35f).set("height", 1.0f);
            }
            break;
        }
        default:  // concrete barrier
            surface(c, "stone");
            solidBox(c, "Barrier", 0, 0.5f, 0, 2.6f, 1.0f, 0.6f, "#9a9a94");
            solidBox(c, "Barrier", 0, 1.1f, 0, 2.6f, 0.2f, 0.35f, "#8e8e88");
            break;
    }
}

// Only the trunk can be bumped into, with a capsule slightly wider than the drawn cylinder; the
// leaves have no collider. The scale is set on the parent node, so one number sizes the whole
// tree.
void tree(sg::Node& parent, const std::string& name, float x, float y, float z, float s, const tables::Theme& t) {
    sg::Node& n = surface(parent.child(name).pos(x, y, z).scale(s), "wood");
    sg::Node& trunk = n.child("Trunk").pos(0, 1.5f, 0);
    trunk.add("MeshRenderer").set("mesh", std::string("shape:cylinder/0.25,3/") + t.trunk);
    trunk.add("CapsuleCollider").set("radius", 0.3f).set("height", 3.0f);
    n.child("Leaves").pos(0, 4.2f, 0).add("MeshRenderer").set("mesh", std::string("shape:cone/1.8,4/") + t.leaves);
    n.child("Top").pos(0, 6.0f, 0).add("MeshRenderer").set("mesh", std::string("shape:cone/1.2,2.8/") + t.leaves);
}

void rock(sg::Node& parent, const std::string& name, float x, float y, float z, Rng& rng, const tables::Theme& t) {
    const float r = rng.range(0.8f, 2.4f);
    // The centre is only a fifth of the radius above y, so the lower part is buried and no gap
    // shows beneath on uneven ground. With r = 2 the centre is 0.4 up, while the flattened half
    // height, before tilting, is 1.0 to 1.8.
    sg::Node& n = parent.child(name).pos(x, y + r * 0.2f, z).rot(rng.range(0.f, 30.f), rng.range(0.f, 360.f), 0);
    n.scale(rng.range(0.9f, 1.5f), rng.range(0.5f, 0.9f), rng.range(0.9f, 1.4f));
    n.add("MeshRenderer").set("mesh", "shape:sphere/" + sg::meshLength(r) + "/" + t.rock);
    n.add("SphereCollider").set("radius", r);
    surface(n, "stone");
}

void fence(Level& L, sg::Node& parent, float x0, float z0, float x1, float z1, int style, bool solid) {
    const float len = std::hypot(x1 - x0, z1 - z0);
    // Too short for even one piece, so not even an empty Fence node is made. This also keeps a
    // zero length out of the sums below.
    if (len < 0.5f) return;
    // Pieces short enough to follow the ground, each level along its own run.
    const float piece = style == 2 ? 3.0f : (style == 0 ? 2.5f : 2.0f);
    // Rounds to the nearest count and then stretches the pieces to fill the line exactly. A wooden
    // fence 11 long gives 4.4, so 4 pieces of 2.75.
    const int n = std::max(1, int(len / piece + 0.5f));
    // With x before z, an angle of 0 points along +z and a fence towards +x gets 90. Each piece
    // therefore runs along its own z axis, which is why run is the z size of the boxes below.
    const float yaw = std::atan2(x1 - x0, z1 - z0) * 180 / kPi;
    const float run = len / float(n);
    // Rails are timber, walls stone or concrete, the mesh steel; the sand baskets stay dirt.
    const char* made[] = {"wood", "stone", "metal", "dirt", "stone"};
    // The clamp keeps the index inside the table. Styles above 4 get stone, which matches the
    // concrete panels that the switch falls back to.
    sg::Node& f = surface(parent.child("Fence"), made[std::clamp(style, 0, 4)]);
    for (int i = 0; i < n; ++i) {
        const float t = (float(i) + 0.5f) / float(n);
        const float x = x0 + (x1 - x0) * t, z = z0 + (z1 - z0) * t;
        // Read at the middle of the piece, which stays upright and level, so on a slope the fence
        // goes up in steps.
        const float y = L.ground(x, z);
        sg::Node& p = f.child("Piece").pos(x, y, z).rot(0, yaw, 0);
        switch (style) {
            case 0:  // wooden post and two rails
                // One post for each piece, at its start, so two neighbours do not both put one at
                // their joint.
                solidBox(p, "Post", 0, 0.55f, -run / 2, 0.14f, 1.1f, 0.14f, "#5b4632", false);
                solidBox(p, "Rail", 0, 0.45f, 0, 0.08f, 0.14f, run, "#6d5438", false);
                solidBox(p, "Rail", 0, 0.9f, 0, 0.08f, 0.14f, run, "#6d5438", false);
                // The thin parts have no colliders of their own; a single box over the whole piece
                // closes the gaps between the rails.
                if (solid)
                    p.add("BoxCollider").set("size", sg::vec(0.2f, 1.1f, run)).set("center", sg::vec(0, 0.55f, 0));
                break;
            case 1:  // dry stone wall
                // The wall reaches 0.05 below the ground point, which hides small dips, and the
                // extra length makes neighbours overlap so that no slit shows.
                solidBox(p, "Stone", 0, 0.45f, 0, 0.7f, 1.0f, run + 0.05f, i % 2 ? "#8a847a" : "#7a746a", solid);
                solidBox(p, "Cap", 0, 1.0f, 0, 0.55f, 0.12f, run, "#6e685e", false);
                break;
            case 2:  // steel mesh panels on posts, as tall as a man
                solidBox(p, "Post", 0, 1.1f, -run / 2, 0.1f, 2.2f, 0.1f, "#6a6e70", false);
                solidBox(p, "Panel", 0, 1.15f, 0, 0.04f, 1.9f, run, i % 2 ? "#8e9496" : "#9aa0a2", false);
                solidBox(p, "Rail", 0, 2.15f, 0, 0.08f, 0.08f, run, "#6a6e70", false);
                if (solid)
                    p.add("BoxCollider").set("size", sg::vec(0.1f, 2.2f, run)).set("center", sg::vec(0, 1.1f, 0));
                break;
            case 3:  // sand-filled barrier baskets
                solidBox(p, "Basket", 0, 0.7f, 0, 1.1f, 1.5f, run - 0.06f, i % 2 ? "#b8a072" : "#a89064", solid);
                solidBox(p, "Frame", 0, 1.47f, 0, 1.14f, 0.05f, run, "#6e6a5a", false);
                break;
            default:  // concrete wall panels
                // Reaches from 0.2 below the ground point to 2.2 above it. The 0.04 taken off the
                // length leaves a visible joint between panels.
                solidBox(p, "Panel", 0, 1.0f, 0, 0.3f, 2.4f, run - 0.04f, "#a4a29c", solid);
                solidBox(p, "Top", 0, 2.25f, 0, 0.4f, 0.1f, run, "#8e8c86", false);
                break;
        }
    }
}

// Lays flat slabs along a line of points. They are meshes without colliders. Fewer than two points
// leave an empty Road node, and two equal points still give one short slab.
void road(Level& L, sg::Node& parent, const std::vector<std::array<float, 2>>& points, float width,
          const std::string& color) {
    sg::Node& r = parent.child("Road");
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const float x0 = points[k][0], z0 = points[k][1], x1 = points[k + 1][0], z1 = points[k + 1][1];
        const float len = std::hypot(x1 - x0, z1 - z0);
        // Pieces are about 5 long so that they can follow the ground. A stretch of 12 gives 2
        // pieces of 6.
        const int n = std::max(1, int(len / 5.0f + 0.5f));
        const float yaw = std::atan2(x1 - x0, z1 - z0) * 180 / kPi;
        for (int i = 0; i < n; ++i) {
            const float ta = float(i) / float(n), tb = float(i + 1) / float(n);
            const float ax = x0 + (x1 - x0) * ta, az = z0 + (z1 - z0) * ta;
            const float bx = x0 + (x1 - x0) * tb, bz = z0 + (z1 - z0) * tb;
            const float ay = L.ground(ax, az), by = L.ground(bx, bz);
            const float seg = len / float(n);
            // Unlike a fence piece, a slab tilts to meet the ground at both ends. The minus sign
            // lifts the far end when the road climbs: a rise of 1 over 5 gives about -11.3
            // degrees.
            const float pitch = -std::atan2(by - ay, seg) * 180 / kPi;
            // A little longer than its run so pieces overlap at bends, and sunk a little
            // so it sits on the ground's triangles rather than over them.
            r.child("Piece")
                .pos((ax + bx) / 2, (ay + by) / 2 + 0.04f, (az + bz) / 2)
                .rot(pitch, yaw, 0)
                .add("MeshRenderer")
                .set("mesh", sg::boxShape(width, 0.12f, std::hypot(seg, by - ay) + 0.6f, color));
        }
    }
}

// Builds a vehicle with its front towards +z, so yaw is the way it faces. The height is read at
// the centre only and the body stays level. The forklift, the cart and the wreck have fixed
// colours and ignore paint.
void vehicle(Level& L, sg::Node& parent, const std::string& name, float x, float z, float yaw, int kind,
             const std::string& paint) {
    const float y = L.ground(x, z);
    sg::Node& v = surface(parent.child(name).pos(x, y, z).rot(0, yaw, 0), kind == 4 ? "wood" : "metal");
    const std::string tyre = "#1e1e1e", glass = "#2a3440";
    // Puts a pair of wheels at each z in axles. The centre is one radius up, so the tyre just
    // touches the ground, and the turn of 90 degrees lays the cylinder on its side with its axis
    // across the vehicle. Wheels have no colliders.
    auto wheels = [&](float halfTrack, std::initializer_list<float> axles, float r) {
        for (float az : axles)
            for (float side : {-1.0f, 1.0f})
                v.child("Wheel")
                    .pos(side * halfTrack, r, az)
                    .rot(0, 0, 90)
                    .add("MeshRenderer")
                    .set("mesh", "shape:cylinder/" + sg::meshLength(r) + ",0.3/" + tyre);
    };
    switch (kind) {
        case 0:  // truck: cab in front, a covered bed behind
            // The parts stack without gaps: the chassis ends at 1.05 where the bed begins, and the
            // canvas starts at 1.85 on top of the bed. The windscreen is set just in front of the
            // cab's face at 3.5, or it would be hidden inside.
            solidBox(v, "Chassis", 0, 0.85f, 0, 2.3f, 0.4f, 7.0f, "#2a2a2a");
            solidBox(v, "Cab", 0, 1.9f, 2.5f, 2.3f, 1.7f, 2.0f, paint);
            solidBox(v, "Windscreen", 0, 2.2f, 3.52f, 2.0f, 0.7f, 0.05f, glass, false);
            solidBox(v, "Bed", 0, 1.45f, -1.0f, 2.4f, 0.8f, 4.8f, paint);
            solidBox(v, "Canvas", 0, 2.6f, -1.0f, 2.4f, 1.5f, 4.8f, "#5a5a44", false);
            wheels(1.05f, {2.4f, -0.6f, -2.4f}, 0.5f);
            break;
        case 1:  // jeep
            solidBox(v, "Body", 0, 0.95f, 0, 1.9f, 0.8f, 4.0f, paint);
            solidBox(v, "Bonnet", 0, 1.4f, 1.3f, 1.8f, 0.15f, 1.4f, paint, false);
            solidBox(v, "Screen", 0, 1.75f, 0.5f, 1.8f, 0.6f, 0.06f, glass, false);
            solidBox(v, "Rollbar", 0, 1.95f, -0.9f, 1.8f, 0.08f, 0.08f, "#2a2a2a", false);
            wheels(0.95f, {1.3f, -1.3f}, 0.42f);
            break;
        case 2:  // car
            solidBox(v, "Body", 0, 0.75f, 0, 1.8f, 0.7f, 4.3f, paint);
            solidBox(v, "Cabin", 0, 1.4f, -0.2f, 1.6f, 0.6f, 2.2f, glass);
            wheels(0.88f, {1.35f, -1.35f}, 0.34f);
            break;
        case 3:  // forklift
            solidBox(v, "Body", 0, 0.8f, -0.3f, 1.2f, 1.0f, 2.0f, "#d0a020");
            solidBox(v, "Guard", 0, 1.9f, -0.3f, 1.2f, 0.08f, 1.6f, "#2a2a2a", false);
            solidBox(v, "Mast", 0, 1.5f, 0.8f, 0.9f, 2.8f, 0.12f, "#3a3a3a", false);
            solidBox(v, "Forks", 0, 0.15f, 1.4f, 0.8f, 0.06f, 1.1f, "#3a3a3a", false);
            wheels(0.55f, {0.4f, -0.9f}, 0.3f);
            break;
        case 4:  // farm cart with hay
            solidBox(v, "Bed", 0, 0.9f, 0, 1.6f, 0.3f, 3.0f, "#6d5438");
            solidBox(v, "Hay", 0, 1.45f, -0.1f, 1.4f, 0.8f, 2.4f, "#c8b060");
            solidBox(v, "Shaft", 0, 0.7f, 2.1f, 0.1f, 0.1f, 1.6f, "#5b4632", false);
            // A single axle under the middle of the bed, so the list holds just one position.
            wheels(0.9f, {0}, 0.6f);
            break;
        // Also catches every number outside 0 to 4. No wheels are added; the hull's underside
        // hangs 0.2 above the ground point.
        default:  // burnt-out wreck on its rims
            solidBox(v, "Hull", 0, 0.6f, 0, 1.9f, 0.8f, 4.2f, "#3a3430");
            solidBox(v, "Cabin", 0.1f, 1.2f, -0.3f, 1.6f, 0.5f, 2.0f, "#2a2624", false);
            break;
    }
}

}  // namespace lv
