// The window path: real SDL events (pushed into SDL's queue) are read by the window
// system and become touches and keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/window/Window.h"

using namespace rl;

namespace {
// Pushes hand-made SDL events into SDL's queue and checks what the engine's input state shows
// after a frame. Each test gets its own world with a 400 by 300 window on the offscreen driver,
// and input is installed only after the window is open and its start-up events are dropped. A
// pushed event waits until the next world.tick(), so the tests push, tick and then read Input.
// Touch, key and pad states build on earlier frames, so the steps inside a test depend on their
// order.
struct SdlEvents : ::testing::Test {
    World world;
    SDL_Window* window = nullptr;
    void SetUp() override {
        // SDL picks its video driver when video starts, so the hint has to be set before the
        // window is opened.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        EngineConfig cfg;
        cfg.headless = false;
        cfg.width = 400;
        cfg.height = 300;
        WindowSystem* win = window::install(world, cfg);
        ASSERT_TRUE(win->open()) << "no window: " << SDL_GetError();
        window = win->surface()->window;
        // Pumping first moves the events caused by opening the window into the queue, where the
        // flush can drop them. Otherwise a test's first tick would read them along with its own.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input::install(world, cfg);
    }
    void mouse(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Only the scancode is filled in, and keysym.sym stays zero, so the key checks pass only while
    // keys are mapped by physical position.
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
    // The window is 300 high, so 20 from the top is 300 - 20 = 280 from the bottom.
    EXPECT_EQ(Input::touch(0).position, (Vec2{10, 280})) << "y is flipped to count from the bottom";
    EXPECT_EQ(Input::touch(1).fingerId, 1) << "the right button is a second finger";
    EXPECT_TRUE(Input::getKeyDown(Key::W));

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 12345;
    f.tfinger.windowID = SDL_GetWindowID(window);
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    SDL_PushEvent(&f);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40);
    world.tick(0.02f);
    // The lifted left button still counts in the frame it ends, beside the held right button and
    // the new finger. Its position is that of the release, 300 - 40 = 260, not of the press.
    ASSERT_EQ(Input::touchCount(), 3);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touch(0).position, (Vec2{30, 260}));
    EXPECT_GE(Input::touch(2).fingerId, 2) << "real fingers get ids above the mouse's";
    // Across, 0.5 * 400 = 200. Down, 0.25 * 300 = 75 from the top, so 225 from the bottom.
    EXPECT_EQ(Input::touch(2).position, (Vec2{200, 225})) << "0..1 from the top-left becomes pixels from the bottom";

    // No key-up for W and no button-up for the right button is pushed, so the releases below can
    // come only from the focus loss.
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
    world.tick(0.02f);
    EXPECT_FALSE(Input::padConnected());
    ASSERT_TRUE(input::attachVirtualPad());
    world.tick(0.02f);
    ASSERT_TRUE(Input::padConnected()) << "hot-plugged";

    input::setVirtualPadAxis(PadAxis::LeftY, 1);  // pushed away: forward
    input::setVirtualPadAxis(PadAxis::RightX, -0.5f);
    input::setVirtualPadAxis(PadAxis::RightTrigger, 1);
    input::setVirtualPadButton(PadButton::South, true);
    world.tick(0.02f);
    // Pad axes pass through SDL as 16-bit integers, so a value such as -0.5 comes back slightly
    // rounded and needs the tolerance.
    EXPECT_NEAR(Input::getPadAxis(PadAxis::LeftY), 1, 1e-3f) << "+y is away from the player";
    EXPECT_NEAR(Input::getPadAxis(PadAxis::RightX), -0.5f, 1e-3f);
    EXPECT_NEAR(Input::getPadAxis(PadAxis::RightTrigger), 1, 1e-3f);
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::South));
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 1) << "the left stick walks";

    // South is still held and the stick still pushed when the pad goes, so the button-up and the
    // zeroed axis must come from the removal itself.
    input::detachVirtualPad();
    world.tick(0.02f);
    EXPECT_FALSE(Input::padConnected());
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::South)) << "a pad pulled out lets go of its buttons";
    EXPECT_EQ(Input::getPadAxis(PadAxis::LeftY), 0);
    world.tick(0.02f);
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0);
}

// The window system owns the window: it follows a resize from the frame it happens in
// and still hands the frame's events on, F11 included, to input.
TEST_F(SdlEvents, TheWindowFollowsItsResizesAndHandsEveryEventOn) {
    WindowSystem* win = window::system();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->surface()->drawableWidth, 400);
    SDL_SetWindowSize(window, 640, 480);
    world.tick(0.02f);
    EXPECT_EQ(win->surface()->drawableWidth, 640);
    EXPECT_EQ(win->surface()->drawableHeight, 480);
    key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    world.tick(0.02f);
    EXPECT_TRUE(Input::getKeyDown(Key::F11)) << "the key the window acted on reaches input too";
}
