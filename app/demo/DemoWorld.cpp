/*
 * Builds a village scene from code and then animates one rifle's muzzle flash. awake() makes the
 * shared materials, the light and the camera, then runs the build steps, which hang fixed scenery
 * under m_static and soldiers and effects directly under this object. terrainHeight() is the one
 * source of ground level: the terrain mesh samples it, and houses, trees, bushes and soldiers
 * stand on it. buildSoldiers() leaves behind the muzzle effect and light that update() fires on a
 * timer.
 */
#include "app/demo/DemoWorld.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"

namespace rl {

// muzzleInterval is read again at each shot. seed and combineStatic are used while awake() builds
// the scene, so a later change to them leaves it as it is.
void DemoWorld::bind(ClassBuilder<DemoWorld>& b) {
    b.field("seed", &DemoWorld::seed)
        .field("combineStatic", &DemoWorld::combineStatic)
        .field("muzzleInterval", &DemoWorld::muzzleInterval);
}

namespace {
constexpr float kTerrainSize = 320;  // metres, centred on the village

// Eases from 0 at a to 1 at b and stays flat outside them. a and b must differ, since their
// difference is the divisor.
float smoothstep(float a, float b, float x) {
    float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// `height` is the rise at the centre. `radius` is not where the hill ends: at that distance
// exp(-1.6), about a fifth, is left, so the first hill still adds about 5.2 of its 26.
struct Hill {
    float x, z, height, radius;
};
const Hill kHills[] = {{-75, 65, 26, 38}, {85, 95, 38, 48},   {105, -45, 20, 32}, {-95, -75, 24, 36},
                       {0, 150, 46, 65},  {-150, 40, 30, 50}, {150, 30, 28, 45},  {40, -130, 22, 45}};

// Depends on x and z alone, so the mesh and the props placed on it agree. Anything random or
// stateful in here would leave props floating or buried.
float terrainHeight(float x, float z) {
    float h = 0;
    for (const Hill& k : kHills) {
        float d2 = ((x - k.x) * (x - k.x) + (z - k.z) * (z - k.z)) / (k.radius * k.radius);
        h += k.height * std::exp(-d2 * 1.6f);
    }
    // Gentle rolling ground outside the village, flat inside it.
    float r = std::sqrt(x * x + z * z);
    float bumps = 1.4f * std::sin(x * 0.085f) * std::cos(z * 0.07f) + 0.6f * std::sin(x * 0.21f + z * 0.17f);
    h += bumps * smoothstep(28, 50, r);
    // Presses the village ground flat. At the centre the factor is 0, at 22 from it about 0.07,
    // and from 45 outwards 0.85 + 0.15 = 1, so hill slopes reaching inwards fade away without a
    // step.
    h *= smoothstep(22, 45, r) * 0.85f + 0.15f * smoothstep(0, 45, r);
    return h;
}

Color terrainColor(float h, float slope) {
    // Grass greens by height, earth on slopes, paler grass on the tops.
    float j = std::fmod(std::fabs(h * 7.31f), 1.0f) * 0.06f;
    // j is a small brightness change of 0 to 0.06 taken from the height itself, so the same ground
    // gets the same colour on each build.
    Color low{0.3f + j, 0.42f + j, 0.19f, 1}, high{0.47f + j, 0.5f + j, 0.3f, 1}, earth{0.5f, 0.4f, 0.28f, 1};
    Color c = lerp(low, high, clamp01(h / 35));
    // Slope outranks height: earth starts to show at 0.12 and has replaced the grass fully at 0.4.
    return lerp(c, earth, smoothstep(0.12f, 0.4f, slope));
}

// A flat-shaded triangle with its own vertices, front along `out`.
void tri(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Color col, Vec3 out) {
    Vec3 n = cross(b - a, c - a);
    // Callers may list corners in either winding: if the normal points away from `out`, two
    // corners are swapped and the normal is turned. `out` need only lie on the right side of the
    // face, not be exact or of unit length.
    if (dot(n, out) < 0) {
        std::swap(b, c);
        n = -n;
    }
    n = n.normalized();
    // Taken before the new vertices are added, so the indices start at the first of them: a mesh
    // with 3 vertices gets 3, 4 and 5.
    auto base = std::uint32_t(m.positions.size());
    for (Vec3 p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back({});
        m.colors.push_back(col);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Gable roof over a w x d footprint, ridge along X, eaves at y = 0.
std::shared_ptr<Mesh> roof(float w, float d, float h, Color c) {
    auto m = std::make_shared<Mesh>();
    // The roof overhangs the walls by 0.3 at each gable and 0.35 at each eave, so an 8 x 6 house
    // gets a roof of 8.6 x 6.7.
    const float x = w / 2 + 0.3f, z = d / 2 + 0.35f;
    // a and b are the front eave corners, f and e the back ones, r0 and r1 the ends of the ridge.
    // Each sloping side is a rectangle made of two triangles.
    Vec3 a{-x, 0, -z}, b{x, 0, -z}, e{x, 0, z}, f{-x, 0, z}, r0{-x, h, 0}, r1{x, h, 0};
    Color side{c.r * 0.92f, c.g * 0.92f, c.b * 0.92f, 1};
    tri(*m, a, b, r1, c, {0, 1, -1});
    tri(*m, a, r1, r0, c, {0, 1, -1});
    tri(*m, f, e, r1, side, {0, 1, 1});
    tri(*m, f, r1, r0, side, {0, 1, 1});
    Color gable{0.8f, 0.76f, 0.68f, 1};
    tri(*m, a, f, r0, gable, {-1, 0, 0});
    tri(*m, b, e, r1, gable, {1, 0, 0});
    // These two close the underside, which shows from below where the roof overhangs.
    tri(*m, a, b, e, side, {0, -1, 0});
    tri(*m, a, e, f, side, {0, -1, 0});
    // The arrays were filled directly, so the mesh has to be told once they are complete.
    m->changed();
    return m;
}

// The mesh moved so the object's pivot sits at a joint.
std::shared_ptr<Mesh> offset(const std::shared_ptr<Mesh>& m, Vec3 by, Vec3 scaleBy = Vec3::one()) {
    // The result is a new mesh. merge() gets a raw pointer, which stays valid because the caller's
    // `m` holds the source during the call.
    return Mesh::merge({{m.get(), Mat4::trs(by, Quat::identity(), scaleBy)}});
}

// pos and euler are relative to the parent. A null mesh gives an empty node, used to move, turn or
// scale a group as one. Many pieces can share one mesh, so changing a mesh later changes each
// piece that uses it.
GameObject* piece(World& w, Transform* parent, const char* name, std::shared_ptr<Mesh> mesh,
                  const std::shared_ptr<Material>& mat, Vec3 pos, Vec3 euler = {}) {
    GameObject* g = w.createObject(name, parent);
    g->transform().setLocalPosition(pos);
    g->transform().setLocalEulerAngles(euler);
    if (mesh) {
        auto* r = g->addComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->setMaterial(mat);
    }
    return g;
}

// Set in awake() before the build steps, which pass them to piece(). They are shared, so a change
// to one shows on everything that uses it.
std::shared_ptr<Material> g_lit, g_soldierMat;

// Props are placed from the demo's own seed, apart from the game's random stream.
struct Lcg {
    std::uint32_t s;
    float value() {
        // Unsigned overflow wraps, which the generator relies on. The upper 24 bits fit a float
        // exactly, so the result is at least 0 and stays below 1.
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
};
}  // namespace

float DemoWorld::groundHeight(float x, float z) const { return terrainHeight(x, z); }

void DemoWorld::awake() {
    World* w = world();
    if (!w) return;
    g_lit = Material::make(Color::white(), true);
    g_lit->specular = 0.05f;
    g_soldierMat = Material::make(Color::white(), true);
    g_soldierMat->specular = 0.15f;

    // Parent of the scenery that can be combined. It must exist before the build steps, which
    // attach to it.
    m_static = w->createObject("Level", &transform());

    GameObject* settingsObj = w->createObject("World look", &transform());
    auto* rs = settingsObj->addComponent<RenderSettings>();
    rs->ambient = {0.46f, 0.49f, 0.56f, 1};
    rs->fogColor = {0.73f, 0.79f, 0.86f, 1};
    rs->skyHorizon = {0.76f, 0.82f, 0.89f, 1};
    rs->skyTop = {0.27f, 0.48f, 0.84f, 1};
    rs->skyGround = {0.5f, 0.52f, 0.5f, 1};
    rs->fogStart = 45;
    rs->fogEnd = 360;

    GameObject* sun = w->createObject("Sun", &transform());
    sun->transform().setEulerAngles({38, -35, 0});
    auto* L = sun->addComponent<Light>();
    L->color = {1, 0.95f, 0.84f, 1};
    L->intensity = 1.05f;

    GameObject* cam = w->createObject("Main Camera", &transform());
    cam->setTag("MainCamera");
    cam->transform().setPosition({-18, 4.2f, -26});
    cam->transform().lookAt({4, 2.2f, 8});
    auto* c = cam->addComponent<Camera>();
    c->fieldOfView = 52;
    c->nearClip = 0.3f;
    c->farClip = 900;

    buildTerrain();
    buildVillage();
    buildCover();
    buildSoldiers();
    buildEffects();
    // Has to come last, when the scenery is complete. Soldiers, lights and effects are not under
    // m_static, so they stay separate objects.
    if (combineStatic) render::combineStatic(m_static);
}

void DemoWorld::buildTerrain() {
    World& w = *world();
    // 129 samples make 128 cells of 2.5 m. Sample 0 lies at -160, sample 64 at 0 and sample 128 at
    // +160. Props use the exact height function, so on curved ground they can differ slightly from
    // the flat triangles between samples.
    const int n = 129;
    std::vector<float> h(std::size_t(n) * n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            h[std::size_t(z) * n + x] = terrainHeight(-kTerrainSize / 2 + x * kTerrainSize / (n - 1),
                                                      -kTerrainSize / 2 + z * kTerrainSize / (n - 1));
    auto t = Mesh::heightmapTerrain(h, n, n, {kTerrainSize, kTerrainSize}, &terrainColor);
    // Patches of lighter and darker grass, so flat ground does not read as one colour.
    for (std::size_t i = 0; i < t->positions.size(); ++i) {
        const Vec3 p = t->positions[i];
        // The two waves add at most 0.25 each way around 0.5, so v stays within 0..1. Red is then
        // scaled by 0.85 to 1.1 and blue by just 0.9 to 1.05, which makes light patches yellower
        // as well as brighter.
        float v = 0.5f + 0.25f * std::sin(p.x * 0.31f + std::sin(p.z * 0.13f) * 2) * std::cos(p.z * 0.27f) +
                  0.25f * std::sin(p.x * 1.3f + p.z * 0.9f);
        Color& c = t->colors[i];
        c = {c.r * (0.85f + 0.25f * v), c.g * (0.88f + 0.2f * v), c.b * (0.9f + 0.15f * v), 1};
    }
    t->changed();
    // The ground only receives shadows: as a caster it would fill the whole shadow map.
    GameObject* ground =
        piece(w, &m_static->transform(), "Terrain", t, g_lit, {-kTerrainSize / 2, 0, -kTerrainSize / 2});
    ground->getComponent<MeshRenderer>()->castShadows = false;
    // Dirt road through the village, and a far ring of ground so the horizon has no edge.
    for (GameObject* flat : {piece(w, &m_static->transform(), "Road", Mesh::plane({7, 70}, 1, {0.55f, 0.47f, 0.36f, 1}),
                                   g_lit, {2, 0.04f, 4}),
                             piece(w, &m_static->transform(), "Square",
                                   Mesh::plane({22, 14}, 1, {0.6f, 0.53f, 0.42f, 1}), g_lit, {2, 0.03f, 8})})
        flat->getComponent<MeshRenderer>()->castShadows = false;
    // One stream serves trees and then bushes, so the same seed gives the same layout. An extra
    // draw anywhere shifts everything placed after it.
    Lcg rnd{std::uint32_t(seed) * 2654435761u + 1};
    auto trunk = Mesh::cylinder(0.22f, 2.4f, 6, {0.36f, 0.26f, 0.17f, 1});
    auto crownA = Mesh::cone(1.8f, 3.6f, 8, {0.2f, 0.36f, 0.17f, 1});
    auto crownB = Mesh::cone(1.4f, 2.8f, 8, {0.24f, 0.42f, 0.2f, 1});
    auto bush = Mesh::sphere(1.1f, 8, 5, {0.27f, 0.4f, 0.19f, 1});
    for (int i = 0; i < 70; ++i) {
        // Trees stand 40 to 150 m from the centre: outside the village and inside the terrain's
        // edge at 160.
        float a = rnd.value() * 2 * kPi, r = 40 + rnd.value() * 110;
        float x = std::cos(a) * r, z = std::sin(a) * r;
        // A skipped tree is not replaced, so fewer than 70 may appear.
        if (x < -25 && z < -35 && x > -60) continue;  // keep the view from the camera clear
        float y = terrainHeight(x, z);
        float s = 0.8f + rnd.value() * 0.6f;
        GameObject* tree = piece(w, &m_static->transform(), "Tree", nullptr, g_lit, {x, y, z});
        // Scaling the empty parent sizes the three parts together and keeps them joined. The 2.4
        // trunk is centred at 1.2, so it stands on the ground at any scale.
        tree->transform().setLocalScale({s, s, s});
        piece(w, &tree->transform(), "Trunk", trunk, g_lit, {0, 1.2f, 0});
        piece(w, &tree->transform(), "Crown", crownA, g_lit, {0, 3.8f, 0});
        piece(w, &tree->transform(), "Top", crownB, g_lit, {0, 5.4f, 0});
    }
    for (int i = 0; i < 25; ++i) {
        float x = -30 + rnd.value() * 60, z = -20 + rnd.value() * 50;
        // Keeps bushes 6 m from the middle of the road at x = 2, which is 3.5 m wide on each side.
        if (std::fabs(x - 2) < 6) continue;
        piece(w, &m_static->transform(), "Bush", bush, g_lit, {x, terrainHeight(x, z) + 0.3f, z},
              {0, rnd.value() * 360, 0});
    }
}

void DemoWorld::buildVillage() {
    World& w = *world();
    // pos.y is not used, since the ground height replaces it. size is width, wall height and
    // depth, and yaw is in degrees.
    struct House {
        Vec3 pos;
        Vec3 size;
        float yaw;
        Color wall, roof;
        bool chimney;
    };
    const House houses[] = {
        {{-8, 0, 6}, {8, 5, 6}, 0, {0.86f, 0.82f, 0.73f, 1}, {0.62f, 0.26f, 0.18f, 1}, true},
        {{-9, 0, 20}, {7, 7.5f, 7}, 10, {0.78f, 0.63f, 0.42f, 1}, {0.4f, 0.38f, 0.36f, 1}, false},
        {{12, 0, 2}, {6, 4.5f, 9}, 90, {0.66f, 0.65f, 0.62f, 1}, {0.55f, 0.3f, 0.2f, 1}, false},
        {{13, 0, 24}, {9, 6, 6}, -8, {0.88f, 0.85f, 0.78f, 1}, {0.6f, 0.24f, 0.16f, 1}, false},
        {{-7, 0, 36}, {6, 4.5f, 6}, 5, {0.74f, 0.7f, 0.6f, 1}, {0.45f, 0.35f, 0.28f, 1}, false},
        {{26, 0, 12}, {5, 9, 5}, 0, {0.6f, 0.58f, 0.55f, 1}, {0.35f, 0.33f, 0.32f, 1}, false},
    };
    // Each window is this dark pane over a larger pale quad, which leaves a border of 0.125 on
    // every side.
    auto window = Mesh::quad({1.1f, 1.3f}, {0.14f, 0.17f, 0.21f, 1});
    auto frame = Mesh::quad({1.35f, 1.55f}, {0.93f, 0.9f, 0.84f, 1});
    auto door = Mesh::quad({1.3f, 2.2f}, {0.33f, 0.22f, 0.14f, 1});
    int index = 0;
    for (const House& hs : houses) {
        float y = terrainHeight(hs.pos.x, hs.pos.z);
        GameObject* root =
            piece(w, &m_static->transform(), "House", nullptr, g_lit, {hs.pos.x, y, hs.pos.z}, {0, hs.yaw, 0});
        Transform* t = &root->transform();
        // A box is centred on its origin, so it is lifted by half its height. The roof mesh starts
        // at its eaves and goes at the full wall height: walls of 5 put the ridge at 7.2.
        piece(w, t, "Walls", Mesh::box(hs.size, hs.wall), g_lit, {0, hs.size.y / 2, 0});
        piece(w, t, "Base", Mesh::box({hs.size.x + 0.2f, 0.5f, hs.size.z + 0.2f}, {0.45f, 0.43f, 0.4f, 1}), g_lit,
              {0, 0.2f, 0});
        piece(w, t, "Roof", roof(hs.size.x, hs.size.z, 2.2f, hs.roof), g_lit, {0, hs.size.y, 0});
        if (hs.chimney)
            piece(w, t, "Chimney", Mesh::box({0.8f, 2.4f, 0.8f}, {0.55f, 0.35f, 0.28f, 1}), g_lit,
                  {hs.size.x * 0.28f, hs.size.y + 1.6f, 0.8f});
        // Windows on the long faces (front -Z, back +Z) and the ends, one row per storey.
        const int floors = std::max(1, int(hs.size.y / 3));
        for (int f = 0; f < floors; ++f) {
            float wy = 1.9f + f * 3.0f;
            // Splits the width into equal bays with an opening in the middle of each. A width of 8
            // gives 3 bays, centred at -2.67, 0 and 2.67. The ends do the same below with `deep`.
            int across = std::max(1, int(hs.size.x / 2.6f));
            for (int i = 0; i < across; ++i) {
                float wx = -hs.size.x / 2 + (i + 0.5f) * hs.size.x / across;
                bool isDoor = f == 0 && i == across / 2;
                for (int side = -1; side <= 1; side += 2) {
                    // Openings sit 0.02 outside the wall, and panes another 0.015 outside their
                    // frames. In the same plane the surfaces would flicker against each other.
                    float wz = side * (hs.size.z / 2 + 0.02f);
                    Vec3 eul{0, side < 0 ? 0.0f : 180.0f, 0};
                    // The door takes the middle ground-floor bay at the front. The same bay at the
                    // back still gets a window.
                    if (isDoor && side < 0) {
                        piece(w, t, "Door", door, g_lit, {wx, 1.1f, wz}, eul);
                        continue;
                    }
                    piece(w, t, "Frame", frame, g_lit, {wx, wy, wz}, eul);
                    piece(w, t, "Window", window, g_lit, {wx, wy, wz + side * 0.015f}, eul);
                }
            }
            int deep = std::max(1, int(hs.size.z / 3.2f));
            for (int i = 0; i < deep; ++i) {
                float wz = -hs.size.z / 2 + (i + 0.5f) * hs.size.z / deep;
                for (int side = -1; side <= 1; side += 2) {
                    float wx = side * (hs.size.x / 2 + 0.02f);
                    Vec3 eul{0, side < 0 ? 90.0f : -90.0f, 0};
                    piece(w, t, "Frame", frame, g_lit, {wx, wy, wz}, eul);
                    piece(w, t, "Window", window, g_lit, {wx + side * 0.015f, wy, wz}, eul);
                }
            }
        }
        ++index;
    }
    // A low stone wall along the road and a wrecked truck.
    auto stone = Mesh::box({12, 1.1f, 0.5f}, {0.58f, 0.56f, 0.52f, 1});
    piece(w, &m_static->transform(), "Wall", stone, g_lit, {-14, 0.55f, -6}, {0, 0, 0});
    piece(w, &m_static->transform(), "Wall", stone, g_lit, {20, 0.55f, -8}, {0, 15, 0});
    // Placed at y = 0 without asking for the ground height, which works because the terrain is
    // kept almost flat this near the centre. The parts below are relative to the truck and turn
    // with it.
    GameObject* truck = piece(w, &m_static->transform(), "Truck", nullptr, g_lit, {9, 0, 15}, {0, 35, 0});
    Color burnt{0.16f, 0.15f, 0.14f, 1};
    piece(w, &truck->transform(), "Bed", Mesh::box({2.3f, 1.2f, 4}, burnt), g_lit, {0, 1.1f, -0.8f});
    piece(w, &truck->transform(), "Cab", Mesh::box({2.2f, 1.6f, 1.8f}, {0.22f, 0.24f, 0.2f, 1}), g_lit,
          {0, 1.3f, 2.2f});
    // The cylinder stands upright, so each wheel is rolled 90 degrees to point its axle sideways.
    // Its centre at 0.5 equals its radius, so it touches the ground.
    auto wheel = Mesh::cylinder(0.5f, 0.35f, 10, {0.08f, 0.08f, 0.08f, 1});
    for (float wz : {-2.0f, 2.2f})
        for (float wx : {-1.15f, 1.15f})
            piece(w, &truck->transform(), "Wheel", wheel, g_lit, {wx, 0.5f, wz}, {0, 0, 90});
}

void DemoWorld::buildCover() {
    World& w = *world();
    auto bag = Mesh::capsule(0.22f, 0.9f, 8, {0.66f, 0.6f, 0.44f, 1});
    auto crate = Mesh::box({1.1f, 1.1f, 1.1f}, {0.52f, 0.38f, 0.22f, 1});
    auto plank = Mesh::box({1.14f, 0.14f, 1.14f}, {0.42f, 0.3f, 0.17f, 1});
    auto barrel = Mesh::cylinder(0.35f, 1, 10, {0.28f, 0.36f, 0.24f, 1});
    // Sandbag walls: rows of bags lying along the wall, staggered per layer.
    struct BagWall {
        Vec3 pos;
        float yaw;
        int count;
    };
    for (const BagWall& bw :
         {BagWall{{-2, 0, -12}, 0, 7}, BagWall{{6, 0, -10}, -20, 5}, BagWall{{-16, 0, 12}, 80, 6}}) {
        GameObject* g = piece(w, &m_static->transform(), "Sandbags", nullptr, g_lit, bw.pos, {0, bw.yaw, 0});
        // The middle layer is shifted by 0.42, about half the 0.85 spacing, so joints do not line
        // up. The top layer has one bag fewer. With 7 bags the bottom row starts at -2.975, and
        // layers lie at heights 0.18, 0.48 and 0.78.
        for (int layer = 0; layer < 3; ++layer)
            for (int i = 0; i < bw.count - (layer == 2 ? 1 : 0); ++i)
                piece(w, &g->transform(), "Bag", bag, g_lit,
                      {(i - bw.count / 2.0f) * 0.85f + (layer % 2) * 0.42f, 0.18f + layer * 0.3f, 0}, {0, 0, 90});
    }
    // y is the underside of a crate; half its height is added when it is placed. The third one
    // starts at 1.1, the height of a crate, and so rests on the first two.
    const Vec3 crates[] = {{4, 0, -4},  {5.2f, 0, -4.3f}, {4.6f, 1.1f, -4.1f},
                           {-4, 0, 13}, {17, 0, 8},       {18.1f, 0, 8.4f}};
    for (Vec3 p : crates) {
        // The angle comes from the position, x = 4 giving 28 degrees, so crates look carelessly
        // placed without using random numbers.
        GameObject* g = piece(w, &m_static->transform(), "Crate", crate, g_lit, p + Vec3{0, 0.55f, 0}, {0, p.x * 7, 0});
        piece(w, &g->transform(), "Lid", plank, g_lit, {0, 0.5f, 0});
        piece(w, &g->transform(), "Band", plank, g_lit, {0, -0.45f, 0});
    }
    for (Vec3 p : {Vec3{-3, 0.5f, 2}, Vec3{-2.2f, 0.5f, 2.6f}, Vec3{15, 0.5f, -3}})
        piece(w, &m_static->transform(), "Barrel", barrel, g_lit, p);
}

namespace {
// Joint angles are local Euler degrees, each relative to the parent joint, and all zeros means
// upright with arms hanging. root.y is ignored in favour of the ground height. The poses are
// filled by position, so the order of these fields must match the table.
struct Pose {
    Vec3 root;  // position on the ground, yaw in root.y below
    float yaw;
    // 1.0 fits straight legs: the hip joint is then at 0.95, the knee at 0.5 and the boot's sole
    // at 0. Bent poses need less, or the feet leave the ground.
    float hipsHeight;
    Vec3 spine, chest, head;
    Vec3 upperArmL, lowerArmL, upperArmR, lowerArmR;
    Vec3 upperLegL, lowerLegL, upperLegR, lowerLegR;
    bool rifle;
};
}  // namespace

void DemoWorld::buildSoldiers() {
    World& w = *world();
    const Color khaki{0.57f, 0.52f, 0.37f, 1}, trousers{0.46f, 0.43f, 0.31f, 1}, webbing{0.3f, 0.3f, 0.22f, 1},
        helmet{0.33f, 0.37f, 0.25f, 1}, skin{0.86f, 0.67f, 0.53f, 1}, boots{0.15f, 0.12f, 0.1f, 1},
        gun{0.12f, 0.12f, 0.12f, 1};
    // Each body part is modelled around the joint it hangs from: limbs reach down from the origin,
    // spine, chest and head reach up. Turning the object then bends the body at that joint.
    auto hips = offset(Mesh::box({0.36f, 0.22f, 0.24f}, trousers), {0, 0, 0});
    auto spine = offset(Mesh::box({0.33f, 0.26f, 0.21f}, khaki), {0, 0.13f, 0});
    // The source meshes are temporaries that live until the end of this statement, so their raw
    // pointers are good for the merge and no longer.
    auto chest =
        Mesh::merge({{Mesh::box({0.42f, 0.32f, 0.25f}, khaki).get(), Mat4::trs({0, 0.16f, 0}, {}, Vec3::one())},
                     {Mesh::box({0.44f, 0.12f, 0.27f}, webbing).get(), Mat4::trs({0, 0.1f, 0}, {}, Vec3::one())}});
    auto head = Mesh::merge(
        {{Mesh::sphere(0.115f, 10, 7, skin).get(), Mat4::trs({0, 0.13f, 0}, {}, Vec3::one())},
         {Mesh::sphere(0.145f, 10, 6, helmet).get(), Mat4::trs({0, 0.19f, -0.01f}, {}, {1, 0.72f, 1.05f})}});
    auto upperArm = offset(Mesh::capsule(0.065f, 0.34f, 8, khaki), {0, -0.15f, 0});
    auto lowerArm =
        Mesh::merge({{Mesh::capsule(0.055f, 0.3f, 8, khaki).get(), Mat4::trs({0, -0.14f, 0}, {}, Vec3::one())},
                     {Mesh::sphere(0.06f, 8, 5, skin).get(), Mat4::trs({0, -0.31f, 0}, {}, Vec3::one())}});
    auto upperLeg = offset(Mesh::capsule(0.085f, 0.48f, 8, trousers), {0, -0.22f, 0});
    auto lowerLeg =
        Mesh::merge({{Mesh::capsule(0.07f, 0.46f, 8, trousers).get(), Mat4::trs({0, -0.21f, 0}, {}, Vec3::one())},
                     {Mesh::box({0.13f, 0.1f, 0.26f}, boots).get(), Mat4::trs({0, -0.45f, 0.05f}, {}, Vec3::one())}});
    // The rifle points along +Z. Its barrel box ends at 0.25 + 0.375 = 0.625, and the muzzle
    // object made further down sits just past that at 0.66.
    auto rifle =
        Mesh::merge({{Mesh::box({0.05f, 0.09f, 0.75f}, gun).get(), Mat4::trs({0, 0, 0.25f}, {}, Vec3::one())},
                     {Mesh::box({0.04f, 0.16f, 0.06f}, gun).get(), Mat4::trs({0, -0.1f, 0.12f}, {}, Vec3::one())},
                     {Mesh::box({0.06f, 0.12f, 0.22f}, {0.33f, 0.22f, 0.13f, 1}).get(),
                      Mat4::trs({0, -0.02f, -0.2f}, {}, Vec3::one())}});

    // The first pose must hold a rifle, because the muzzle effect and light are made for that
    // soldier. Without them update() has nothing to fire.
    const Pose poses[] = {
        // Rifleman aiming toward the camera's side of the field.
        {{-1, 0, -13.2f},
         200,
         0.98f,
         {0, 0, 0},
         {0, 0, 0},
         {5, 10, 0},
         {-75, 40, 0},
         {-20, 0, 0},
         {-85, -5, 0},
         {-5, 0, 0},
         {0, 0, 2},
         {0, 0, 0},
         {-10, 0, -3},
         {12, 0, 0},
         true},
        // Standing at ease.
        {{-3, 0, 4},
         160,
         1.0f,
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 8},
         {-10, 0, 0},
         {0, 0, -8},
         {-10, 0, 0},
         {0, 0, 2},
         {0, 0, 0},
         {0, 0, -2},
         {0, 0, 0},
         false},
        // Walking along the road.
        {{3, 0, 16},
         190,
         0.98f,
         {4, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         {25, 0, 6},
         {-20, 0, 0},
         {-25, 0, -6},
         {-30, 0, 0},
         {-28, 0, 0},
         {20, 0, 0},
         {22, 0, 0},
         {35, 0, 0},
         false},
        // Kneeling behind the crates, rifle raised.
        {{5.5f, 0, -2.6f},
         215,
         0.55f,
         {10, 0, 0},
         {0, 0, 0},
         {-5, 0, 0},
         {-70, 35, 0},
         {-25, 0, 0},
         {-80, -5, 0},
         {-5, 0, 0},
         {-85, 0, 4},
         {85, 0, 0},
         {0, 0, -4},
         {88, 0, 0},
         true},
        // A pair near the viewer, watching the village.
        {{-11.5f, 0, -17},
         35,
         0.55f,
         {10, 0, 0},
         {0, 0, 0},
         {-5, 0, 0},
         {-70, 35, 0},
         {-25, 0, 0},
         {-80, -5, 0},
         {-5, 0, 0},
         {-85, 0, 4},
         {85, 0, 0},
         {0, 0, -4},
         {88, 0, 0},
         true},
        {{-13.5f, 0, -19},
         20,
         1.0f,
         {0, 0, 0},
         {0, 0, 0},
         {10, -20, 0},
         {-30, 0, 12},
         {-60, 0, 0},
         {-20, 0, -10},
         {-70, 0, 0},
         {-8, 0, 2},
         {10, 0, 0},
         {6, 0, -2},
         {4, 0, 0},
         false},
        // Crouched by the sandbags, looking over them.
        {{-16.8f, 0, 12.5f},
         260,
         0.7f,
         {25, 0, 0},
         {5, 0, 0},
         {-20, 0, 0},
         {-60, 30, 0},
         {-40, 0, 0},
         {-65, -10, 0},
         {-30, 0, 0},
         {-70, 0, 6},
         {100, 0, 0},
         {-50, 0, -6},
         {80, 0, 0},
         true},
    };
    int n = 0;
    for (const Pose& p : poses) {
        GameObject* root = w.createObject("Soldier", &transform());
        root->transform().setPosition({p.root.x, terrainHeight(p.root.x, p.root.z), p.root.z});
        root->transform().setEulerAngles({0, p.yaw, 0});
        Transform* rt = &root->transform();
        auto M = g_soldierMat;
        // Spine, chest, head and arms form a chain from the hips, and the legs hang from the hips
        // directly. Bending the spine therefore carries the upper body and leaves the legs in
        // place.
        GameObject* hp = piece(w, rt, "Hips", hips, M, {0, p.hipsHeight, 0});
        GameObject* sp = piece(w, &hp->transform(), "Spine", spine, M, {0, 0.1f, 0}, p.spine);
        GameObject* ch = piece(w, &sp->transform(), "Chest", chest, M, {0, 0.25f, 0}, p.chest);
        piece(w, &ch->transform(), "Head", head, M, {0, 0.33f, 0}, p.head);
        GameObject* ual = piece(w, &ch->transform(), "UpperArm.L", upperArm, M, {-0.26f, 0.27f, 0}, p.upperArmL);
        piece(w, &ual->transform(), "LowerArm.L", lowerArm, M, {0, -0.31f, 0}, p.lowerArmL);
        GameObject* uar = piece(w, &ch->transform(), "UpperArm.R", upperArm, M, {0.26f, 0.27f, 0}, p.upperArmR);
        GameObject* lar = piece(w, &uar->transform(), "LowerArm.R", lowerArm, M, {0, -0.31f, 0}, p.lowerArmR);
        GameObject* ull = piece(w, &hp->transform(), "UpperLeg.L", upperLeg, M, {-0.1f, -0.05f, 0}, p.upperLegL);
        piece(w, &ull->transform(), "LowerLeg.L", lowerLeg, M, {0, -0.45f, 0}, p.lowerLegL);
        GameObject* ulr = piece(w, &hp->transform(), "UpperLeg.R", upperLeg, M, {0.1f, -0.05f, 0}, p.upperLegR);
        piece(w, &ulr->transform(), "LowerLeg.R", lowerLeg, M, {0, -0.45f, 0}, p.lowerLegR);
        if (p.rifle) {
            // Held in the right hand, pointing where the chest faces.
            GameObject* r = piece(w, &lar->transform(), "Rifle", rifle, M, {0, -0.3f, 0});
            // Sets the world rotation, which cancels the tilt of the arm while the position still
            // follows the hand. It must run after the joints above are posed, since it reads the
            // chest's final direction.
            r->transform().setRotation(ch->transform().rotation());
            if (n == 0) {
                GameObject* muzzle = w.createObject("Muzzle", &r->transform());
                muzzle->transform().setLocalPosition({0, 0, 0.66f});
                m_muzzle = muzzle->addComponent<ParticleEffect>();
                m_muzzle->playOnEnable = false;
                m_muzzle->setPreset(ParticlePreset::MuzzleFlash);
                m_muzzleLight = muzzle->addComponent<Light>();
                m_muzzleLight->type = LightType::Point;
                m_muzzleLight->color = {1, 0.75f, 0.35f, 1};
                m_muzzleLight->range = 6;
                // Dark until update() fires the first shot.
                m_muzzleLight->intensity = 0;
            }
        }
        ++n;
    }
}

// Positions are world positions written out by hand, not read from the scenery. If the first house
// or the truck moves, these must be changed too. The smoke's z of 6.8, for example, is the house's
// 6 plus the chimney's 0.8.
void DemoWorld::buildEffects() {
    World& w = *world();
    auto effect = [&](const char* name, Vec3 pos, ParticlePreset p, float scale) {
        GameObject* g = w.createObject(name, &transform());
        g->transform().setPosition(pos);
        auto* e = g->addComponent<ParticleEffect>();
        e->scale = scale;
        e->setPreset(p);
        e->play();
        return e;
    };
    // The chimney of the first house (rotated 0): top at y = 5 + 1.6 + 1.2.
    effect("Chimney smoke", {-8 + 8 * 0.28f, 7.9f, 6.8f}, ParticlePreset::Smoke, 0.8f);
    effect("Truck fire", {9.3f, 1.8f, 14.6f}, ParticlePreset::Fire, 1.2f);
    effect("Truck smoke", {9.3f, 2.6f, 14.6f}, ParticlePreset::Smoke, 1.3f);
    // The particles are paired with a steady point light that throws the fire's colour on nearby
    // surfaces.
    GameObject* f = w.createObject("Fire light", &transform());
    f->transform().setPosition({9.3f, 2.5f, 14.6f});
    auto* fl = f->addComponent<Light>();
    fl->type = LightType::Point;
    fl->color = {1, 0.55f, 0.2f, 1};
    fl->intensity = 1.6f;
    fl->range = 9;
}

void DemoWorld::update() {
    World* w = world();
    if (!w || !m_muzzle) return;
    const float dt = w->time().deltaTime;
    // Counts down in game time, unlike the overlay's ring.
    m_nextShot -= dt;
    // Handled before the shot below on purpose. The other way round, a frame longer than 0.06 s
    // would switch the new flash off before it was ever drawn.
    if (m_flashLeft > 0) {
        m_flashLeft -= dt;
        if (m_flashLeft <= 0 && m_muzzleLight) m_muzzleLight->intensity = 0;
    }
    if (m_nextShot <= 0) {
        // Adding to the remainder keeps the average rate: with an interval of 1, a shot 0.01 s
        // late leaves 0.99 until the next. The floor of 0.1 stops a zero or negative interval from
        // firing on every frame.
        m_nextShot += std::max(0.1f, muzzleInterval);
        m_muzzle->play();
        if (m_muzzleLight) m_muzzleLight->intensity = 3;
        m_flashLeft = 0.06f;
    }
}

namespace demo {
void registerClasses() { registerClass<DemoWorld>(); }
}  // namespace demo

}  // namespace rl
