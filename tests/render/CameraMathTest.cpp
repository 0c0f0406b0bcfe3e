/*
 * Checks camera projections, generated meshes, JSON materials and particle effects without a
 * window or GL. The Headless fixture installs the render system into its own World at 1280 by 720,
 * and the expected pixel values are worked out from that size. Tests of meshes and materials need
 * no world and call the factory functions directly. Where bad input is refused, a LogCapture is
 * opened before the call, so both the result and the logged message can be checked.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Draw2D.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"

using namespace rl;

namespace {
// The headless twin: no window, no GL, but cameras answer their math at the configured size.
struct Headless : ::testing::Test {
    void SetUp() override {
        render::registerClasses();
        EngineConfig cfg;
        cfg.headless = true;
        cfg.width = 1280;
        cfg.height = 720;
        rs = render::install(world, cfg);
    }
    // Angles are in degrees. The object gets no tag, so a test that wants a main camera has to tag
    // it.
    Camera* camera(Vec3 pos, Vec3 euler, float fov = 60) {
        GameObject* g = world.createObject("cam");
        g->transform().setPosition(pos);
        g->transform().setEulerAngles(euler);
        auto* c = g->addComponent<Camera>();
        c->fieldOfView = fov;
        return c;
    }
    World world;
    RenderSystem* rs = nullptr;
};

// The tolerance applies to each axis separately, not to the distance between the points.
void expectNear(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
}  // namespace

TEST_F(Headless, WorldToScreenMatchesHandWorkedValues) {
    Camera* c = camera({0, 0, 0}, {0, 0, 0}, 90);
    // 45 degrees up at fov 90 is the top edge; x reaches the right edge at aspect 16:9.
    expectNear(c->worldToScreenPoint({0, 0, 10}), {640, 360, 10}, 1e-3f, "centre");
    expectNear(c->worldToScreenPoint({0, 10, 10}), {640, 720, 10}, 1e-2f, "top edge");
    expectNear(c->worldToScreenPoint({10 * 16.0f / 9, 0, 10}), {1280, 360, 10}, 1e-2f, "right edge");
    // At depth 5 half the view is 5 high and 5 * 16 / 9 wide, so x = -5 lies 9/16 of the way to
    // the left edge: 0.5 - 0.28125 = 0.21875. y = -5 is exactly the bottom edge, 0.
    expectNear(c->worldToViewportPoint({-5, -5, 5}), {0.5f - 0.5f * 9 / 16.0f, 0, 5}, 1e-4f, "lower left");
}

TEST_F(Headless, ScreenPointRayPassesBackThroughTheWorldPoint) {
    Camera* c = camera({3, 2, -7}, {12, 35, 0}, 47);
    const Vec3 points[] = {{3, 2, 5}, {10, -1, 8}, {-4, 6, 2}, {8, 3, -1}};
    for (Vec3 p : points) {
        Vec3 s = c->worldToScreenPoint(p);
        ASSERT_GT(s.z, 0) << "point in front of the camera";
        CameraRay r = c->screenPointToRay(s);
        EXPECT_NEAR(r.direction.length(), 1, 1e-5f);
        // Distance from p to the ray's line.
        Vec3 d = p - r.origin;
        // Taking away the part of d along the ray leaves the perpendicular offset. This holds only
        // for a unit direction, which is why the length is checked first.
        Vec3 off = d - r.direction * dot(d, r.direction);
        EXPECT_LT(off.length(), 1e-3f) << "point " << p.x << "," << p.y << "," << p.z;
        // The z that worldToScreenPoint left in s is the depth, and without it a pixel would stand
        // for a whole line of points.
        expectNear(c->screenToWorldPoint(s), p, 2e-3f, "screen to world with depth");
    }
}

TEST_F(Headless, ViewportRectMapsScreenPixels) {
    Camera* c = camera({0, 0, 0}, {0, 0, 0});
    // On a 1280 by 720 screen this covers x 640 to 1280 and y 180 to 540, so its centre is pixel
    // (960, 360). The z value passes through unchanged.
    c->viewport = {0.5f, 0.25f, 0.5f, 0.5f};
    expectNear(c->screenToViewportPoint({960, 360, 4}), {0.5f, 0.5f, 4}, 1e-5f, "viewport centre");
    expectNear(c->screenToViewportPoint({640, 180, 0}), {0, 0, 0}, 1e-5f, "viewport corner");
    expectNear(c->viewportToScreenPoint({1, 1, 2}), {1280, 540, 2}, 1e-4f, "far corner");
    expectNear(c->viewportToScreenPoint(c->screenToViewportPoint({700, 500, 3})), {700, 500, 3}, 1e-3f, "round trip");
    EXPECT_FLOAT_EQ(c->aspect(), 640.0f / 360.0f);
    // A render target changes what screen pixels mean.
    c->targetTexture = Texture::renderTarget(200, 100);
    c->viewport = {0, 0, 1, 1};
    expectNear(c->screenToViewportPoint({100, 50, 0}), {0.5f, 0.5f, 0}, 1e-5f, "texture centre");
}

// The untagged camera stays enabled throughout, yet the answer ends as null: there is no fallback
// to it. Switching off the object rules a camera out just as disabling the component does.
TEST_F(Headless, MainCameraIsTheFirstEnabledTaggedOne) {
    Camera* untagged = camera({}, {});
    Camera* a = camera({}, {});
    Camera* b = camera({}, {});
    a->gameObject()->setTag("MainCamera");
    b->gameObject()->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)untagged;
}

TEST_F(Headless, DrawsNothingAndWritesNoScreenshot) {
    GameObject* g = world.createObject("box");
    g->addComponent<MeshRenderer>()->mesh = Mesh::box();
    camera({0, 0, -5}, {});
    world.tick(1.0f / 60);
    EXPECT_EQ(render::stats().drawCalls, 0);
    LogCapture log;
    EXPECT_FALSE(render::screenshot(::testing::TempDir() + "never.png"));
    EXPECT_TRUE(log.contains("headless"));
    EXPECT_EQ(draw2d::screenSize(), (Vec2{1280, 720}));
    // Two pixels of four bytes each; the texture keeps its size even with no GL behind it.
    const std::uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto t = Texture::fromPixels(2, 1, px);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 1);
}

TEST(Meshes, EveryShapeFacesOutward) {
    // Back faces are culled: a triangle wound the wrong way would vanish.
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
    } cases[] = {{"box", Mesh::box({1, 2, 3})},
                 {"sphere", Mesh::sphere(1, 12, 8)},
                 {"capsule", Mesh::capsule(0.5f, 2)},
                 {"cylinder", Mesh::cylinder(0.5f, 2)},
                 {"cone", Mesh::cone(0.5f, 1)}};
    for (auto& c : cases) {
        const Mesh& m = *c.mesh;
        ASSERT_GT(m.triangleCount(), 0u) << c.name;
        int inward = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], d = m.positions[m.indices[i + 2]];
            // The cross product of two edges gives the normal, which must point away from the
            // centre of the bounds. That test is valid because these shapes are convex. A triangle
            // with no area gives 0 and is not counted as inward.
            Vec3 n = cross(b - a, d - a);
            if (dot(n, (a + b + d) / 3 - m.bounds().center) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << c.name;
    }
    // Six faces of two triangles; extents, below, are half the size.
    EXPECT_EQ(Mesh::box()->triangleCount(), 12u);
    auto box = Mesh::box({2, 4, 6});
    EXPECT_EQ(box->bounds().extents, (Vec3{1, 2, 3}));
}

TEST(Meshes, MergePlacesPartsAndBadTerrainGridIsRefused) {
    auto box = Mesh::box();
    auto merged = Mesh::merge(
        {{box.get(), Mat4::trs({10, 0, 0}, {}, Vec3::one())}, {box.get(), Mat4::trs({-10, 0, 0}, {}, Vec3::one())}});
    EXPECT_EQ(merged->triangleCount(), 24u);
    // Unit boxes centred at x = -10 and 10 reach from -10.5 to 10.5.
    EXPECT_NEAR(merged->bounds().extents.x, 10.5f, 1e-5f);
    LogCapture log;
    // A 2 by 2 grid needs four heights and gets three. The refusal is an empty mesh rather than
    // null, so it can still be queried.
    auto bad = Mesh::heightmapTerrain({1, 2, 3}, 2, 2, {10, 10});
    EXPECT_EQ(bad->triangleCount(), 0u);
    EXPECT_TRUE(log.contains("heightmapTerrain"));
    // Four samples enclose one cell, which makes two triangles, and the tallest sample comes
    // through unscaled as the top of the bounds.
    auto ok = Mesh::heightmapTerrain({0, 0, 0, 4}, 2, 2, {10, 10});
    EXPECT_EQ(ok->triangleCount(), 2u);
    EXPECT_FLOAT_EQ(ok->bounds().max().y, 4);
}

TEST(Materials, JsonFieldsAndMalformedText) {
    auto m = Material::fromJson(R"({"color": [1, 0.5, 0], "lit": false, "additive": true, "specular": 0.4})");
    ASSERT_TRUE(m);
    // The text gives three components, so alpha is filled in as 1.
    EXPECT_EQ(m->color, (Color{1, 0.5f, 0, 1}));
    EXPECT_FALSE(m->lit);
    EXPECT_TRUE(m->transparent) << "additive implies blending";
    EXPECT_FLOAT_EQ(m->specular, 0.4f);
    LogCapture log;
    EXPECT_EQ(Material::fromJson("{\"color\": [1, "), nullptr);
    // Valid JSON, but an array: it is refused with the same message as the cut-off text above,
    // hence the count of 2.
    EXPECT_EQ(Material::fromJson("[1, 2]"), nullptr);
    EXPECT_EQ(log.count("not a JSON object"), 2);
    auto wrongType = Material::fromJson(R"({"color": "red", "lit": 3})");
    ASSERT_TRUE(wrongType) << "a wrong field keeps its default";
    EXPECT_EQ(wrongType->color, Color::white());
    EXPECT_TRUE(wrongType->lit);
}

TEST_F(Headless, ParticlesBurstFadeAndLoopWithinTheirPool) {
    GameObject* g = world.createObject("fx");
    auto* sparks = g->addComponent<ParticleEffect>();
    sparks->playOnEnable = false;
    sparks->setPreset(ParticlePreset::Sparks);
    const int cap = sparks->capacity();
    sparks->play();
    // No frame has run since play(), so the burst is emitted by the call itself.
    EXPECT_GT(sparks->aliveCount(), 0);
    for (int i = 0; i < 120; ++i) world.tick(1.0f / 60);
    EXPECT_FALSE(sparks->isPlaying()) << "a burst dies out";

    auto* fire = world.createObject("fire")->addComponent<ParticleEffect>();
    fire->setPreset(ParticlePreset::Fire);
    fire->play();
    for (int i = 0; i < 300; ++i) world.tick(1.0f / 60);
    EXPECT_TRUE(fire->isPlaying()) << "a looping effect keeps going";
    EXPECT_LE(fire->aliveCount(), fire->capacity());
    fire->stop();
    // Five seconds for the flames already in the air to burn out after stop().
    for (int i = 0; i < 300; ++i) world.tick(1.0f / 60);
    EXPECT_FALSE(fire->isPlaying());
    EXPECT_EQ(sparks->capacity(), cap);
}
