/*
 * Calls the on-screen control handlers of UIcontrol directly and checks the flags, pictures,
 * sounds, log lines and time scale they leave behind. The fixture builds a new world for each test
 * and fills a list of named clips, so that the audio system's play record can be compared as a
 * list of names. makeController has to come before a test uses ui, and makeBodyRig is added where
 * a crouch must reach an animator. Much of the tested state is static in UIcontrol, Upgradepage,
 * Virtualjoystick and playercontroller, so it outlives a world and must not be taken as fresh in a
 * new test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/GameClasses.h"
#include "menus/Upgradepage.h"
#include "mission/SoundCues.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UI.h"
#include "player/Virtualjoystick.h"
#include "player/playercontroller.h"

namespace {

// Cue indices the controls play from Othersoundclips.
constexpr int kZoomOut = soundcue::ZoomOut, kZoomIn = soundcue::ZoomIn, kCrouch = soundcue::Crouch,
              kStandUp = soundcue::StandUp;

/// A camera rig that ends up in "Crouched" or "Standing" on the body's triggers.
std::shared_ptr<rl::AnimatorController> rigController() {
    // Both transitions start from "Any", so a trigger works whichever state the rig is in. The
    // zero fade lets one step complete the change, and the tests rely on that: they step once and
    // then ask for the state.
    auto c = std::make_shared<rl::AnimatorController>();
    c->addTrigger("Crouchmode");
    c->addTrigger("Normalmode");
    auto& base = c->addLayer("Base");
    base.addState("Standing");
    base.addState("Crouched");
    base.addTransition("Any", "Crouched").when(rl::ConditionMode::Trigger, "Crouchmode").fade(0);
    base.addTransition("Any", "Standing").when(rl::ConditionMode::Trigger, "Normalmode").fade(0);
    return c;
}

struct Controls : ::testing::Test {
    void SetUp() override {
        rl::setLogQuiet(true);
        // The static initialiser runs once per process, so the tests of one run share this
        // directory. The process id in its name keeps two runs at the same time out of each
        // other's preferences.
        static const std::string dir = [] {
            auto d = std::filesystem::temp_directory_path() / ("ridgeline_test_controls_" + std::to_string(::getpid()));
            std::filesystem::create_directories(d);
            return d.string();
        }();
        rl::prefs::open(dir);
        // Because the directory is shared, keys saved by an earlier test would still be there; the
        // slider test depends on finding its key absent.
        rl::prefs::deleteAll();
        rl::game::setUpWorld(world, rl::EngineConfig{});
        audio = world.system<rl::AudioSystem>();
        // These are class-wide values that a new world does not reset, so an earlier test's choice
        // would leak in here. Gun 1 lies inside the three scope sprites made below.
        UIcontrol::CheckJump = false;
        UIcontrol::Levelselected = 2;
        Upgradepage::Gunindexvalue = 1;
        // The clip's name carries its index, so clips[i] and cue(i) mean the same sound. The list
        // must stay long enough for the highest cue constant the tests use as an index.
        for (int i = 0; i < 7; ++i)
            clips.push_back(
                rl::AudioClip::fromSamples(std::vector<float>(800, 0.1f), 1, 8000, "cue" + std::to_string(i)));
        for (int i = 0; i < 3; ++i) scopes.push_back(std::make_shared<rl::Sprite>());
    }
    void TearDown() override {
        world.setTimeScale(1);
        // The handle is static but points at a component owned by this test's world, which is
        // destroyed right after TearDown. Left set, it would dangle into the next test.
        playercontroller::Obj = nullptr;
    }

    rl::Image* image(const char* name) { return world.createObject(name)->addComponent<rl::Image>(); }

    // Builds the controller on a switched-off object, because a component on an active object
    // would awake as soon as it is added, with its fields still empty. Switching the object on at
    // the end lets it awake with everything in place.
    UIcontrol* makeController() {
        rl::GameObject* o = world.createObject("UIcontrol");
        o->setActive(false);
        ui = o->addComponent<UIcontrol>();
        ui->Crosshair = image("Crosshair");
        ui->Sniperscope = image("Sniperscope");
        ui->Allsniperscopes = scopes;
        ui->Pauseset = world.createObject("Pauseset");
        // Hidden to begin with, so that a later Showpauseset makes a visible difference.
        ui->Pauseset->setActive(false);
        ui->Othersoundsource = world.createObject("Othersounds")->addComponent<rl::AudioSource>();
        ui->Othersoundsource->playOnAwake = false;
        ui->Othersoundclips = clips;
        o->setActive(true);
        // One frame lets the controller's start run before a test calls a handler. The play record
        // is emptied after that, so cuesPlayed lists just what the test itself causes.
        frame();
        audio->resetPlayed();
        return ui;
    }

    /// A body whose camera rig listens for the crouch triggers; the body itself
    /// stays switched off so only its class-wide handle and animator matter.
    rl::Animator* makeBodyRig() {
        rl::GameObject* body = world.createObject("Player");
        body->setActive(false);
        auto* pc = body->addComponent<playercontroller>();
        rig = world.createObject("CameraRig")->addComponent<rl::Animator>();
        rig->setController(rigController());
        // The controller is given no pointer to the rig; the static Obj and its Playercamanim form
        // the link between them. Both must be set before a crouch can move the rig.
        pc->Playercamanim = rig;
        playercontroller::Obj = pc;
        // The first step settles the animator in its starting state, so a test can ask for
        // "Standing" before a trigger has been set.
        rig->step(0.02f);
        return rig;
    }

    void frame() { world.tick(0.02f); }
    // Copies the clip names out in the order of the play record, so one comparison checks which
    // cues played, how often and in what order.
    std::vector<std::string> cuesPlayed() const {
        std::vector<std::string> out;
        for (const rl::PlayRecord& r : audio->played()) out.emplace_back(r.clip);
        return out;
    }
    static std::string cue(int i) { return "cue" + std::to_string(i); }

    rl::World world;
    // Borrowed from world, as are ui and rig below: they are valid while the world and their
    // objects live and must not be deleted here.
    rl::AudioSystem* audio = nullptr;
    std::vector<std::shared_ptr<rl::AudioClip>> clips;
    std::vector<std::shared_ptr<rl::Sprite>> scopes;
    UIcontrol* ui = nullptr;
    rl::Animator* rig = nullptr;
};

}  // namespace

TEST_F(Controls, ZoomTogglesTheFlagAndCrosshairWithItsCues) {
    makeController();
    ASSERT_TRUE(ui->Crosshair->enabled());

    ui->CheckZoomstatus();
    EXPECT_TRUE(UIcontrol::Enablezoom);
    EXPECT_FALSE(ui->Crosshair->enabled()) << "the scope replaces the crosshair";
    EXPECT_EQ(ui->Othersoundsource->clip, clips[kZoomIn]);

    ui->CheckZoomstatus();
    EXPECT_FALSE(UIcontrol::Enablezoom);
    EXPECT_TRUE(ui->Crosshair->enabled());
    EXPECT_EQ(ui->Othersoundsource->clip, clips[kZoomOut]);
    // Comparing the whole list also catches a cue that plays twice or an extra one between the
    // two.
    EXPECT_EQ(cuesPlayed(), (std::vector<std::string>{cue(kZoomIn), cue(kZoomOut)}));
}

TEST_F(Controls, FireIsHeldFromPressToRelease) {
    makeController();
    // The finger id starts at something other than -1, so the check after the release proves that
    // Stopshootnow wrote it.
    Virtualjoystick::Fingerid1 = 4;
    ui->Shootnow();
    EXPECT_TRUE(UIcontrol::Enableshoot);
    frame();
    EXPECT_TRUE(UIcontrol::Enableshoot) << "held across frames until released";
    ui->Stopshootnow();
    EXPECT_FALSE(UIcontrol::Enableshoot);
    EXPECT_EQ(Virtualjoystick::Fingerid1, -1) << "the fire finger is forgotten";
}

TEST_F(Controls, CrouchTogglesAndMovesTheCameraRig) {
    makeController();
    makeBodyRig();
    ASSERT_TRUE(rig->isInState("Standing"));

    ui->CheckCrouchStatus();
    EXPECT_TRUE(UIcontrol::CheckCrouch);
    // The handler just sets a trigger; the state changes when the animator steps. No world frame
    // runs here, so the rig is stepped by hand.
    rig->step(0.02f);
    EXPECT_TRUE(rig->isInState("Crouched"));

    ui->CheckCrouchStatus();
    EXPECT_FALSE(UIcontrol::CheckCrouch);
    rig->step(0.02f);
    EXPECT_TRUE(rig->isInState("Standing"));
    EXPECT_EQ(cuesPlayed(), (std::vector<std::string>{cue(kCrouch), cue(kStandUp)}));
}

TEST_F(Controls, CrouchWithoutABodyStillToggles) {
    makeController();
    // With no body there is no rig to trigger. The flag must still flip both ways, and the missing
    // body must not be logged as an error.
    playercontroller::Obj = nullptr;
    rl::LogCapture log;
    ui->CheckCrouchStatus();
    EXPECT_TRUE(UIcontrol::CheckCrouch);
    ui->CheckCrouchStatus();
    EXPECT_FALSE(UIcontrol::CheckCrouch);
    EXPECT_EQ(log.count(rl::LogLevel::Error), 0);
}

TEST_F(Controls, JumpIsHeldUntilReleasedButOnlyStandsUpWhenCrouched) {
    makeController();
    makeBodyRig();
    ui->CheckJumpfunc();
    EXPECT_TRUE(UIcontrol::CheckJump);
    frame();
    EXPECT_TRUE(UIcontrol::CheckJump);
    ui->DisableJumpe();
    EXPECT_FALSE(UIcontrol::CheckJump);

    ui->CheckCrouchStatus();
    rig->step(0.02f);
    ASSERT_TRUE(rig->isInState("Crouched"));
    // Drops the crouch cue played a few lines above, so the final comparison sees the stand-up cue
    // alone.
    audio->resetPlayed();
    // While crouched, the jump button takes another path: it clears CheckCrouch, sets the rig's
    // standing trigger and leaves CheckJump false. A real jump needs a second press.
    ui->CheckJumpfunc();
    EXPECT_FALSE(UIcontrol::CheckCrouch);
    EXPECT_FALSE(UIcontrol::CheckJump) << "jumping out of the crouch only stands up";
    rig->step(0.02f);
    EXPECT_TRUE(rig->isInState("Standing"));
    EXPECT_EQ(cuesPlayed(), std::vector<std::string>{cue(kStandUp)});
}

// Scene buttons find their handlers by string, so renaming a bound method would still compile and
// yet leave a button dead. The loop checks that the names exist; the calls after it go through the
// same registry and check the effect.
TEST_F(Controls, ButtonsReachTheHandlersByName) {
    makeController();
    // The scene binds its buttons by these names.
    for (const char* name : {"Shootnow", "Stopshootnow", "CheckZoomstatus", "CheckCrouchStatus", "CheckJumpfunc",
                             "DisableJumpe", "CheckSlidervalue", "Showpauseset", "Hidepauseset"})
        EXPECT_NE(ui->classInfo()->findMethod(rl::intern(name)), nullptr) << name;

    ASSERT_TRUE(rl::registry::call(ui, rl::intern("Showpauseset"), rl::Arg::none()));
    EXPECT_TRUE(ui->Pauseset->activeSelf());
    // Opening the pause set stops game time by setting the scale to 0, and closing it must bring
    // the scale back to 1, or the game would stay frozen.
    EXPECT_EQ(world.time().timeScale, 0.0f);
    ASSERT_TRUE(rl::registry::call(ui, rl::intern("Hidepauseset"), rl::Arg::none()));
    EXPECT_FALSE(ui->Pauseset->activeSelf());
    EXPECT_EQ(world.time().timeScale, 1.0f);

    ASSERT_TRUE(rl::registry::call(ui, rl::intern("CheckZoomstatus"), rl::Arg::none()));
    EXPECT_TRUE(UIcontrol::Enablezoom);
}

TEST_F(Controls, ScopePictureFollowsTheChosenGunAndRefusesAMissingOne) {
    // With three sprites the valid indices are 0 to 2. Guns 0 and 2 test both ends, 3 is one past
    // the end, -1 is below the start and 30 is far outside.
    struct Case {
        int gun;
        int want;  // index into scopes, -1 = the scope keeps its own picture
    } cases[] = {{0, 0}, {2, 2}, {3, -1}, {-1, -1}, {30, -1}};
    // A sprite that is not in scopes, so a picture left alone can be told from one that was
    // replaced.
    auto own = std::make_shared<rl::Sprite>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gun " << c.gun);
        // Set before the controller is switched on, because the picture is chosen while it comes
        // up and not by a later call.
        Upgradepage::Gunindexvalue = c.gun;
        rl::LogCapture log;
        rl::GameObject* o = world.createObject("UIcontrol");
        o->setActive(false);
        auto* u = o->addComponent<UIcontrol>();
        u->Sniperscope = image("Sniperscope");
        u->Sniperscope->sprite = own;
        u->Allsniperscopes = scopes;
        o->setActive(true);
        frame();
        EXPECT_FALSE(u->Sniperscope->enabled()) << "hidden until a gun zooms";
        EXPECT_EQ(u->Sniperscope->sprite, c.want < 0 ? own : scopes[std::size_t(c.want)]);
        // For gun 3, want is -1: the scope keeps own and exactly one matching error is logged. For
        // gun 2 it gets scopes[2] and no such error.
        EXPECT_EQ(log.count(rl::LogLevel::Error, "scope picture"), c.want < 0 ? 1 : 0);
        // Destruction waits for the end of a frame, so the frame that follows removes this
        // controller before the next case builds another.
        world.destroy(o);
        frame();
    }
}

TEST_F(Controls, SliderWritesItsValueToTheLog) {
    makeController();
    rl::GameObject* o = world.createObject("Slider");
    o->addComponent<rl::RectTransform>();
    ui->_slidervalue = o->addComponent<rl::Slider>();
    // The maximum is raised first so that 7 lies inside the slider's range when it is set.
    ui->_slidervalue->setMaxValue(10);
    ui->_slidervalue->setValue(7);
    rl::LogCapture log;
    ui->CheckSlidervalue();
    // The value follows the label with no space between, and a whole number is written without
    // decimals: 7 gives "Sensitivityvalue7".
    EXPECT_EQ(log.count(rl::LogLevel::Log, "Sensitivityvalue7"), 1);
    EXPECT_EQ(rl::prefs::hasKey("Sensitivityvalue"), false) << "the controller's slider line changes nothing";
}
