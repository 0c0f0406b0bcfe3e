// The mission-1 tutorial driven through the real controls: the look controller,
// the stick, the buttons' handlers and the assault rifle.
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "mission/GameVar.h"
#include "mission/Levelshandler.h"
#include "mission/Tutorial.h"
#include "mission/UIcontrol.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "player/CameraControllesAssaults.h"
#include "player/GenericShooter_Assault.h"
#include "player/Virtualjoystick.h"

using namespace playertest;

namespace {

// The middle of the joystick that build() lays out: pivot (1, 0) puts its lower right corner at
// (300, 50), so at 200 by 200 it spans x 100 to 300 and y 50 to 250.
constexpr rl::Vec2 kStickCentre{200, 150};
// Well right of the joystick's edge at x = 300, so a drag from here reads as a look and not as
// steering.
constexpr rl::Vec2 kOpenScreen{800, 400};

// Bits of the six buttons, in the order of Tutorialcontrol.
enum : unsigned { kPause = 1, kStick = 2, kShoot = 4, kZoom = 8, kCrouch = 16, kJump = 32, kAll = 63 };

// A small mission 1 HUD wired by hand. A test calls build() itself, since the mission number, and
// in some tests GameControlles, must be chosen before the components come up.
struct Tutorialrun : MissionWorld {
    Tutorial* tut = nullptr;
    UIcontrol* ui = nullptr;
    Virtualjoystick* stick = nullptr;
    GenericShooter_Assault* rifle = nullptr;
    rl::GameObject* enemies = nullptr;
    std::vector<rl::GameObject*> hints;

    // Levelselected and the two Check flags are static and outlive a test, so they are set again
    // before any component exists.
    void build(int mission) {
        UIcontrol::Levelselected = mission;
        UIcontrol::CheckCrouch = UIcontrol::CheckJump = false;
        rl::GameObject* canvas = world.createObject("HUD");
        canvas->addComponent<rl::Canvas>();
        rl::GameObject* uiObj = world.createObject("UIcontrol");
        ui = uiObj->addComponent<UIcontrol>();

        rl::GameObject* level = world.createObject("Level1");
        enemies = world.createObject("Enemies", &level->transform());
        // The enemies start switched off, so a test can see the last tutorial step switch them on.
        enemies->setActive(false);
        auto* levels = world.createObject("Levels")->addComponent<Levelshandler>();
        levels->Alllevels = {level};
        levels->Level1players = enemies;

        rl::GameObject* bg = world.createObject("Joystick", &canvas->transform());
        auto* rt = bg->addComponent<rl::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {1, 0};
        rt->sizeDelta = {200, 200};
        rt->setAnchoredPosition({300, 50});
        rl::Image* stickImage = bg->addComponent<rl::Image>();
        stick = bg->addComponent<Virtualjoystick>();
        rl::GameObject* camObj = world.createObject("MainCamera");
        camObj->addComponent<rl::Camera>();
        camObj->addComponent<CameraControllesAssaults>();

        rl::GameObject* panel = world.createObject("Tutorial", &canvas->transform());
        // The panel stays off until the Tutorial's buttons and hints are filled in; switching it
        // on below starts the tutorial with its fields complete.
        panel->setActive(false);
        tut = panel->addComponent<Tutorial>();
        auto button = [&](const char* name) {
            rl::GameObject* o = world.createObject(name, &canvas->transform());
            rl::Image* img = o->addComponent<rl::Image>();
            // The icon lies on top of its button, so it must not catch touches itself.
            world.createObject("Icon", &o->transform())->addComponent<rl::Image>()->raycastTarget = false;
            return img;
        };
        tut->Pausebtn = button("Pause");
        tut->Joystickbtn = stickImage;
        tut->Shootbtn = button("Fire");
        tut->Zoombtn = button("Zoom");
        tut->Crouchbtn = button("Crouch");
        tut->Jumpbtn = button("Jump");
        // Nine hints, indices 0 to 8. Their numbers are not the step numbers: step 5 shows hint 7,
        // for example.
        for (int i = 0; i < 9; ++i) {
            rl::GameObject* h = world.createObject("Hint" + std::to_string(i), &panel->transform());
            world.createObject("Desktop", &h->transform());
            h->setActive(false);
            hints.push_back(h);
        }
        tut->Alltutorialtexts = hints;
        panel->setActive(true);

        rl::GameObject* w = world.createObject("Assault");
        rifle = w->addComponent<GenericShooter_Assault>();
        rifle->currentammo = 30;
        rifle->ammo = 300;
        rifle->ammoToReload = 30;
        // One frame, so the new components have run before a test looks at them.
        step();
    }

