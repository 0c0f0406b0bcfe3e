// Quality tiers, the scaled 3-D picture under the full-resolution overlay, the
// resolution that follows the budget, and the savings that keep a frame cheap.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/render/Draw2D.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"
#include "tests/render/FrameFixture.h"

using namespace rl;

// The renderer at the tiers' settings; the frame is the one the other render tests use.
using Scaled = rltest::RenderFrame;

// Every tier goes to its name and back through parseTier, so tierName and parseTier must change
// together when a tier is added or renamed.
TEST(QualityTiers, NamesAndSettingsGoFromCheapToFull) {
    for (QualityTier t : {QualityTier::Low, QualityTier::Medium, QualityTier::High}) {
        QualityTier back{};
        EXPECT_TRUE(render::parseTier(render::tierName(t), back));
        EXPECT_EQ(back, t);
    }
    // A name that does not parse must leave the output argument as it was. The caller's tier then
    // survives a bad setting.
    QualityTier untouched = QualityTier::High;
    EXPECT_FALSE(render::parseTier("ultra", untouched));
    EXPECT_EQ(untouched, QualityTier::High);
    const Quality low = Quality::forTier(QualityTier::Low), mid = Quality::forTier(QualityTier::Medium),
                  high = Quality::forTier(QualityTier::High);
    // The scales must rise strictly from Low to High, and High must sit at exactly 1, where the
    // picture is not scaled at all.
    EXPECT_LT(low.renderScale, mid.renderScale);
    EXPECT_LT(mid.renderScale, high.renderScale);
    EXPECT_EQ(high.renderScale, 1);
    EXPECT_LT(low.particleBudget, high.particleBudget);
    EXPECT_TRUE(low.vertexLighting);
    EXPECT_FALSE(high.vertexLighting);
}

// Half scale draws the cameras at 80 by 60 for a frame of 160 by 120, while the 2-D pass still
// works in frame pixels. One frame is taken scaled and one at full size to show that the upscaling
// pass comes and goes with the setting.
TEST_F(Scaled, HalfScaleKeepsThePictureAndTheOverlayStaysSharp) {
    box({0, 0, 0}, {1, 0, 0, 1}, false, 0, 3);
    // A one-pixel white column in the overlay at x = 10.
    int id = draw2d::addPass([] {
        // Two triangles make a strip from x = 10 to 11 over the full height, so row 60 crosses it.
        // Drawn into the half-size picture it would cover half a pixel and come back blurred.
        const Vertex2D v[6] = {{10, 0, 0, 0, 1, 1, 1, 1}, {11, 0, 0, 0, 1, 1, 1, 1},   {11, 120, 0, 0, 1, 1, 1, 1},
                               {10, 0, 0, 0, 1, 1, 1, 1}, {11, 120, 0, 0, 1, 1, 1, 1}, {10, 120, 0, 0, 1, 1, 1, 1}};
        draw2d::submit(v, 6, nullptr);
    });
    Quality q;
    q.renderScale = 0.5f;
    rs->setQuality(q);
    world.tick(1.0f / 60);
    EXPECT_EQ(rs->stats().renderScale, 0.5f);
    EXPECT_EQ(calls(RenderPass::Post), 1) << "the scaled picture is upscaled onto the frame";
    EXPECT_EQ(pixel(80, 60), (std::array<int, 3>{255, 0, 0})) << "the box fills the centre";
    EXPECT_EQ(pixel(150, 10), (std::array<int, 3>{0, 0, 0})) << "the background stays outside it";
    EXPECT_EQ(pixel(10, 60), (std::array<int, 3>{255, 255, 255})) << "the overlay keeps single pixels";
    // The neighbouring column must stay black, otherwise the strip was widened by the upscaling.
    EXPECT_EQ(pixel(11, 60), (std::array<int, 3>{0, 0, 0}));

    // A default Quality has full scale and no filter, so the cameras need no intermediate picture.
    rs->setQuality(Quality{});
    world.tick(1.0f / 60);
    EXPECT_EQ(calls(RenderPass::Post), 0) << "at full size with no filter the cameras draw straight to the frame";
    EXPECT_EQ(pixel(80, 60), (std::array<int, 3>{255, 0, 0}));
    // The pass stays registered until it is removed by the id that addPass returned.
    draw2d::removePass(id);
}

