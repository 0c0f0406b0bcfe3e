/*
 * Feeds touches and pad input to the camera look and the on-screen stick, and checks the yaw,
 * pitch, field of view and stick vector that come out. A fixture builds a small HUD with the stick
 * and a camera; a test then injects input, steps the world so that it is read, and compares
 * rotationX (yaw) and rotationY (pitch) with values worked out by hand. A touch goes down, is
 * stepped, moves and is stepped again, since what it went down on decides who gets the drag. The
 * target field of view, the settings and the slider index are static, so tests set them first or
 * put them back.
 */
#include <cmath>

#include "PlayerFixture.h"
#include "mission/Checkslidervalue.h"
#include "mission/GameVar.h"
#include "mission/Gamesettings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "player/CameraController.h"
#include "player/CameraControllesAssaults.h"
#include "player/Camrotate.h"
#include "player/Virtualjoystick.h"
#include "player/ZoomScript.h"

using namespace playertest;

namespace {

// The stick's background covers x 100..300, y 50..250 on a 1280 x 720 screen,
// pivot at its bottom-right corner; its centre is (200, 150).
constexpr rl::Vec2 kStickCentre{200, 150};

struct Look : MissionWorld {
    rl::GameObject* camObj = nullptr;
    CameraControllesAssaults* look = nullptr;
    Virtualjoystick* stick = nullptr;
    rl::RectTransform* knob = nullptr;

    void SetUp() override {
        MissionWorld::SetUp();
        GameVar::GameControlles = 3;
        rl::GameObject* canvas = world.createObject("HUD");
        canvas->addComponent<rl::Canvas>();
        rl::GameObject* bg = world.createObject("Joystick", &canvas->transform());
        auto* rt = bg->addComponent<rl::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {1, 0};
        rt->sizeDelta = {200, 200};
        rt->setAnchoredPosition({300, 50});
        bg->addComponent<rl::Image>();
        stick = bg->addComponent<Virtualjoystick>();
        rl::GameObject* k = world.createObject("JoystickKnob", &bg->transform());
        knob = k->addComponent<rl::RectTransform>();
        knob->sizeDelta = {80, 80};
        stick->Joystickimage = k->addComponent<rl::Image>();
        // The knob lies over the middle of the background. With its raycastTarget off, a touch
        // there lands on the background, the object that carries the Virtualjoystick.
        stick->Joystickimage->raycastTarget = false;

        camObj = world.createObject("MainCamera");
        camObj->addComponent<rl::Camera>();
        look = camObj->addComponent<CameraControllesAssaults>();
        // These limits are not applied as they stand: at field of view 60 the clamp test expects
        // 33 and -28.5 from them.
        look->_minYAngle = -30;
        look->_maxYAngle = 30;
        step();
    }
    // Fills all 11 table entries (indexes 0 to 10) with one speed, so the result does not depend
    // on which index the sensitivity slider has picked.
    void set(float fov, int sensitivity) {
        CameraControllesAssaults::_targetFieldOfView = fov;
        look->Sensitivityvalues.assign(11, sensitivity);
    }
    /// A touch goes down at `from`, moves by `by` in the next frame, and stays down.
    void drag(int id, rl::Vec2 from, rl::Vec2 by) {
        // The touch gets a step of its own before it moves, so the controls see where it began and
        // the move counts as a drag from there.
        rl::Input::injectTouchDown(id, from);
        step();
        rl::Input::injectTouchMove(id, from + by);
        step();
    }
    // After these steps the tests expect the finger to be forgotten: Ignorevalue and Fingerid are
    // back at -1, and the next drag starts afresh.
    void lift(int id, rl::Vec2 at) {
        rl::Input::injectTouchUp(id, at);
        step(2);
    }
};

// The turn is the share of the screen width dragged, times field of view / 40, times the speed,
// over 1.15. The four cases come to 21.7, 43.5, 32.6 and 54.3 degrees; a finger resting on the
// stick doubles the first.
TEST_F(Look, TurnScalesWithZoomSensitivityAndFingers) {
    struct Case {
        float fov;
        int sensitivity;
        bool fingerOnStick;
        float expected;  // degrees of yaw for a quarter-screen drag
    } cases[] = {
        {40, 100, false, 0.25f * 1 * (1 / 1.15f) * 100},
        {40, 100, true, 0.25f * 1 * (2 / 1.15f) * 100},
        {60, 100, false, 0.25f * 1.5f * (1 / 1.15f) * 100},
        {20, 500, false, 0.25f * 0.5f * (1 / 1.15f) * 500},
    };
    const float quarter = 1280 / 4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fov " << c.fov << ", sensitivity " << c.sensitivity
                                        << (c.fingerOnStick ? ", a finger on the stick" : ""));
        set(c.fov, c.sensitivity);
        // The stick finger goes down first and is stepped, so it is already held when the look
        // drag begins.
        if (c.fingerOnStick) {
            rl::Input::injectTouchDown(5, kStickCentre);
            step();
        }
        const float before = look->rotationX;
        const float pitch = look->rotationY;
        drag(1, {800, 400}, {quarter, 0});
        EXPECT_NEAR(look->rotationX - before, c.expected, 0.01f);
        // Compared exactly: a level drag must leave the pitch untouched, not merely close.
        EXPECT_EQ(look->rotationY, pitch);
        lift(1, {800 + quarter, 400});
        if (c.fingerOnStick) lift(5, kStickCentre);
        EXPECT_EQ(look->Ignorevalue, -1);
    }
}