    /// The hint on screen, or -1 when none is.
    int shownHint() const {
        // The scan goes on after a match instead of returning, because that is how a second hint
        // left on gets reported.
        int shown = -1;
        for (int i = 0; i < int(hints.size()); ++i)
            if (hints[std::size_t(i)]->activeSelf()) {
                EXPECT_EQ(shown, -1) << "two hints at once";
                shown = i;
            }
        return shown;
    }
    // Packs the buttons' raycastTarget flags into a mask. The list must keep the order of the enum
    // above, as the bit just doubles along it: stick and fire alone give 2 + 4 = 6.
    unsigned catching() const {
        unsigned m = 0, bit = 1;
        for (rl::Image* b :
             {tut->Pausebtn, tut->Joystickbtn, tut->Shootbtn, tut->Zoombtn, tut->Crouchbtn, tut->Jumpbtn}) {
            if (b->raycastTarget) m |= bit;
            bit <<= 1;
        }
        return m;
    }
    // Down, move and up each get a frame of their own, so none is lost in another. The whole
    // gesture takes four steps, 0.08 s, which counts toward any delay it starts.
    void touch(int id, rl::Vec2 from, rl::Vec2 by) {
        rl::Input::injectTouchDown(id, from);
        step();
        rl::Input::injectTouchMove(id, from + by);
        step();
        rl::Input::injectTouchUp(id, from + by);
        step(2);
    }
};

using Tutorialsteps = Tutorialrun;

// Walks the tutorial from count 0 to 8. Count and hint agree up to 4; then jumping is taught
// before crouching, so counts 5, 6 and 7 show hints 7, 5 and 6.
TEST_F(Tutorialsteps, EachStepWaitsForItsOwnControlAndShowsItsHint) {
    GameVar::GameControlles = 3;
    build(1);
    EXPECT_EQ(TutorialLink::instance, tut);
    EXPECT_EQ(tut->count, 0);
    EXPECT_EQ(shownHint(), 0);
    EXPECT_EQ(catching(), 0u) << "no button works at first";
    // Jump and crouch are disabled as components as well, beyond no longer catching touches, so
    // they are checked separately.
    EXPECT_FALSE(tut->Jumpbtn->enabled());
    EXPECT_FALSE(tut->Crouchbtn->enabled());
    EXPECT_FALSE(hints[0]->transform().find("Desktop")->gameObject()->activeSelf()) << "touch controls";

    // Out-of-turn presses change nothing.
    ui->CheckZoomstatus();
    // CheckZoomstatus is a toggle, so it is called in pairs: the zoom ends as it began whether or
    // not the presses take effect.
    ui->CheckZoomstatus();
    ui->CheckJumpfunc();
    ui->DisableJumpe();
    ui->Stopshootnow();
    EXPECT_EQ(tut->count, 0);

    touch(1, kOpenScreen, {6, 0});
    EXPECT_EQ(tut->count, 0) << "6 pixels is not a look";
    touch(1, kOpenScreen, {14, 0});
    EXPECT_EQ(tut->count, 1);
    EXPECT_EQ(shownHint(), 1);
    EXPECT_EQ(catching(), unsigned(kStick));

    touch(2, kStickCentre, {30, 0});  // the stick, now that it catches touches
    EXPECT_EQ(tut->count, 1) << "the shooting step follows 3 s after the press";
    // The gesture's 0.08 s and these 2.8 s make 2.88 s at most since the press, just short of 3;
    // the next 0.3 s carry it past, to about 3.18.
    seconds(2.8f);
    EXPECT_EQ(tut->count, 1);
    seconds(0.3f);
    EXPECT_EQ(tut->count, 2);
    EXPECT_EQ(shownHint(), 2);
    EXPECT_EQ(catching(), unsigned(kStick | kShoot));
    EXPECT_TRUE(tut->Disablejoystick);
    // 60 pixels off centre would normally deflect the stick. Its image still catches touches in
    // this step, so Disablejoystick has to be what keeps the vector at zero.
    rl::Input::injectTouchDown(2, kStickCentre + rl::Vec2{60, 0});
    step();
    EXPECT_EQ(stick->inputvector.length(), 0.0f) << "the stick is held centred";
    rl::Input::injectTouchUp(2, kStickCentre);
    step(2);

    ui->Shootnow();
    // The release is what moves the step on; the stick-press test below gets from 2 to 3 with this
    // call alone.
    ui->Stopshootnow();
    EXPECT_EQ(tut->count, 3);
    EXPECT_EQ(shownHint(), 3);
    EXPECT_EQ(catching(), unsigned(kStick | kZoom));

    ui->CheckZoomstatus();
    EXPECT_EQ(tut->count, 4);
    EXPECT_TRUE(UIcontrol::Enablezoom);
    // Checked on every step, so a hint that flashes up for one frame is caught too. 95 steps of
    // 0.02 s stop at 1.9 s, and the 0.2 s after the loop cross the 2 s mark.
    for (int i = 0; i < 95; ++i) {  // 1.9 s
        step();
        ASSERT_EQ(shownHint(), -1) << "no hint for 2 s after zooming in";
        ASSERT_EQ(catching() & kZoom, 0u);
    }
    seconds(0.2f);
    EXPECT_EQ(shownHint(), 4);
    EXPECT_EQ(catching(), unsigned(kStick | kZoom));

    ui->CheckZoomstatus();
    EXPECT_EQ(tut->count, 5);
    EXPECT_FALSE(UIcontrol::Enablezoom);
    EXPECT_EQ(shownHint(), 7);
    EXPECT_EQ(catching(), unsigned(kStick | kJump));
    EXPECT_TRUE(tut->Jumpbtn->enabled());

    ui->CheckCrouchStatus();  // a crouch before the jump: the step waits
    // The second call stands the player up again, so the jump that follows starts from standing.
    ui->CheckCrouchStatus();
    EXPECT_EQ(tut->count, 5);
    ui->CheckJumpfunc();
    ui->DisableJumpe();
    EXPECT_EQ(tut->count, 6);
    EXPECT_EQ(shownHint(), 5);
    EXPECT_EQ(catching(), unsigned(kStick | kJump | kCrouch));
    EXPECT_TRUE(tut->Crouchbtn->enabled());

    ui->CheckCrouchStatus();
    EXPECT_EQ(tut->count, 7);
    EXPECT_EQ(shownHint(), 6);
    EXPECT_FALSE(enemies->activeSelf()) << "the enemies wait for the end";

    ui->CheckJumpfunc();  // jumping out of the crouch stands up
    EXPECT_EQ(tut->count, 8);
    EXPECT_FALSE(UIcontrol::CheckCrouch);
    EXPECT_EQ(shownHint(), 8);
    EXPECT_EQ(catching(), unsigned(kAll));
    EXPECT_FALSE(tut->Disablejoystick);
    EXPECT_TRUE(enemies->activeSelf());
    // The extra 0.1 s is five steps, enough for rounding not to leave the timer just short.
    seconds(Tutorial::kLastHintSeconds + 0.1f);
    EXPECT_EQ(shownHint(), -1) << "the closing hint goes away";
}

// Enters the shooting step directly, without the look, the stick press and the 3 s wait that lead
// to it in play.
TEST_F(Tutorialsteps, AReloadEndsTheShootingStepLikeReleasingFire) {
    build(1);
    tut->count = 1;
    tut->Enableshootnow();
    rifle->currentammo = 1;
    rifle->fire();
    EXPECT_EQ(rifle->animCount(), 2) << "the last round starts the reload";
    EXPECT_EQ(tut->count, 3);
    EXPECT_EQ(shownHint(), 3);
    EXPECT_EQ(catching() & kShoot, 0u);
    // A reload at any other step leaves it alone.
    seconds(2);
    // One round again, so this shot also empties the magazine, now with the count already at 3.
    rifle->currentammo = 1;
    rifle->fire();
    EXPECT_EQ(tut->count, 3);
}

// Presses fall at 0, 0.5 and 1 s, so their 3 s delays end at 3, 3.5 and 4 s. The release comes at
// about 3.6 s, and the last delay runs out after it, with the count already at 3.
TEST_F(Tutorialsteps, OnlyTheFirstOfSeveralStickPressesMovesOn) {
    build(1);
    tut->count = 1;
    tut->Enabletexts(1);
    for (int i = 0; i < 3; ++i) {
        tut->Joystickpressed();
        seconds(0.5f);
    }
    seconds(2.1f);
    ASSERT_EQ(tut->count, 2);
    ui->Stopshootnow();
    EXPECT_EQ(tut->count, 3);
    seconds(1.5f);  // the later presses' calls come due
    EXPECT_EQ(tut->count, 3) << "a late call must not take the player back";
    EXPECT_EQ(shownHint(), 3);
}

// Same scene, but the Tutorial switches its own panel off again and leaves no instance; without
// one, TutorialLink::open answers true.
TEST_F(Tutorialsteps, AnyOtherMissionHasNoTutorial) {
    build(2);
    EXPECT_EQ(TutorialLink::instance, nullptr);
    EXPECT_FALSE(tut->gameObject()->activeSelf());
    EXPECT_EQ(shownHint(), -1);
    EXPECT_EQ(catching(), unsigned(kAll)) << "every button works from the start";
    ui->Shootnow();
    ui->Stopshootnow();
    ui->CheckZoomstatus();
    EXPECT_EQ(tut->count, 0);
    EXPECT_TRUE(TutorialLink::open(Tutorialcontrol::Jump));
}

TEST_F(Tutorialsteps, DesktopKeysWaitLikeTheButtonsAndNameThemselves) {
    GameVar::GameControlles = 1;
    build(1);
    GameVar::GameControlles = 1;  // the mission's GameVar would set it at its start
    // Shows hint 0 again, now that the desktop controls are in force, so its Desktop child is
    // chosen afresh.
    tut->Enabletexts(0);
    EXPECT_TRUE(hints[0]->transform().find("Desktop")->gameObject()->activeSelf());

    rl::Input::injectKeyDown(rl::Key::Z);
    step();
    rl::Input::injectKeyUp(rl::Key::Z);
    step();
    EXPECT_FALSE(UIcontrol::Enablezoom) << "Z waits for the zoom step";
    rl::Input::injectKeyDown(rl::Key::Space);
    step();
    // Read while the key is still down, as releasing it could clear the flag and hide a jump that
    // got through.
    EXPECT_FALSE(UIcontrol::CheckJump) << "the space bar waits for the jump step";
    rl::Input::injectKeyUp(rl::Key::Space);
    step();
    rl::Input::injectKeyDown(rl::Key::W);
    step();
    EXPECT_EQ(stick->Vertical(), 0.0f) << "the movement keys wait for the moving step";
    rl::Input::injectKeyUp(rl::Key::W);
    step();

    // Stands in for a drag across the screen and takes the count from 0 to 1, which opens the
    // stick and the movement keys.
    tut->Lookdragged();
    rl::Input::injectKeyDown(rl::Key::W);
    step();
    rl::Input::injectKeyUp(rl::Key::W);
    seconds(3.1f);
    EXPECT_EQ(tut->count, 2) << "a movement key counts like the stick";
    rl::Input::injectKeyDown(rl::Key::F);
    step();
    rl::Input::injectKeyUp(rl::Key::F);
    step();
    EXPECT_EQ(tut->count, 3) << "letting go of F counts like the fire button";
    rl::Input::injectKeyDown(rl::Key::Z);
    step();
    rl::Input::injectKeyUp(rl::Key::Z);
    step();
    EXPECT_EQ(tut->count, 4);
    EXPECT_TRUE(UIcontrol::Enablezoom);
    // GameControlles is static, so the touch setting is put back for later tests. The checks here
    // are all EXPECTs, which do not leave the test early, so this line is reached.
    GameVar::GameControlles = 3;
}

}  // namespace