// Only the box's centre and a far corner are compared, because the tiers' scales may well change
// the pixels along the edges.
TEST_F(Scaled, EveryTierDrawsTheSameScene) {
    box({0, 0, 0}, {0, 1, 0, 1}, false, 0, 3);
    for (QualityTier t : {QualityTier::Low, QualityTier::Medium, QualityTier::High}) {
        SCOPED_TRACE(render::tierName(t));
        rs->setQuality(Quality::forTier(t));
        world.tick(1.0f / 60);
        EXPECT_EQ(pixel(80, 60), (std::array<int, 3>{0, 255, 0}));
        EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{0, 0, 0}));
    }
}

// The same floor pixel is read with the shadow map on and off. Vertex lighting is on in both
// frames, so the difference comes from the shadow alone.
TEST_F(Scaled, ATierWithoutShadowsDrawsNoShadowMapAndLeavesTheGroundLit) {
    // A floor under a box seen from straight above; the sun, 60 degrees high, throws the
    // box's shadow about 1.5 m toward the top of the picture.
    MeshRenderer* floor = box({0, -2, 0}, {0.4f, 0.4f, 0.4f, 1});
    // The box becomes a slab 20 times as wide and a fifth as thick, which makes it a floor.
    floor->gameObject()->transform().setLocalScale({20, 0.2f, 20});
    floor->setMaterial(Material::make({0.4f, 0.4f, 0.4f, 1}, true));
    box({0, 0, 0}, {1, 1, 1, 1});
    cam->transform().setPosition({0, 10, 0});
    cam->transform().setRotation(fromEuler(90, 0, 0));
    GameObject* sun = world.createObject("sun");
    sun->transform().setRotation(fromEuler(60, 0, 0));
    sun->addComponent<Light>();
    Quality q;
    q.vertexLighting = true;
    rs->setQuality(q);
    world.tick(1.0f / 60);
    EXPECT_GT(calls(RenderPass::Shadow), 0);
    // Row 47 lies 13 rows above the centre row 60, on the side where the shadow falls. The value
    // is kept now because the next tick redraws the frame.
    const int shadowed = pixel(80, 47)[0];
    q.shadows = false;
    rs->setQuality(q);
    world.tick(1.0f / 60);
    EXPECT_EQ(calls(RenderPass::Shadow), 0);
    const int unshadowed = pixel(80, 47)[0];
    // A margin of 20 levels out of 255 keeps small differences in shading from passing for a
    // lifted shadow.
    EXPECT_GT(unshadowed, shadowed + 20) << "the floor next to the box is no longer in its shadow";
}

TEST_F(Scaled, AStillViewKeepsItsShadowMapBetweenUpdatesThoughItDrifts) {
    // A player standing still still sways by fractions of a millimetre; the shadow map
    // waits its interval all the same (it was redrawn every frame).
    box({0, -2, 0}, {0.4f, 0.4f, 0.4f, 1}, true)->gameObject()->transform().setLocalScale({20, 0.2f, 20});
    box({0, 0, 0}, {1, 1, 1, 1}, true);
    GameObject* sun = world.createObject("sun");
    sun->transform().setRotation(fromEuler(50, 30, 0));
    sun->addComponent<Light>();
    Quality q;
    q.shadowStillInterval = 3;
    rs->setQuality(q);
    // This frame draws the map for the first time and is left out of the count below.
    world.tick(1.0f / 60);
    int redrawn = 0;
    for (int f = 0; f < 12; ++f) {
        // The step is about 0.37 mm long, the root of 0.2² + 0.1² + 0.3², and adds up to some 4.5
        // mm over the 12 frames. A test for an exactly equal camera position would redraw the map
        // each time.
        cam->transform().setPosition(cam->transform().position() + Vec3{0.0002f, 0.0001f, 0.0003f});
        world.tick(1.0f / 60);
        if (calls(RenderPass::Shadow) > 0) ++redrawn;
    }
    // 12 / 3 gives 4 redraws, with one more allowed for where the interval starts. Redrawing every
    // frame would give 12.
    EXPECT_GE(redrawn, 4);
    EXPECT_LE(redrawn, 5) << "12 frames at an interval of 3";
}