// Leaves out set(), which would flatten the table: here the component's own speeds are under test.
// An index off either end takes the nearest entry, so 11 gives 500 and -1 gives 40, and is
// reported once.
TEST_F(Look, SettingPicksTheLookSpeedFromTheTable) {
    struct Case {
        int index;
        int speed;
        bool refused;
    } cases[] = {{3, 100, false}, {0, 40, false}, {10, 500, false}, {11, 500, true}, {-1, 40, true}};
    const int saved = Checkslidervalue::Sensitivityvalue;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        Checkslidervalue::Sensitivityvalue = c.index;
        CameraControllesAssaults::_targetFieldOfView = 40;
        // A new capture for each case starts the count at zero. The drag runs several steps, so a
        // message logged on each of them would count more than 1.
        rl::LogCapture log;
        const float before = look->rotationX;
        drag(1, {800, 400}, {320, 0});
        EXPECT_NEAR(look->rotationX - before, 0.25f / 1.15f * float(c.speed), 0.01f);
        EXPECT_EQ(log.count(rl::LogLevel::Error, "sensitivity index"), c.refused ? 1 : 0)
            << "one line, not one per step";
        lift(1, {1120, 400});
    }
    Checkslidervalue::Sensitivityvalue = saved;
}

TEST_F(Look, InvertedLookPitchesTheOtherWayAndLeavesTheTurnAlone) {
    set(40, 100);
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "normal");
        Gamesettings::set(Gamesettings::Invertlook, inverted);
        // Starts both passes level, so rotationY after the drag is the pitch of that drag alone.
        look->rotationY = 0;
        const float yaw = look->rotationX;
        drag(1, {800, 300}, {40, 72});  // up a tenth of the screen, a little right
        // Vertical movement is divided by the screen width too, not the height: 72 / 1280 / 1.15 *
        // 100 is about 4.9 degrees, and the 40 pixels sideways give about 2.7.
        const float pitch = 72.0f / 1280 / 1.15f * 100;
        EXPECT_NEAR(look->rotationY, inverted ? -pitch : pitch, 0.01f);
        EXPECT_NEAR(look->rotationX - yaw, 40.0f / 1280 / 1.15f * 100, 0.01f);
        lift(1, {840, 372});
    }
    Gamesettings::set(Gamesettings::Invertlook, 0);
}

