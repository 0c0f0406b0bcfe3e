// The window path: real SDL events (pushed into SDL's queue) become touches and keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"

using namespace rl;

namespace {
// Opens a hidden 400 by 300 window on SDL's offscreen driver, so no display is needed. Tests push
// events into SDL's queue and tick the world, which reads them; the window's height matters to the
// expected positions.
struct SdlEvents : ::testing::Test {
    World world;
    SDL_Window* window = nullptr;
    void SetUp() override {
        // SDL picks its video driver during initialization, so the hint has to come first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("input test", 0, 0, 400, 300, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // Making a window puts events of its own in the queue. They are gathered and thrown away
        // so a test meets only what it pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EngineConfig cfg;
        cfg.headless = false;
        input::install(world, cfg);
    }
    // googletest calls this even when SetUp failed, so the window may be null.
    void TearDown() override {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Carries the window's id, as a real click would. SDL_PushEvent copies the event, so a local
    // one will do.
    void mouse(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Only the scancode is filled in, so keys must be recognized by their place on the keyboard
    // and not by the layout's symbol.
    void key(Uint32 type, SDL_Scancode s) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = s;
        SDL_PushEvent(&e);
    }
};
}  // namespace

TEST_F(SdlEvents, MouseButtonsBecomeTouchesCountedFromTheBottomAndKeysArrive) {
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20);
    key(SDL_KEYDOWN, SDL_SCANCODE_W);
    world.tick(0.02f);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::touch(0).fingerId, 0);
    EXPECT_EQ(Input::touch(0).position, (Vec2{10, 280})) << "y is flipped to count from the bottom";
    EXPECT_EQ(Input::touch(1).fingerId, 1) << "the right button is a second finger";
    EXPECT_TRUE(Input::getKeyDown(Key::W));

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    // SDL's finger ids can be any number; the system hands out small ones of its own, with 0 and 1
    // kept for the mouse buttons.
    f.tfinger.fingerId = 12345;
    f.tfinger.windowID = SDL_GetWindowID(window);
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    SDL_PushEvent(&f);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40);
    world.tick(0.02f);
    // Three, because the released left button is still listed for its Ended frame.
    ASSERT_EQ(Input::touchCount(), 3);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touch(0).position, (Vec2{30, 260}));
    EXPECT_GE(Input::touch(2).fingerId, 2) << "real fingers get ids above the mouse's";
    // x is 0.5 * 400 = 200 and y is (1 - 0.25) * 300 = 225.
    EXPECT_EQ(Input::touch(2).position, (Vec2{200, 225})) << "0..1 from the top-left becomes pixels from the bottom";

    // No key-up or button-up is pushed for W or the right button: losing the focus alone has to
    // release them.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&lost);
    world.tick(0.02f);
    EXPECT_TRUE(Input::getKeyUp(Key::W)) << "keys held when the window loses focus are released";
    EXPECT_FALSE(Input::getMouseButton(1));

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    world.tick(0.02f);
    EXPECT_TRUE(Input::quitRequested());
}

// A pad SDL makes for us arrives through the game-controller layer like a real one:
// plugged in while running, its sticks and buttons, and pulled out with a button held.
TEST_F(SdlEvents, PadsArePluggedInUsedAndPulledOutWhileRunning) {
    // Shows that no pad is there beforehand, so the later connection can only come from the
    // attach.
    world.tick(0.02f);
    EXPECT_FALSE(Input::padConnected());
    ASSERT_TRUE(input::attachVirtualPad());
    world.tick(0.02f);
    ASSERT_TRUE(Input::padConnected()) << "hot-plugged";

    input::setVirtualPadAxis(PadAxis::LeftY, 1);  // pushed away: forward
    // SDL holds stick positions as 16-bit whole numbers, so -0.5 can't be met exactly; hence the
    // small tolerance.
    input::setVirtualPadAxis(PadAxis::RightX, -0.5f);
    input::setVirtualPadAxis(PadAxis::RightTrigger, 1);
    input::setVirtualPadButton(PadButton::South, true);
    world.tick(0.02f);
    EXPECT_NEAR(Input::getPadAxis(PadAxis::LeftY), 1, 1e-3f) << "+y is away from the player";
    EXPECT_NEAR(Input::getPadAxis(PadAxis::RightX), -0.5f, 1e-3f);
    EXPECT_NEAR(Input::getPadAxis(PadAxis::RightTrigger), 1, 1e-3f);
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::South));
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 1) << "the left stick walks";

    // Pulled out with the stick pushed and South down, and no release sent for either.
    input::detachVirtualPad();
    world.tick(0.02f);
    EXPECT_FALSE(Input::padConnected());
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::South)) << "a pad pulled out lets go of its buttons";
    EXPECT_EQ(Input::getPadAxis(PadAxis::LeftY), 0);
    world.tick(0.02f);
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0);
}