// The scale follows measured wall-clock time, not the step passed to tick, so the test has to slow
// the frames down with real sleeps.
TEST_F(Scaled, DynamicScaleFollowsTheFrameBudget) {
    box({0, 0, 0}, {1, 0, 0, 1}, false, 0, 3);
    Quality q;
    q.dynamicScale = true;
    q.renderScale = 0.75f;
    q.frameBudgetMs = 16;
    rs->setQuality(q);
    // Frames 30 ms apart are over budget: the scale comes down to its floor.
    for (int i = 0; i < 60 && rs->renderScale() > q.minScale; ++i) {
        // The step says 1/60 s in both halves of the test. The 30 ms sleep is what breaks the 16
        // ms budget.
        world.tick(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_FLOAT_EQ(rs->renderScale(), q.minScale);
    // A generous budget lets it climb back to full size.
    q.frameBudgetMs = 1000;
    // The reached scale goes back in with the new budget. Otherwise the 0.75 still held in q would
    // be set again and the climb would not start from the floor.
    q.renderScale = rs->renderScale();
    rs->setQuality(q);
    // No sleep here, so the frames stay far below 1000 ms. The cap of 400 frames ends the loop if
    // the scale never arrives.
    for (int i = 0; i < 400 && rs->renderScale() < q.maxScale; ++i) world.tick(1.0f / 60);
    EXPECT_FLOAT_EQ(rs->renderScale(), q.maxScale);
    EXPECT_EQ(pixel(80, 60), (std::array<int, 3>{255, 0, 0}));
}

// A camera with a target texture and a render interval draws once and then leaves its texture
// alone until the interval has passed.
TEST_F(Scaled, TextureCameraRedrawsAtItsInterval) {
    auto target = Texture::renderTarget(32, 32);
    GameObject* g = world.createObject("map cam");
    Camera* map = g->addComponent<Camera>();
    map->targetTexture = target;
    // At 1/60 s a tick, an interval of 3600 s cannot run out during the test.
    map->renderInterval = 3600;
    box({0, 0, 0}, {1, 0, 0, 1});
    world.tick(1.0f / 60);
    EXPECT_GT(calls(RenderPass::Texture), 0) << "the first frame draws it";
    world.tick(1.0f / 60);
    EXPECT_EQ(calls(RenderPass::Texture), 0) << "then it keeps its picture";
    // Skipping the texture camera must not skip the main one.
    EXPECT_GT(calls(RenderPass::World), 0);
}

TEST_F(Scaled, ThickSmokeThinsUnderTheParticleBudget) {
    GameObject* g = world.createObject("smoke");
    g->transform().setPosition({0, -1, 0});
    auto* smoke = g->addComponent<ParticleEffect>();
    smoke->setPreset(ParticlePreset::Smoke);
    smoke->scale = 2;
    smoke->play();
    // Four seconds of game time let the plume build up before it is counted.
    for (int i = 0; i < 240; ++i) world.tick(1.0f / 60);
    const int full = rs->stats().particles;
    // With 20 particles or fewer, a budget of 0.3 would leave too few to tell thinning from
    // vanishing.
    ASSERT_GT(full, 20);
    Quality q;
    q.particleBudget = 0.3f;
    rs->setQuality(q);
    world.tick(1.0f / 60);
    const int capped = rs->stats().particles;
    EXPECT_LT(capped, full);
    EXPECT_GT(capped, 0) << "the plume thins, it does not vanish";
}

TEST_F(Scaled, StillGeometryMergesPerCell) {
    GameObject* level = world.createObject("level");
    // The two pairs are 56 m apart, more than a 50 m cell can span, while the crates of a pair are
    // 2 m apart.
    for (float x : {-30.0f, -28.0f, 28.0f, 30.0f}) {
        GameObject* b = world.createObject("crate", &level->transform());
        b->transform().setPosition({x, 0, 20});
        b->addComponent<MeshRenderer>()->mesh = Mesh::box();
    }
    level->addComponent<StaticBatch>()->cellSize = 50;
    world.tick(1.0f / 60);
    int enabled = 0;
    // isChildOf counts as 0 or 1, so the sum is the number of registered renderers under the
    // level. Four would mean that nothing was merged.
    for (MeshRenderer* r : rs->renderers) enabled += r->gameObject()->transform().isChildOf(&level->transform());
    EXPECT_EQ(enabled, 2) << "one renderer per 50 m cell";
}
