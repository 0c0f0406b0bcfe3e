// The house adverts as the player sees them: drawn by the UI over the game in a
// real GL frame (SDL's offscreen driver), closed by tapping their close button.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/Modules.h"
#include "platform/ads/Ads.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

using namespace rl;

namespace {
constexpr int kW = 320, kH = 180;  // canvas units are a quarter pixel at this size

// Runs the full set of engine modules with a real renderer. The camera clears to black and nothing
// else is placed in the scene, so a pixel of another colour comes from an advert.
struct HouseAdvert : ::testing::Test {
    void SetUp() override {
        setLogQuiet(true);
        modules::registerClasses();
        EngineConfig cfg;
        cfg.headless = false;
        cfg.vsync = false;
        cfg.width = kW;
        cfg.height = kH;
        modules::install(world, cfg);
        sys = world.system<ads::AdsSystem>();
        RenderSystem* rs = world.system<RenderSystem>();
        // A fatal failure in SetUp keeps the test body from running, so no pixels are read without
        // a context.
        ASSERT_FALSE(rs->headless()) << "no GL context: run with SDL_VIDEODRIVER=offscreen";
        auto* cam = world.createObject("cam")->addComponent<Camera>();
        cam->clearFlags = ClearFlags::SolidColor;
        cam->backgroundColor = {0, 0, 0, 1};
        for (int i = 0; i < 40; ++i) world.tick(1.0f / 60);  // every format fills
    }
    // Reads back the whole frame, four bytes a pixel in rows of w. At width 320 the point (4, 176)
    // starts at byte (176 x 320 + 4) x 4 = 225,296; the fourth byte is ignored.
    std::array<int, 3> pixel(int x, int yFromTop) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(render::readPixels(px, w, h));
        if (px.empty() || x >= w || yFromTop >= h) return {-1, -1, -1};
        const std::uint8_t* p = &px[(std::size_t(yFromTop) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Compares channel by channel, so each of the three may be off by tol. The checks for black
    // pass 2 instead, to notice even a faint remainder of an advert.
    static bool near(std::array<int, 3> a, std::array<int, 3> b, int tol = 12) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tol) return false;
        return true;
    }
    World world;
    ads::AdsSystem* sys = nullptr;
};
}  // namespace

TEST_F(HouseAdvert, RewardedVideoCoversTheScreenAndItsCloseButtonForfeitsTheReward) {
    ASSERT_NE(sys, nullptr);
    int rewards = 0, closes = 0;
    ASSERT_TRUE(sys->show(
        ads::Format::Rewarded, [&] { ++rewards; }, [&] { ++closes; }));
    // About 1.7 s of advert, so the close below comes while the video is still running.
    for (int i = 0; i < 100; ++i) world.tick(1.0f / 60);
    // The page's blue of 30 lies further from 0 than the tolerance of 12, so the bare black game
    // cannot pass for the page.
    const std::array<int, 3> page{15, 20, 30}, stripe{191, 107, 31};
    EXPECT_TRUE(near(pixel(4, kH - 4), page)) << "the page fills the screen";
    EXPECT_TRUE(near(pixel(4, kH / 2), stripe)) << "the advert's stripe across the middle";
    const auto close = pixel(kW - 15 - 6, 15);  // the close button's left part, off its cross
    EXPECT_GT(close[0], 200) << "the close button shows at the top right";

    // A tap on the close button (screen points from the bottom-left).
    const Vec2 tap{float(kW - 15 - 6), float(kH - 15)};
    // Press and release go in separate ticks so the UI sees both as one tap. The ticks after it
    // give the page time to close and the frame to be drawn without it.
    Input::injectTouchDown(0, tap);
    world.tick(1.0f / 60);
    Input::injectTouchUp(0, tap);
    for (int i = 0; i < 3; ++i) world.tick(1.0f / 60);
    EXPECT_FALSE(sys->showing());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rewards, 0) << "closed before its end: no reward";
    EXPECT_TRUE(near(pixel(4, kH - 4), {0, 0, 0}, 2)) << "the game shows again";
}

TEST_F(HouseAdvert, BannerSitsAtTheBottomAndLeavesTheRestOfTheScreen) {
    sys->setBanner(true);
    world.tick(1.0f / 60);
    world.tick(1.0f / 60);
    // Samples x = 160 - 77 = 83, left of the centre and 4 rows above the bottom edge. The same
    // point must be black again once the banner is off.
    EXPECT_TRUE(near(pixel(kW / 2 - 77, kH - 4), {31, 77, 46})) << "banner at the bottom centre";
    EXPECT_TRUE(near(pixel(kW / 2, kH / 2), {0, 0, 0}, 2));
    sys->setBanner(false);
    world.tick(1.0f / 60);
    EXPECT_TRUE(near(pixel(kW / 2 - 77, kH - 4), {0, 0, 0}, 2));
}
