#include <gtest/gtest.h>

#include <cstdlib>

#include "app/demo/DemoWorld.h"
#include "platform/render/Render.h"

using namespace rl;

// Builds the demo battlefield in a real (offscreen) GL window and checks the
// picture has a sky above and ground below. RL_DEMO_PNG names where the frame goes.
TEST(DemoWorld, DrawsSkyAboveAndGroundBelow) {
    render::registerClasses();
    demo::registerClasses();
    World world;
    EngineConfig cfg;
    cfg.headless = false;
    cfg.vsync = false;
    RenderSystem* rs = render::install(world, cfg);
    ASSERT_FALSE(rs->headless()) << "no GL context: run with SDL_VIDEODRIVER=offscreen";
    world.createObject("Demo")->addComponent<DemoWorld>();
    for (int i = 0; i < 60; ++i) world.tick(1.0f / 60);
    const char* env = std::getenv("RL_DEMO_PNG");
    std::string path = env ? env : ::testing::TempDir() + "demo.png";
    EXPECT_TRUE(render::screenshot(path));

    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(render::readPixels(px, w, h));
    auto at = [&](int x, int y) { return &px[(std::size_t(y) * w + x) * 4]; };
    const std::uint8_t* sky = at(w / 2, 4);
    EXPECT_GT(sky[2], sky[0]) << "the top of the picture is blue sky";
    const std::uint8_t* ground = at(w / 2, h - 4);
    EXPECT_GT(ground[1], ground[2]) << "the bottom of the picture is grass or earth";
    RenderStats s = render::stats();
    EXPECT_GT(s.drawCalls, 3);
    EXPECT_GT(s.triangles, 10000);
    EXPECT_GT(s.particles, 0) << "smoke and fire are playing";
}