TEST_F(Look, PadStickTurnsWithItsCurveAndSlowsOverAnEnemyOnlyWhenAsked) {
    set(40, 100);
    // A wall of an enemy's hit layer filling the view ahead.
    rl::GameObject* enemy = world.createObject("Enemy");
    enemy->setLayer(10);
    enemy->transform().setPosition(camObj->transform().position() + camObj->transform().forward() * 10);
    enemy->transform().setRotation(camObj->transform().rotation());
    // At 10 units ahead, a box 40 wide reaches more than 60 degrees to either side, so the few
    // degrees turned by the earlier cases do not take the view off it.
    enemy->addComponent<rl::BoxCollider>()->setSize({40, 40, 1});
    rl::InputSystem* in = rl::Input::system();
    in->injectPadConnected(true);
    step();
    // Full stick turns 2.4 degrees a step. The live throw starts at 0.15, so 0.575 is (0.575 -
    // 0.15) / 0.85 = 0.5, squared to 0.25, which gives 0.6 degrees. Aim help over the enemy cuts
    // 2.4 to 0.96.
    struct Case {
        float stick;
        bool help, enemyThere;
        float degrees;  // turn in one 0.02 s step at field of view 40 and speed 100
    } cases[] = {
        {1, false, true, 1.2f * 0.02f * 100},
        {0.1f, false, true, 0},                             // inside the dead zone
        {0.575f, false, true, 0.25f * 1.2f * 0.02f * 100},  // half the live throw, squared
        {1, true, true, 0.4f * 1.2f * 0.02f * 100},         // aim help over an enemy
        {1, true, false, 1.2f * 0.02f * 100},               // aim help over nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick << (c.help ? ", aim help" : "")
                                        << (c.enemyThere ? ", enemy ahead" : ""));
        Gamesettings::set(Gamesettings::Padaimslowdown, c.help);
        enemy->setActive(c.enemyThere);
        in->injectPadAxis(rl::PadAxis::RightX, c.stick);
        // This step lets the new stick value and the enemy's state take effect; only the next one
        // is measured.
        step();
        const float before = look->rotationX;
        step();
        EXPECT_NEAR(look->rotationX - before, c.degrees, 0.01f);
        in->injectPadAxis(rl::PadAxis::RightX, 0);
        step();
    }
    // The setting and the connected pad are not part of the fixture's objects, so they are put
    // back for the tests that follow.
    Gamesettings::set(Gamesettings::Padaimslowdown, 0);
    in->injectPadConnected(false);
    step();
}

TEST_F(Look, DragFromTheStickNeverTurnsUntilItEnds) {
    set(40, 100);
    const float before = look->rotationX;
    // Ends at (800, 450), where a fresh touch would turn the camera. Only its starting point keeps
    // this one from doing so.
    drag(1, kStickCentre, {600, 300});  // leaves the stick far behind
    rl::Input::injectTouchMove(1, kStickCentre + rl::Vec2{700, 100});
    step();
    EXPECT_EQ(look->rotationX, before);
    lift(1, kStickCentre + rl::Vec2{700, 100});
    drag(1, {800, 400}, {100, 0});
    EXPECT_GT(look->rotationX, before) << "a new drag elsewhere turns again";
}

TEST_F(Look, DragTurnsTheSameAtAnyFrameRate) {
    // A quarter-screen drag at field of view 40 and speed 100 turns 21.7 degrees
    // however the frames fall between the 0.02 s physics steps.
    struct Case {
        const char* name;
        float frame;  // seconds per frame
    } cases[] = {{"30 fps", 1 / 30.0f}, {"60 fps", 1 / 60.0f}, {"144 fps", 1 / 144.0f}, {"0.02 s steps", 0.02f}};
    const float expected = 0.25f / 1.15f * 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(40, 100);
        const float before = look->rotationX;
        rl::Vec2 at{700, 400};
        rl::Input::injectTouchDown(1, at);
        world.tick(c.frame);
        // Half a second of frames: 15, 30, 72 and 25 for the four cases, each moving its share of
        // the 320 pixels. At 144 fps several frames pass between physics steps, so movement must
        // add up until it is used; at 30 fps one frame can hold two steps, and it must not count
        // twice.
        const int frames = int(0.5f / c.frame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            at.x += 320.0f / float(frames);
            rl::Input::injectTouchMove(1, at);
            world.tick(c.frame);
        }
        rl::Input::injectTouchUp(1, at);
        // Four frames at 144 fps last about 0.028 s, longer than one physics step, so movement
        // still waiting is applied before the check.
        for (int i = 0; i < 4; ++i) world.tick(c.frame);
        EXPECT_NEAR(look->rotationX - before, expected, expected * 0.01f);
    }
}

