/*
 * Builds small scenes, ticks the world once or more and checks the pixels and draw counts of the
 * resulting 160 by 120 frame. The fixture supplies the world, the main camera, the scene look and
 * the helpers that add boxes and read pixels. An edit to a camera, light, material or look shows
 * in the frame of the next tick, so edits come before a tick and readings after it. Overlay passes
 * stay registered across ticks until they are removed by id. The one test outside the fixture
 * needs no frame and registers the engine classes itself.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Render.h"
#include "tests/render/FrameFixture.h"

using namespace rl;
using Frame = rltest::RenderFrame;

TEST_F(Frame, BoxShowsItsColourInTheScreenshot) {
    MeshRenderer* r = box({0, 0, 0}, {1, 0, 0, 1});
    // Starting with the renderer off proves that the red seen later comes from the box and not
    // from an earlier frame.
    r->setEnabled(false);
    world.tick(1.0f / 60);
    EXPECT_EQ(centre(), (std::array<int, 3>{0, 0, 0})) << "a switched-off renderer hides its part";
    r->setEnabled(true);
    world.tick(1.0f / 60);
    EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(2, 2), (std::array<int, 3>{0, 0, 0})) << "background around the box";
    const std::string path = ::testing::TempDir() + "box.png";
    // A file left by an earlier run would satisfy the checks below even if no screenshot were
    // written.
    std::remove(path.c_str());
    ASSERT_TRUE(render::screenshot(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // A PNG signature carries the letters PNG from its second byte on.
    EXPECT_EQ(sig[1], 'P');
    // The picture loads back as a texture asset with the same pixels.
    auto tex = assets::load<Texture>(path);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 160);
    EXPECT_EQ(tex->height(), 120);
    // Row 60, column 80 is texel 60 * 160 + 80 = 9680, at four bytes each byte 38720: the centre
    // of the picture.
    const std::uint8_t* c = tex->pixels() + (60 * 160 + 80) * 4;
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(render::stats().drawCalls, 1);
    // Six faces of two triangles. The counts still describe the last tick, so saving and loading
    // the picture added nothing to them.
    EXPECT_EQ(render::stats().triangles, 12);
}

TEST(Textures, UnreadablePictureGivesNoTexture) {
    render::registerClasses();
    // The extension is one the loader accepts, so the refusal has to come from the contents.
    const std::string path = ::testing::TempDir() + "not_a_picture.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a PNG", f);
    std::fclose(f);
    // The capture must exist before the load to catch its message.
    LogCapture log;
    EXPECT_EQ(assets::load<Texture>(path), nullptr);
    EXPECT_TRUE(log.contains("PNG or JPG expected"));
}

TEST_F(Frame, SunLightsTheFaceItShinesOn) {
    box({0, 0, 0}, {0, 1, 0, 1}, true);
    GameObject* sun = world.createObject("sun");
    auto* l = sun->addComponent<Light>();
    world.tick(1.0f / 60);  // sun along +Z: straight onto the face the camera sees
    EXPECT_GE(centre()[1], 250);
    sun->transform().setEulerAngles({0, 180, 0});  // from behind: only the wrap term of an unlit side
    world.tick(1.0f / 60);
    EXPECT_LT(centre()[1], 10);
    // With the sun off, ambient is the only light left: 0.5 * 0.8 * 255 = 102, accepted from 98 to
    // 106.
    l->setEnabled(false);
    look->ambient = {0.5f, 0.5f, 0.5f, 1};
    world.tick(1.0f / 60);
    EXPECT_NEAR(centre()[1], 0.5f * 0.8f * 255, 4) << "ambient alone, on a side face";
}

TEST_F(Frame, CullingMaskZeroDrawsNothing) {
    box({0, 0, 0}, {1, 1, 1, 1}, false, 3);
    // Layer 3 is bit 3 of the mask, the value 8. The cases are no layer, all but that one, just
    // that one, and all. A mask of 0 must mean nothing, not a default of everything.
    struct Case {
        std::uint32_t mask;
        int visible;
    } cases[] = {{0, 0}, {~(1u << 3), 0}, {1u << 3, 1}, {0xFFFFFFFFu, 1}};
    for (const Case& c : cases) {
        cam->cullingMask = c.mask;
        world.tick(1.0f / 60);
        EXPECT_EQ(render::stats().visibleRenderers, c.visible) << "mask " << c.mask;
        EXPECT_EQ(render::stats().drawCalls, c.visible) << "mask " << c.mask;
        EXPECT_EQ(centre()[0], c.visible ? 255 : 0) << "mask " << c.mask;
    }
}

TEST_F(Frame, LayerCullDistanceDropsFarObjectsOfThatLayerOnly) {
    // The far clip is moved well past 100 m so that only the layer's own limit can drop a box at
    // that distance.
    cam->farClip = 1000;
    cam->layerCullDistances[9] = 70;
    box({0, 0, 20}, {1, 1, 1, 1}, false, 9);
    box({2, 0, 100}, {1, 1, 1, 1}, false, 9);
    box({-2, 0, 100}, {1, 1, 1, 1}, false, 0);
    box({0, 0, -20}, {1, 1, 1, 1}, false, 0);  // behind the camera: frustum culled
    world.tick(1.0f / 60);
    // Seen are the box at 20 m and the layer 0 box at 100 m, which has no limit of its own. Culled
    // are the layer 9 box past 70 m and the one behind the camera.
    EXPECT_EQ(render::stats().visibleRenderers, 2);
    EXPECT_EQ(render::stats().culledRenderers, 2);
    // Zero stands for no limit, not for a distance of zero, so the far box of layer 9 returns and
    // the count goes to 3.
    cam->layerCullDistances[9] = 0;  // back to the far clip
    world.tick(1.0f / 60);
    EXPECT_EQ(render::stats().visibleRenderers, 3);
}

TEST_F(Frame, FogTintsFarObjectsTowardTheFogColour) {
    look->fog = true;
    look->fogColor = {0, 0, 1, 1};
    look->fogStart = 0;
    look->fogEnd = 400;
    MeshRenderer* b = box({0, 0, 5}, {1, 1, 1, 1}, false, 0, 2);
    world.tick(1.0f / 60);
    auto nearPx = centre();
    b->transform().setPosition({0, 0, 295});
    // The box grows along with its distance so that it still covers the centre pixel.
    b->transform().setLocalScale({60, 60, 60});
    world.tick(1.0f / 60);
    auto farPx = centre();
    EXPECT_GT(nearPx[0], 240) << "near box is nearly white";
    // The near face is 240 m away: 60 % of the way through linear fog.
    EXPECT_NEAR(farPx[0], 255 * 0.4f, 3) << "far box has lost most of its red to the fog";
    EXPECT_GT(farPx[2], 250) << "and turned toward the fog's blue";
    look->fogExponential = true;
    // Density times distance is 0.0001 * 240 = 0.024, so the same far box stays almost white.
    look->fogDensity = 0.0001f;
    world.tick(1.0f / 60);
    EXPECT_GT(centre()[0], 200) << "thin exponential fog barely tints";
}

// The camera draws into a 64 by 64 texture, and a 2-D pass then stretches that texture over the
// frame, so the pass has to run after the camera.
TEST_F(Frame, CameraIntoTextureThenOntoTheScreen) {
    auto target = Texture::renderTarget(64, 64);
    cam->targetTexture = target;
    box({0, 0, 0}, {1, 1, 0, 1}, false, 0, 3);
    // The pass holds references to locals of this test and must be removed before they go out of
    // scope.
    int id = draw2d::addPass([&] {
        const Vertex2D v[6] = {{0, 0, 0, 0, 1, 1, 1, 1}, {160, 0, 1, 0, 1, 1, 1, 1},   {160, 120, 1, 1, 1, 1, 1, 1},
                               {0, 0, 0, 0, 1, 1, 1, 1}, {160, 120, 1, 1, 1, 1, 1, 1}, {0, 120, 0, 1, 1, 1, 1, 1}};
        // The quad spans all 160 columns, so only this rectangle keeps columns 80 to 159 empty.
        Rect leftHalf{0, 0, 80, 120};
        draw2d::submit(v, 6, target.get(), &leftHalf);
    });
    world.tick(1.0f / 60);
    EXPECT_EQ(pixel(40, 60), (std::array<int, 3>{255, 255, 0})) << "the texture shows the box";
    EXPECT_EQ(pixel(120, 60), (std::array<int, 3>{0, 0, 0})) << "the clip rect keeps the right half empty";
    draw2d::removePass(id);
    world.tick(1.0f / 60);
    EXPECT_EQ(pixel(40, 60), (std::array<int, 3>{0, 0, 0})) << "no camera draws to the screen now";
}

TEST_F(Frame, AlphaMaskUsesRedAsCoverage) {
    // No layer is drawn, which leaves a black background for the overlay.
    cam->cullingMask = 0;
    const std::uint8_t px[8] = {255, 0, 0, 255, 0, 0, 0, 255};  // left texel covered, right not
    auto atlas = Texture::fromPixels(2, 1, px, false);
    int id = draw2d::addPass([&] {
        // The vertices are tinted green while the covered texel is red. Green on screen therefore
        // shows that red served as coverage and not as colour.
        const Vertex2D v[6] = {{0, 0, 0, 0, 0, 1, 0, 1}, {160, 0, 1, 0, 0, 1, 0, 1},   {160, 120, 1, 1, 0, 1, 0, 1},
                               {0, 0, 0, 0, 0, 1, 0, 1}, {160, 120, 1, 1, 0, 1, 0, 1}, {0, 120, 0, 1, 0, 1, 0, 1}};
        draw2d::submit(v, 6, atlas.get(), nullptr, true);
    });
    world.tick(1.0f / 60);
    // Columns 20 and 140 sit near u = 0.125 and 0.875, well away from the seam between the two
    // texels at 0.5.
    EXPECT_EQ(pixel(20, 60), (std::array<int, 3>{0, 255, 0})) << "tint where the atlas is covered";
    EXPECT_EQ(pixel(140, 60), (std::array<int, 3>{0, 0, 0}));
    draw2d::removePass(id);
}

TEST_F(Frame, SunShadowFallsBehindACaster) {
    // Looking straight down; screen up is +Z. The sun leans 30 degrees toward +Z, so
    // the shadow of a box 3 m up lands 1.7 m north of it, above the centre on screen.
    cam->transform().setPosition({0, 10, 0});
    cam->transform().setEulerAngles({90, 0, 0});
    GameObject* ground = world.createObject("ground");
    auto* gr = ground->addComponent<MeshRenderer>();
    gr->mesh = Mesh::plane({40, 40});
    gr->setMaterial(Material::make({1, 1, 1, 1}, true));
    // The ground must not cast, so that the box is the one source of shadow.
    gr->castShadows = false;
    box({0, 3, 0}, {1, 0, 0, 1}, true);
    world.createObject("sun")->transform().setEulerAngles({60, 0, 0});
    world.find("sun")->addComponent<Light>();
    look->shadowStrength = 0.75f;
    world.tick(1.0f / 60);
    // Row 42 is 18 rows above the centre, on the shadow's side. Row 100 is 40 rows below it, in
    // the open.
    const int shadowRow = 42, openRow = 100;
    // A strength of 0.75 leaves a quarter of the sunlight, and the limit of 0.4 allows for some
    // ambient on top.
    EXPECT_LT(pixel(80, shadowRow)[1], pixel(80, openRow)[1] * 0.4f) << "shadowed ground is dark";
    EXPECT_GT(pixel(80, openRow)[1], 200) << "open ground is sunlit";
    look->shadows = false;
    world.tick(1.0f / 60);
    // Equal green in both rows also proves that row 42 shows ground: the red box has no green.
    EXPECT_NEAR(pixel(80, shadowRow)[1], pixel(80, openRow)[1], 3) << "no shadow when switched off";
}

TEST_F(Frame, WeaponCameraDrawsItsLayerOverTheMainView) {
    // The main view skips layer 8; a second camera, later in depth order, keeps the
    // picture, clears depth only and draws just layer 8 in the lower-left quarter.
    cam->cullingMask = ~(1u << 8);
    box({0, 0, 0}, {1, 0, 0, 1}, false, 0, 3);
    box({0, 0, 2}, {0, 1, 0, 1}, false, 8, 1);  // behind the red box: only the gun camera sees it
    GameObject* g = world.createObject("gun cam");
    g->transform().setPosition({0, 0, -5});
    Camera* gunCam = g->addComponent<Camera>();
    gunCam->depth = 1;
    gunCam->clearFlags = ClearFlags::DepthOnly;
    gunCam->cullingMask = 1u << 8;
    // The viewport counts from the bottom and pixel rows from the top, so this quarter covers
    // columns 0 to 79 and rows 60 to 119. Its centre is (40, 90), and the frame's centre pixel
    // (80, 60) lies just outside.
    gunCam->viewport = {0, 0, 0.5f, 0.5f};
    world.tick(1.0f / 60);
    EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0})) << "main view outside the gun camera's rect";
    EXPECT_EQ(pixel(40, 90), (std::array<int, 3>{0, 255, 0})) << "centre of the lower-left quarter";
    gunCam->depth = -1;  // now drawn first, and the main camera clears over it
    world.tick(1.0f / 60);
    EXPECT_NE(pixel(40, 90)[1], 255);
}

TEST_F(Frame, ADrawRectangleLimitsThePixelsACameraTouchesNotWhereThingsLand) {
    // A scope's lens: the camera draws only the middle of its view, the rest keeps the
    // last frame, and what it draws lands where the whole view would have put it.
    MeshRenderer* wall = box({0, 0, 25}, {1, 0, 0, 1}, false, 0, 40);
    box({0.6f, 0, 0}, {1, 1, 1, 1}, false, 0, 0.3f);
    world.tick(1.0f / 60);
    // The first white pixel right of the centre marks the small box's left edge. It stays at -1 if
    // none is found, which the assertion below catches.
    int marker = -1;
    for (int x = 81; x < 160 && marker < 0; ++x)
        if (pixel(x, 60) == std::array<int, 3>{255, 255, 255}) marker = x;
    ASSERT_GT(marker, 80) << "the small box shows right of the centre";
    EXPECT_EQ(pixel(5, 60), (std::array<int, 3>{255, 0, 0}));

    // The new wall colour tells pixels drawn in this frame from pixels kept from the last one.
    wall->setMaterial(Material::make({0, 1, 0, 1}, false));
    // A quarter from the left and half the width: columns 40 to 119 are redrawn. Column 70 is
    // inside, columns 5 and 154 are outside.
    cam->drawRect = {0.25f, 0, 0.5f, 1};
    world.tick(1.0f / 60);
    EXPECT_EQ(pixel(70, 60), (std::array<int, 3>{0, 255, 0})) << "inside the rectangle: this frame";
    EXPECT_EQ(pixel(5, 60), (std::array<int, 3>{255, 0, 0})) << "outside: the last frame's pixels";
    EXPECT_EQ(pixel(154, 60), (std::array<int, 3>{255, 0, 0}));
    // If the view were squeezed into the rectangle, the small box would land in another column.
    EXPECT_EQ(pixel(marker, 60), (std::array<int, 3>{255, 255, 255})) << "the projection is the whole view's";

    cam->drawRect = {0, 0, 1, 1};
    world.tick(1.0f / 60);
    EXPECT_EQ(pixel(5, 60), (std::array<int, 3>{0, 255, 0})) << "the whole view again";
}
