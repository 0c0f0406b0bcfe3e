/*
 * Renders real frames and samples single pixels to check that the movie and the exit page reach
 * the screen. The fixture sets a 640x360 windowed configuration, builds a World with the modules
 * and reads the picture back after ticking. Without a GL context the tests are skipped.
 */
#include <gtest/gtest.h>

#include "platform/Modules.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/HostBridge.h"
#include "platform/render/Render.h"

using namespace rl;

namespace {

struct Pixel {
    int r, g, b;
};

struct Drawn : ::testing::Test {
    void SetUp() override {
        EngineConfig cfg;
        cfg.headless = false;
        cfg.width = 640;
        cfg.height = 360;
        // The global configuration is set before the World and modules are created, so both start
        // with the windowed settings.
        setEngineConfig(cfg);
        world = std::make_unique<World>();
        modules::registerClasses();
        modules::install(*world, cfg);
        if (!render::system() || render::system()->headless()) GTEST_SKIP() << "no GL context on this machine";
    }
    // GoogleTest runs this after a skip in SetUp too, so each step must also work when nothing was
    // played or shown.
    void TearDown() override {
        device::stopMovie();
        HostBridge::reset();
        world.reset();
        setEngineConfig(EngineConfig{});
    }
    // Takes fractions of the picture size, with (0,0) at the top left, and returns black when
    // nothing could be read.
    Pixel at(float fx, float fy) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(render::readPixels(px, w, h));
        if (px.empty()) return {0, 0, 0};
        int x = int(fx * (w - 1)), y = int(fy * (h - 1));
        // Four bytes per pixel, rows in sequence: in a 640 wide picture (63,183) starts at
        // (183*640+63)*4.
        const std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    std::unique_ptr<World> world;
};

TEST_F(Drawn, MovieCoversTheScreenUntilItEnds) {
    ASSERT_TRUE(device::playFullScreenMovie(std::string(RL_TEST_CONTENT_DIR) + "/SplashVideo.mp4"));
    // 40 ticks are about 1.3 s, while the movie is still running.
    for (int i = 0; i < 40; ++i) world->tick(1.0f / 30);
    Pixel title = at(0.5f, 0.5f), sky = at(0.05f, 0.05f), ground = at(0.05f, 0.95f);
    EXPECT_GT(title.r + title.g + title.b, 400);     // the light title over the middle
    EXPECT_GT(sky.b, sky.r);                         // night blue at the top
    EXPECT_LT(ground.r + ground.g + ground.b, 120);  // the dark ridge below
    // At most 80 more ticks bring the total to 4 s, so a movie that does not end fails the check
    // below.
    for (int i = 0; i < 80 && device::isMoviePlaying(); ++i) world->tick(1.0f / 30);
    EXPECT_FALSE(device::isMoviePlaying());
}

TEST_F(Drawn, ExitPageShowsItsButtons) {
    HostBridge::callStatic(HostBridge::kBridgeClass, "showExitView", {Arg("https://maker.test/exit"), Arg("x")});
    world->tick(1.0f / 30);
    // At 640x360 EXIT spans x 20-290 and STAY 310-580, both at y 155-211 (away from their labels here).
    Pixel leave = at(0.1f, 0.51f), stay = at(0.88f, 0.51f), more = at(0.1f, 0.71f);
    // The samples fall inside the buttons: 0.1 gives x 63 and 0.88 gives x 562, both at y 183.
    // Comparing channels with a margin avoids depending on exact shades.
    EXPECT_GT(leave.r, leave.g + 60) << "EXIT is red";
    EXPECT_GT(stay.g, stay.r + 40) << "STAY is green";
    EXPECT_GT(more.b, more.r + 40) << "MORE GAMES is blue";
    HostBridge::exitViewStay();
    EXPECT_FALSE(HostBridge::exitViewShowing());
}

}  // namespace
