#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

using namespace rl;

namespace {
struct InputTest : ::testing::Test {
    World world;
    InputSystem* in = nullptr;
    void SetUp() override {
        EngineConfig cfg;
        cfg.headless = true;
        in = input::install(world, cfg);
    }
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

    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::touch(0).deltaPosition, (Vec2{0, 0}));

    Input::injectTouchMove(0, {110, 40});
    Input::injectTouchMove(0, {130, 45});
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touch(0).deltaPosition, (Vec2{30, -5})) << "moves within one frame add up";
    EXPECT_EQ(Input::touch(0).position, (Vec2{130, 45}));

    Input::injectTouchUp(0, {130, 45});
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touch(0).fingerId, 0);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::touch(0).fingerId, -1) << "out of range reads as an empty touch";
}

TEST_F(InputTest, TapWithinOneFrameIsSeenDownThenUpAndFingersAreIndependent) {
    Input::injectTouchDown(0, {10, 10});
    Input::injectTouchUp(0, {10, 10});
    Input::injectTouchDown(5, {300, 200});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::touch(1).fingerId, 5);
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

    Input::injectKeyDown(Key::Escape);
    Input::injectKeyUp(Key::Escape);
    frame();
    EXPECT_TRUE(Input::backPressed()) << "a key pressed and released before a frame still counts as pressed";
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));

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
    EXPECT_EQ(keyFromName(keyName(Key::RightShift)), Key::RightShift);
}

TEST_F(InputTest, AxisMovesAtThreeUnitsPerSecondAndSnapsOnReversal) {
    Input::injectKeyDown(Key::D);
    frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-5f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1) << "stops at the raw value";

    Input::injectKeyUp(Key::D);
    Input::injectKeyDown(Key::LeftArrow);
    frame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5f) << "reversal snaps through zero";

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
    Input::injectTouchUp(0, {1, 1});
    Input::injectKeyDown(Key::LeftControl);
    frame();
    EXPECT_TRUE(Input::getButton("Fire1")) << "left ctrl takes over without a gap";
    EXPECT_FALSE(Input::getButtonUp("Fire1"));
    EXPECT_FALSE(Input::getButton("Nothing"));
    EXPECT_EQ(Input::acceleration(), (Vec3{0, 0, 0}));
}

TEST(InputStatics, ReadIdleWithoutASystem) {
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getKey(Key::A));
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0);
    Input::injectKeyDown(Key::A);  // logs and is ignored
}

TEST_F(InputTest, FingerIdsAndPositionsOutsideTheirRangeAreRefusedWhereTheyEnter) {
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
    frame();
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_EQ(log.count(LogLevel::Error, "refused"), int(std::size(bad)) * 3);
    Input::injectTouchDown(InputSystem::kMaxFingerId, {5, 5});
    frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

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
    Input::injectKeyDown(Key::F);
    first.tick(0.1f);
    EXPECT_TRUE(Input::getKey(Key::F)) << "the first world still reads its keys";
}