TEST_F(Look, TouchesThatBeginOnTheControlsNeverTurn) {
    // A slider across the top middle and a page button; a touch that starts on
    // either is theirs until it ends, wherever it goes.
    rl::GameObject* canvas = world.find("HUD");
    rl::GameObject* slider = world.createObject("Sensitivity", &canvas->transform());
    auto* rt = slider->addComponent<rl::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    // Hung 40 below the top edge, the slider covers x 490 to 790 and y 654 to 680, so the touch at
    // (640, 667) lands in its middle.
    rt->sizeDelta = {300, 26};
    rt->setAnchoredPosition({0, -40});
    slider->addComponent<rl::Image>()->raycastTarget = true;
    rl::GameObject* crosshair = world.createObject("Crosshair", &canvas->transform());
    auto* crt = crosshair->addComponent<rl::RectTransform>();
    crt->sizeDelta = {64, 64};
    crosshair->addComponent<rl::Image>()->raycastTarget = false;  // shown, but catches nothing
    step();
    set(40, 100);
    const float before = look->rotationX;
    drag(1, {640, 667}, {150, -200});  // on the slider, dragged off it
    rl::Input::injectTouchMove(1, {900, 300});
    step();
    EXPECT_EQ(look->rotationX, before) << "the slider's drag stays the slider's";
    EXPECT_EQ(look->rotationY, 0);
    lift(1, {900, 300});
    drag(2, {640, 360}, {100, 0});  // over the crosshair, which catches no touches
    EXPECT_GT(look->rotationX, before);
    lift(2, {740, 360});
}

// A 5000 pixel drag asks for over 2500 degrees either way, so the result is the limit itself. The
// second case starts from the upper limit and must still reach the lower one.
TEST_F(Look, PitchIsClampedByTheZoomedLimits) {
    struct Case {
        float dy;
        float expected;
    } cases[] = {{5000, 33}, {-5000, -28.5f}};
    for (const Case& c : cases) {
        set(60, 500);
        drag(1, {800, 360}, {0, c.dy});
        EXPECT_FLOAT_EQ(look->rotationY, c.expected);
        lift(1, {800, 360 + c.dy});
    }
    // Gives the camera's own rotation time to settle on rotationY, which the last case left at
    // -28.5.
    seconds(5);
    EXPECT_NEAR(camObj->transform().localEulerAngles().x, 28.5f, 0.05f) << "the camera pitches by minus rotationY";
}

TEST_F(Look, FieldOfViewApproachesItsTarget) {
    auto* cam = camObj->getComponent<rl::Camera>();
    CameraControllesAssaults::_targetFieldOfView = 60;
    cam->fieldOfView = 59.5f;
    step();
    EXPECT_EQ(cam->fieldOfView, 60);
    // 1.5 below the target, so it climbs by 20 * 0.02 = 0.4 a step: 58.9, still 1.1 short, then
    // 59.3, which is within 1 and snaps to 60 on the next step.
    cam->fieldOfView = 58.5f;
    step();
    EXPECT_NEAR(cam->fieldOfView, 58.9f, 1e-4f) << "rises by 20 degrees/s while more than 1 below";
    step();
    EXPECT_NEAR(cam->fieldOfView, 59.3f, 1e-4f);
    step();
    EXPECT_EQ(cam->fieldOfView, 60) << "within 1 degree it snaps";
}

// The offset from the centre is divided by 100, half the background's width, and shortened to
// length 1 if longer: (100, 50) is (-1, -1), so -0.707 each. Screen up becomes z, and y stays 0.
TEST_F(Look, StickMapsTheDragOntoAUnitDisc) {
    struct Case {
        rl::Vec2 at;
        float x, z;
    } cases[] = {
        {kStickCentre, 0, 0},
        {{300, 150}, 1, 0},
        {{200, 250}, 0, 1},
        {{250, 200}, 0.5f, 0.5f},
        {{100, 50}, -0.70711f, -0.70711f},
        {{600, 450}, 0.8f, 0.6f},  // beyond the rim: (4, 3) scaled to length 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << ", " << c.at.y);
        rl::Input::injectTouchDown(3, kStickCentre);
        step();
        rl::Input::injectTouchMove(3, c.at);
        step();
        EXPECT_NEAR(stick->inputvector.x, c.x, 1e-4f);
        EXPECT_NEAR(stick->inputvector.z, c.z, 1e-4f);
        EXPECT_EQ(stick->inputvector.y, 0);
        EXPECT_LE(stick->inputvector.length(), 1 + 1e-5f);
        // The knob follows the limited vector, not the finger, so it stops 100 pixels from the
        // centre.
        EXPECT_NEAR(knob->anchoredPosition().x, c.x * 100, 1e-2f);
        EXPECT_NEAR(knob->anchoredPosition().y, c.z * 100, 1e-2f);
        // Holds in the first case as well, where the finger has not left the centre: being held is
        // enough.
        EXPECT_TRUE(Virtualjoystick::isJoystickmoving);
        EXPECT_EQ(Virtualjoystick::Fingerid, 3);
        lift(3, c.at);
        EXPECT_EQ(stick->inputvector, rl::Vec3::zero());
        EXPECT_EQ(knob->anchoredPosition(), rl::Vec2(0, 0));
        EXPECT_EQ(Virtualjoystick::Fingerid, -1);
        EXPECT_EQ(stick->Horizontal(), 0) << "released, the stick reads the idle keyboard axis";
    }
}

