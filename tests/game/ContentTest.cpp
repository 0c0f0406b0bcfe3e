// Level content built at load: the ground, shape meshes and the damage zone.
#include <gtest/gtest.h>

#include "game/Damagezone.h"
#include "game/GameClasses.h"
#include "game/ProceduralTerrain.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/Render.h"

using namespace rl;
using namespace rl::game;

namespace {

// Gives each test a World set up as the game does it, with a default configuration.
struct Content : ::testing::Test {
    void SetUp() override { game::setUpWorld(world, cfg); }
    EngineConfig cfg;
    World world;
};

// Counts the damage it receives. The zone knows nothing of this type and reaches it through the
// bound name "DamagePlayer".
class Victim : public Component {
    RL_CLASS(Victim, Component)
public:
    static void bind(ClassBuilder<Victim>& b) { b.method<&Victim::DamagePlayer>("DamagePlayer"); }
    void DamagePlayer(float d) {
        total += d;
        ++hits;
    }
    float total = 0;
    int hits = 0;
};

}  // namespace

TEST_F(Content, GroundIsWalkableWhereTheGeneratorPlacedThings) {
    GameObject* g = world.createObject("Ground");
    auto* t = new ProceduralTerrain();
    t->seed = 1003;
    t->resolution = 64;
    // The pad is centred at x 20, z 30, and its last value is the height 4.5 that the checks below
    // expect.
    t->pads = {Vec4{20, 30, 8, 4.5f}};
    // The object takes ownership here, and the terrain must be built right afterwards, so its
    // fields are filled in first. The raw pointer stays usable while the object holds the
    // component.
    g->addComponentInternal(std::unique_ptr<Component>(t));
    ASSERT_TRUE(t->built());
    world.tick(0.02f);
    const TerrainShape shape = t->shape();
    // The second part of each Vec2 is world z, not height.
    for (Vec2 p : {Vec2{0, 0}, Vec2{20, 30}, Vec2{-80, 60}, Vec2{50, -90}}) {
        RaycastHit hit;
        // Starting at height 200 and reaching 400 down, the ray covers heights from 200 to -200.
        ASSERT_TRUE(Physics::raycast({p.x, 200, p.y}, {0, -1, 0}, hit, 400)) << p.x << "," << p.y;
        // The collider is the mesh of a 64-cell grid: within a few cells' curvature of the exact height.
        EXPECT_NEAR(hit.point.y, shape.height(p.x, p.y), 0.35f) << p.x << "," << p.y;
    }
    EXPECT_NEAR(shape.height(20, 30), 4.5f, 1e-4f) << "a pad is flat at its height";
    // A point about 1.8 from the centre shows that the pad is level beyond its middle.
    EXPECT_NEAR(shape.height(21.5f, 31.0f), 4.5f, 1e-4f);
}

TEST_F(Content, ShapeMeshPathsBuildOrRefuseWithOneLine) {
    auto box = assets::load<Mesh>("shape:box/2,1,3/#ff0000");
    ASSERT_TRUE(box);
    // Extents are half sizes: a depth of 3 gives 1.5.
    EXPECT_NEAR(box->bounds().extents.z, 1.5f, 1e-5f);
    EXPECT_TRUE(assets::load<Mesh>("shape:cylinder/0.4,3"));
    // In turn: a size missing, an unknown shape, a negative size, text for numbers, a file that
    // does not exist and a bad colour.
    for (const char* bad : {"shape:box/2,1", "shape:blob/1", "shape:box/-1,1,1", "shape:box/a,b,c", "meshes/none.obj",
                            "shape:sphere/1/#zz"}) {
        LogCapture log;
        EXPECT_FALSE(assets::load<Mesh>(bad)) << bad;
        EXPECT_GE(log.count(LogLevel::Error, "mesh"), 1) << bad;
    }
}

TEST_F(Content, DamagezoneHurtsOnEntryAndThenEveryInterval) {
    registerClass<Victim>();
    GameObject* zone = world.createObject("Zone");
    auto* z = zone->addComponent<Damagezone>();
    z->radius = 2;
    z->damage = 20;
    z->interval = 0.5f;
    GameObject* player = world.createObject("Player");
    player->setTag("Player");
    auto* v = player->addComponent<Victim>();
    player->transform().setPosition({10, 0, 0});
    for (int i = 0; i < 50; ++i) world.tick(0.02f);
    // One second at distance 10, well outside the radius of 2, so the interval alone causes no
    // hits.
    EXPECT_EQ(v->hits, 0) << "outside the zone";
    // The distance to the zone is now about 1.12, inside the radius.
    player->transform().setPosition({1, 0.5f, 0});
    world.tick(0.02f);
    EXPECT_EQ(v->hits, 1) << "a hit on entry";
    for (int i = 0; i < 55; ++i) world.tick(0.02f);  // 1.1 s more inside: hits at 0.5 and 1.0
    EXPECT_EQ(v->hits, 3);
    // Three hits of 20 each.
    EXPECT_FLOAT_EQ(v->total, 60);
    player->transform().setPosition({5, 0, 0});
    // Another second outside would add two hits if the interval kept running.
    for (int i = 0; i < 50; ++i) world.tick(0.02f);
    EXPECT_EQ(v->hits, 3);
}
