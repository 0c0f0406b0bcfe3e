/*
 * Feeds made-up touches, keys and pad events into the input system and checks what can be read
 * back frame by frame. Injected events wait for the next world tick, which turns them into phases
 * and down or up flags that last one frame, so a test injects, runs a frame and then reads. A
 * press and release that arrive together are spread over two frames so that neither is lost. The
 * static Input calls go to the system of the current world, which is the newest one still alive.
 * The last test records such events and replays them in a second world.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

using namespace rl;

namespace {
// googletest builds a new fixture for each test, so each starts with its own world and no keys or
// touches left over. The system pointer is only borrowed from install() and never freed here.
struct InputTest : ::testing::Test {
    World world;
    InputSystem* in = nullptr;
    void SetUp() override {
        EngineConfig cfg;
        cfg.headless = true;
        in = input::install(world, cfg);
    }
    // The length of a frame matters to the axis tests, which move with time; the others just need
    // a frame to pass.
    void frame(float dt = 0.1f) { world.tick(dt); }
};
}  // namespace

TEST_F(InputTest, TouchKeepsItsIdThroughBeganMovedStationaryEnded) {
    Input::injectTouchDown(0, {100, 50});
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::touch(0).fingerId, 0);
    EXPECT_TRUE(Input::getMouseButtonDown(0)) << "touch 0 is the left mouse button";

    // Began lasts exactly one frame; with no new event the touch turns Stationary and its delta is
    // zero.
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::touch(0).deltaPosition, (Vec2{0, 0}));

    // The delta is measured from the last frame's position: x goes 100, 110, 130 and y goes 50,
    // 40, 45, which gives (30, -5).
    Input::injectTouchMove(0, {110, 40});
    Input::injectTouchMove(0, {130, 45});
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touch(0).deltaPosition, (Vec2{30, -5})) << "moves within one frame add up";
    EXPECT_EQ(Input::touch(0).position, (Vec2{130, 45}));

    // A lifted finger stays in the list for one frame as Ended, so its last position can still be
    // read, and is gone the frame after.
    Input::injectTouchUp(0, {130, 45});
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touch(0).fingerId, 0);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::touch(0).fingerId, -1) << "out of range reads as an empty touch";
}

// The index passed to touch() is only a place in the list: finger 5 sits at index 1 until finger 0
// leaves and then moves to index 0. Code that follows a finger has to go by fingerId.
TEST_F(InputTest, TapWithinOneFrameIsSeenDownThenUpAndFingersAreIndependent) {
    Input::injectTouchDown(0, {10, 10});
    Input::injectTouchUp(0, {10, 10});
    Input::injectTouchDown(5, {300, 200});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::touch(1).fingerId, 5);
    // The release of finger 0 was held back from the first frame and shows up only now.
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touch(1).phase, TouchPhase::Stationary);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touch(0).fingerId, 5);
}

TEST_F(InputTest, KeysDownHeldUpAndNames) {
    Input::injectKeyDown(Key::Z);
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::Z));
    EXPECT_TRUE(Input::getKey(Key::Z));
    frame();
    EXPECT_FALSE(Input::getKeyDown(Key::Z));
    EXPECT_TRUE(Input::getKey(Key::Z));
    Input::injectKeyUp(Key::Z);
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Z));
    EXPECT_FALSE(Input::getKey(Key::Z));

    // Both events arrive before the frame; the press is reported in this frame and the release in
    // the next.
    Input::injectKeyDown(Key::Escape);
    Input::injectKeyUp(Key::Escape);
    frame();
    EXPECT_TRUE(Input::backPressed()) << "a key pressed and released before a frame still counts as pressed";
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));

    // Names match in either case, as "F11" and "f1" show, and some keys answer to short names such
    // as "ctrl". A name that is not known gives Key::None.
    struct Case {
        const char* name;
        Key key;
    };
    for (Case c : {Case{"space", Key::Space},
                   {"A", Key::A},
                   {"7", Key::Alpha7},
                   {"F11", Key::F11},
                   {"f1", Key::F1},
                   {"enter", Key::Return},
                   {"up", Key::UpArrow},
                   {"ctrl", Key::LeftControl},
                   {"f13", Key::None},
                   {"", Key::None},
                   {"banana", Key::None}})
        EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
    // A key's printed name must read back as the same key.
    EXPECT_EQ(keyFromName(keyName(Key::RightShift)), Key::RightShift);
}

// The raw value jumps straight to -1, 0 or 1, while the smoothed one moves towards it by 3 * dt:
// 0.1 s gives 0.3.
TEST_F(InputTest, AxisMovesAtThreeUnitsPerSecondAndSnapsOnReversal) {
    Input::injectKeyDown(Key::D);
    frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-5f);
    // Another 0.5 s would add 1.5 and reach 1.8, so the value has to be held at the raw 1.
    frame(0.5f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1) << "stops at the raw value";

    // Two different keys drive the same axis. Reversing starts again from zero and gives -0.3;
    // without the snap the value would still be 1 - 0.3 = 0.7.
    Input::injectKeyUp(Key::D);
    Input::injectKeyDown(Key::LeftArrow);
    frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5f) << "reversal snaps through zero";

    // With no key held the value heads for zero: -0.3 + 3 * 0.05 = -0.15.
    Input::injectKeyUp(Key::LeftArrow);
    frame(0.05f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.15f, 1e-5f) << "returns to rest at the same rate";
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0);
    EXPECT_FLOAT_EQ(Input::getAxis("NoSuchAxis"), 0);
}

TEST_F(InputTest, VirtualButtonsFollowKeysAndTheMouse) {
    Input::injectKeyDown(Key::Space);
    frame();
    EXPECT_TRUE(Input::getButtonDown("Jump"));
    EXPECT_TRUE(Input::getButton("Jump"));
    frame();
    EXPECT_FALSE(Input::getButtonDown("Jump"));
    EXPECT_TRUE(Input::getButton("Jump"));
    Input::injectKeyUp(Key::Space);
    frame();
    EXPECT_TRUE(Input::getButtonUp("Jump"));

    Input::injectTouchDown(0, {1, 1});
    frame();
    EXPECT_TRUE(Input::getButtonDown("Fire1")) << "the left mouse button (touch 0) fires";
    // One source of Fire1 lets go in the same frame as another takes hold. The button counts as
    // held while either is down, so no release may be reported.
    Input::injectTouchUp(0, {1, 1});
    Input::injectKeyDown(Key::LeftControl);
    frame();
    EXPECT_TRUE(Input::getButton("Fire1")) << "left ctrl takes over without a gap";
    EXPECT_FALSE(Input::getButtonUp("Fire1"));
    EXPECT_FALSE(Input::getButton("Nothing"));
    EXPECT_EQ(Input::acceleration(), (Vec3{0, 0, 0}));
}

// Uses no fixture, so no world is made here and the static calls must cope with having no system
// behind them.
TEST(InputStatics, ReadIdleWithoutASystem) {
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getKey(Key::A));
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0);
    Input::injectKeyDown(Key::A);  // logs and is ignored
}

TEST_F(InputTest, FingerIdsAndPositionsOutsideTheirRangeAreRefusedWhereTheyEnter) {
    // Each row breaks one rule only: an id outside 0 to kMaxFingerId with a good position, or a
    // good id with a coordinate that is infinite or not a number.
    const struct {
        int id;
        Vec2 pos;
    } bad[] = {{-4096, {100, 100}},
               {-1, {100, 100}},
               {InputSystem::kMaxFingerId + 1, {100, 100}},
               {2147483647, {1, 1}},
               {0, {std::numeric_limits<float>::infinity(), 0}},
               {1, {0, std::numeric_limits<float>::quiet_NaN()}}};
    LogCapture log;
    for (auto& b : bad) {
        Input::injectTouchDown(b.id, b.pos);
        Input::injectTouchMove(b.id, b.pos);
        Input::injectTouchUp(b.id, b.pos);
    }
    // Two frames, because a touch let in by mistake would be Began in the first and Ended in the
    // second.
    frame();
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getMouseButton(0));
    // Down, move and up are each refused with an error of their own: six rows times three makes
    // 18.
    EXPECT_EQ(log.count(LogLevel::Error, "refused"), int(std::size(bad)) * 3);
    // The highest id itself is still accepted.
    Input::injectTouchDown(InputSystem::kMaxFingerId, {5, 5});
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

// The inner block ends the second world's life, and the first world's system must become current
// again on its own.
TEST(InputWorlds, ASecondWorldNeitherSharesNorTakesAwayTheFirstWorldsInput) {
    EngineConfig cfg;
    World first;
    InputSystem* mine = input::install(first, cfg);
    {
        World second;
        InputSystem* theirs = input::install(second, cfg);
        EXPECT_NE(theirs, mine);
        EXPECT_EQ(Input::system(), theirs) << "the newest world is current";
    }
    EXPECT_EQ(Input::system(), mine);
    // Goes to whichever system is current, so it reaches the first world only if the handover
    // worked.
    Input::injectKeyDown(Key::F);
    first.tick(0.1f);
    EXPECT_TRUE(Input::getKey(Key::F)) << "the first world still reads its keys";
}

// The dead zone is cut off, the rest is stretched back to 0..1 and the exponent is applied to
// that. For 0.6 with a dead zone of 0.2 this is (0.6 - 0.2) / 0.8 = 0.5, and an exponent of 2
// makes it 0.25. The corner (0.8, 0.8) has length 1.13 and is cut to 1, or 0.70711 on each axis.
// Not-a-number reads as a stick at rest.
TEST(PadStick, DeadZoneAndCurveKeepTheDirection) {
    struct Case {
        Vec2 raw;
        float deadZone, exponent;
        Vec2 shaped;
    } cases[] = {
        {{0.1f, 0.1f}, 0.2f, 1, {0, 0}},             // inside the dead zone
        {{0.6f, 0}, 0.2f, 1, {0.5f, 0}},             // the rest of the throw rescaled
        {{0.6f, 0}, 0.2f, 2, {0.25f, 0}},            // fine near the centre
        {{0, -1}, 0.2f, 2, {0, -1}},                 // full throw stays full
        {{0.8f, 0.8f}, 0, 1, {0.70711f, 0.70711f}},  // a corner never goes past 1
        {{std::numeric_limits<float>::quiet_NaN(), 0}, 0.1f, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        // Names the row in any failure message, since all rows share the same two checks.
        SCOPED_TRACE(testing::Message() << c.raw.x << ", " << c.raw.y << " dead " << c.deadZone << " exp "
                                        << c.exponent);
        const Vec2 s = shapeStick(c.raw, c.deadZone, c.exponent);
        EXPECT_NEAR(s.x, c.shaped.x, 1e-4f);
        EXPECT_NEAR(s.y, c.shaped.y, 1e-4f);
    }
}

TEST_F(InputTest, PadButtonsAxesAndTheWalkingAxes) {
    EXPECT_FALSE(Input::padConnected());
    in->injectPadConnected(true);
    in->injectPadButton(PadButton::South, true);
    in->injectPadButton(PadButton::South, false);  // pressed and let go between two frames
    in->injectPadAxis(PadAxis::LeftX, -0.1f);      // resting a little off centre
    in->injectPadAxis(PadAxis::LeftY, 2);          // beyond the throw
    in->injectPadAxis(PadAxis::LeftTrigger, -1);   // triggers do not go below 0
    frame();
    EXPECT_TRUE(Input::padConnected());
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::South)) << "a quick press is seen for a frame";
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0) << "the stick's rest is no walk";
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 1);
    EXPECT_EQ(Input::getPadAxis(PadAxis::LeftY), 1);
    EXPECT_EQ(Input::getPadAxis(PadAxis::LeftTrigger), 0);
    // The release of South was kept for this frame, as with keys and touches.
    frame();
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::South));
    EXPECT_FALSE(Input::getPadButton(PadButton::South));

    LogCapture log;
    // Refused and logged at the moment of the call, so the error can be counted without running a
    // frame.
    in->injectPadAxis(PadAxis::RightX, std::numeric_limits<float>::infinity());
    EXPECT_EQ(log.count(LogLevel::Error, "pad axis"), 1);

    // North is held for a full frame before the pad goes, so that there is something to let go of;
    // LeftY is still at 1 from earlier.
    in->injectPadButton(PadButton::North, true);
    frame();
    in->injectPadConnected(false);
    frame();
    EXPECT_FALSE(Input::padConnected());
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::North)) << "a pad that goes lets go of its buttons";
    EXPECT_EQ(Input::getPadAxis(PadAxis::LeftY), 0);
}

TEST_F(InputTest, RecordedEventsPlayBackInTheirFrames) {
    std::vector<std::pair<int, InputEvent>> tape;
    in->setRecorder([&](int f, const InputEvent& e) { tape.push_back({f, e}); });
    Input::injectTouchDown(3, {10, 10});
    frame();
    Input::injectTouchUp(3, {20, 10});
    Input::injectKeyDown(Key::W);
    // The tape therefore holds four events over three frames: touch down, then touch up with W
    // down, then W up.
    Input::injectKeyUp(Key::W);  // waits a frame: recorded once, when it comes in
    frame();
    frame();
    // The recorder writes into the local tape, so it is taken off before the tape is read.
    in->setRecorder(nullptr);
    ASSERT_EQ(tape.size(), 4u);
    const int first = tape[0].first;
    EXPECT_EQ(tape[1].first, first + 1);

    // A new system replays the tape; live input in the meantime is ignored.
    World w2;
    EngineConfig cfg;
    cfg.headless = true;
    InputSystem* again = input::install(w2, cfg);
    // The system asks for the events of each frame by number. Taking off the first recorded frame
    // and adding 1 moves the tape to the new world's first frame: recorded frames 7 and 8 play
    // back in frames 1 and 2.
    again->setPlayback([&](int f, std::vector<InputEvent>& out) {
        for (auto& [frame, e] : tape)
            if (frame - first + 1 == f) out.push_back(e);
    });
    again->injectKeyDown(Key::Q);
    w2.tick(0.1f);
    EXPECT_EQ(again->touches().size(), 1u);
    EXPECT_FALSE(again->key(Key::Q)) << "a replay takes no live input";
    w2.tick(0.1f);
    EXPECT_TRUE(again->keyDown(Key::W));
    EXPECT_EQ(again->touches().at(0).phase, TouchPhase::Ended);
    w2.tick(0.1f);
    EXPECT_TRUE(again->keyUp(Key::W));
}