TEST_F(Look, PausedGameFreezesTheLookButNotTheStick) {
    set(40, 100);
    // Lets the camera come to rest first, so that its rotation can be compared exactly after the
    // pause.
    seconds(1);
    const rl::Quat rot = camObj->transform().localRotation();
    const float yaw = look->rotationX;
    world.setTimeScale(0);
    drag(1, {800, 400}, {300, 100});
    rl::Input::injectTouchDown(2, kStickCentre);
    step();
    rl::Input::injectTouchMove(2, {300, 150});
    step();
    EXPECT_EQ(look->rotationX, yaw);
    EXPECT_EQ(camObj->transform().localRotation(), rot);
    EXPECT_NEAR(stick->inputvector.x, 1, 1e-4f) << "the stick still follows the finger";
    world.setTimeScale(1);
}

}  // namespace

namespace {

// The zoomed view is _targetZoomVal less the slider's value, 20 - 5 = 15. ZoomCamera goes in on
// one call and back out on the next, while ExtraZoom goes in from 40.
TEST_F(Look, ZoomHelpersSetTheTargetFromTheSlider) {
    auto* slider = world.createObject("ZoomSlider")->addComponent<ZoomScript>();
    slider->ZoomValue = 5;
    look->_targetZoomVal = 20;
    look->ZoomCamera();
    EXPECT_EQ(CameraControllesAssaults::_targetFieldOfView, 15);
    look->ZoomCamera();
    EXPECT_EQ(CameraControllesAssaults::_targetFieldOfView, 40) << "zooming out goes to 40";
    look->ExtraZoom();
    EXPECT_EQ(CameraControllesAssaults::_targetFieldOfView, 15);
}

TEST_F(Look, OlderControllerFollowsTheFirstFingerFromWhereItWentDown) {
    // Switched off so that only the older controller answers the finger.
    look->setEnabled(false);
    rl::GameObject* o = world.createObject("OldCamera");
    o->addComponent<rl::Camera>();
    auto* old = o->addComponent<CameraController>();
    step();
    // 320 px right at 60 degrees: 320 * 180 / 1280 * 1.5; 72 px up: 72 * 90 / 720 * 1.5.
    rl::Input::injectTouchDown(1, {640, 360});
    step();
    for (int i = 1; i <= 4; ++i) {
        rl::Input::injectTouchMove(1, {640 + 80.0f * float(i), 360 + 18.0f * float(i)});
        step();
    }
    EXPECT_NEAR(old->rotationX, 67.5f, 1e-3f);
    EXPECT_NEAR(old->rotationY, 13.5f, 1e-3f);
    // The angle is measured from where the finger went down, not added up move by move. Back at x
    // 640 the yaw is 0 again, and 1000 pixels up would be 187.5 degrees without the limit.
    rl::Input::injectTouchMove(1, {640, 360 + 1000});
    step();
    EXPECT_NEAR(old->rotationY, 33, 1e-3f) << "pitch held at the zoomed upper limit";
    EXPECT_NEAR(old->rotationX, 0, 1e-3f) << "back where the finger went down";
    lift(1, {640, 1360});
}

TEST_F(Look, RotatorKeepsTurningForASecondAfterTheFingerLifts) {
    look->setEnabled(false);
    rl::GameObject* o = world.createObject("RotCamera");
    o->addComponent<rl::Camera>();
    auto* rot = o->addComponent<Camrotate>();
    step();
    const float before = rot->rotationX;
    drag(1, {640, 360}, {100, 0});
    EXPECT_TRUE(rot->Ishold);
    EXPECT_GT(rot->rotationX, before);
    // Lifted by hand with a single step, because the time since release matters: about 0.92 s at
    // the first check, still held, and 1.12 s at the second, past the one second.
    rl::Input::injectTouchUp(1, {740, 360});
    step();
    seconds(0.9f);
    EXPECT_TRUE(rot->Ishold);
    seconds(0.2f);
    EXPECT_FALSE(rot->Ishold);
    drag(2, {640, 360}, {0, 5000});
    EXPECT_EQ(rot->rotationY, 50) << "pitch stays within 50 degrees";
    lift(2, {640, 5360});
}

}  // namespace
