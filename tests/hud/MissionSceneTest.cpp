// The generated mission scene, loaded the way the launcher loads it: the display,
// controls and pages are there by name and the mission controller points at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/Engine.h"
#include "enemies/CreateAIplayer.h"
#include "menus/Menupage.h"
#include "mission/Checkslidervalue.h"
#include "mission/Levelshandler.h"
#include "mission/Loadinganim.h"
#include "mission/Setplayerposition.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Render.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UI.h"
#include "player/genericShooter.h"
#include "tests/common/GameStart.h"

namespace {

// Starts the game once on the mission scene and checks it through its live objects: the
// controller's references, the calls bound to buttons, the pages, the scope and the spawn points.
// The engine is static and shared by the suite, so a scene, a page or a static switch that one
// test changes stays changed for the next unless it is put back. Time moves only when a test calls
// tick(), mostly in steps of 1/60 s. Tests start from UIcontrol::Obj and find other objects by
// name.
struct MissionScene : ::testing::Test {
    static inline std::unique_ptr<rl::app::Engine> engine;
    static inline bool loaded = false;

    static void SetUpTestSuite() {
        engine = rltest::startGame(rltest::gameOptions("Ingame", "hudscene", 3));
        // True when both the engine and the controller are there, which keeps the ticks below and
        // the tests off a null controller. The 80 ticks make 80/60 = 1.33 s, enough to pass the 1
        // s mark with some room.
        loaded = engine && UIcontrol::Obj;
        // Past the controller's first counter text (1 s after start).
        if (loaded)
            for (int i = 0; i < 80; ++i) engine->world().tick(1.0f / 60);
    }
    // Without this the static pointer would hold the engine until the program exits and destroy it
    // among the other statics.
    static void TearDownTestSuite() { engine.reset(); }
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so a scene that did not load
    // gives a clear message for each test instead of a crash.
    void SetUp() override { ASSERT_TRUE(loaded) << "the mission scene did not load"; }

    rl::World& world() { return engine->world(); }
    rl::GameObject* named(const char* name) {
        // Hidden pages have to be found too, hence the search that includes inactive objects. A
        // missing name is recorded as a failure but null is still returned, so the caller has to
        // allow for it.
        rl::GameObject* o = world().findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // A null reference becomes "(none)", so it shows as a wrong name in the comparison instead of
    // crashing the test.
    static std::string nameOf(const rl::Component* c) { return c ? c->gameObject()->name() : "(none)"; }
    static std::string nameOf(const rl::GameObject* o) { return o ? o->name() : "(none)"; }
    // Writes one binding as class and method, such as "UIcontrol.Shootnow". An index past the end
    // gives "(none)", and a target that is gone or has no class information gives "?" before the
    // dot, so a broken binding reads as a mismatch.
    static std::string bound(const std::vector<rl::UIBinding>& list, std::size_t i = 0) {
        if (i >= list.size()) return "(none)";
        const rl::Component* c = list[i].target.get();
        return std::string(c && c->classInfo() ? c->classInfo()->name : "?") + "." + list[i].method;
    }
};

TEST_F(MissionScene, ControllerPointsAtTheDisplayAndThePages) {
    UIcontrol* u = UIcontrol::Obj.get();
    // Pairs the name of the object a field really points at with the name it should have. The rows
    // are compared with EXPECT, so one wrong reference does not hide the others.
    struct Ref {
        std::string seen, expected;
    } refs[] = {
        {nameOf(u->Allcontrols), "Allcontrols"},
        {nameOf(u->Levelcompleteset), "Levelcompleteset"},
        {nameOf(u->Levelstatustitle), "Levelstatustitle"},
        {nameOf(u->Pauseset), "Pauseset"},
        {nameOf(u->Resumepageset), "Resumepageset"},
        {nameOf(u->Resumefillimg), "Resumefillimg"},
        {nameOf(u->Loadingset), "Loadingset"},
        {nameOf(u->Loadingtext), "Tip"},
        {nameOf(u->Crosshair), "Crosshair"},
        {nameOf(u->Sniperscope), "Sniperscope"},
        {nameOf(u->Targettext), "Targettext"},
        {nameOf(u->Healthvalue), "Healthvalue"},
        {nameOf(u->Hiteffect), "Hiteffect"},
        {nameOf(u->Headshotobj), "Headshot"},
        {nameOf(u->Mapset), "Mapset"},
        {nameOf(u->Chopperalertmessageobj), "Chopperalert"},
        {nameOf(u->_slidervalue), "Sensitivity"},
        {nameOf(u->Nextbuttontext), "Label"},
        {nameOf(u->Totalkills), "Value"},
        {nameOf(u->Totalcoinstext), "Value"},
        {nameOf(u->Othersoundsource), "Mission controller"},
        {nameOf(u->Ambiencesource), "Ambience"},
    };
    for (const Ref& r : refs) EXPECT_EQ(r.seen, r.expected);
    // "Label" alone does not tell which button the text belongs to, so its parent is checked as
    // well.
    EXPECT_EQ(u->Nextbuttontext->gameObject()->transform().parent()->gameObject()->name(), "Nextbutton");

    EXPECT_EQ(u->Allsniperscopes.size(), 30u);
    for (auto& s : u->Allsniperscopes) EXPECT_TRUE(s && s->texture);
    EXPECT_EQ(u->Othersoundclips.size(), 7u);
    for (auto& c : u->Othersoundclips) EXPECT_TRUE(c);
    EXPECT_TRUE(u->Levelcompletespr && u->Levelfailspr && u->Bloodlevel1 && u->Bloodlevel2 && u->Bloodlevel3);
    EXPECT_FALSE(u->RandomLoadingtexts.empty());
    // One reward per mission plus the unused entry 0, one soldier health per mission.
    EXPECT_EQ(u->LevelRewardvalues.size(), 36u);
    EXPECT_EQ(u->LevelHealthvalues.size(), 35u);
    // Rewards are indexed by mission number, so the loop runs from 1 to 35 and leaves out entry 0.
    for (std::size_t m = 1; m < u->LevelRewardvalues.size(); ++m) EXPECT_GT(u->LevelRewardvalues[m], 0) << m;

    ASSERT_TRUE(Levelshandler::Obj);
    EXPECT_EQ(Levelshandler::Obj->Alllevels.size(), 35u);
    EXPECT_NE(Levelshandler::Obj->Level1players, nullptr);
}

// The values checked here belong to mission 1 as the suite's setup loaded it. A later test reloads
// the scene for mission 2; GoogleTest runs the tests of a suite in the order of definition unless
// shuffling is turned on.
TEST_F(MissionScene, StartsWithPagesHiddenAndTheCounterWritten) {
    UIcontrol* u = UIcontrol::Obj.get();
    for (const char* page :
         {"Levelcompleteset", "Resumepageset", "Pauseset", "Loadingset", "Hiteffect", "Headshot", "Chopperalert"})
        if (rl::GameObject* o = named(page)) {
            EXPECT_FALSE(o->activeInHierarchy()) << page;
        }
    for (const char* shown : {"HUD", "Pages", "Allcontrols", "Crosshair", "Firebutton", "Mapset", "Sensitivity"})
        if (rl::GameObject* o = named(shown)) {
            EXPECT_TRUE(o->activeInHierarchy()) << shown;
        }
    EXPECT_FALSE(u->Sniperscope->enabled());
    // Mission 1's soldiers wait for the tutorial and have not counted themselves in,
    // but the counter already shows them.
    EXPECT_EQ(UIcontrol::Leveltarget, 0);
    // Without this a target of zero would pass the next check with the text "0 / 0". With a target
    // of 5 the text has to be "0 / 5".
    EXPECT_GT(Levelshandler::Obj->Level1playerstarget, 0);
    EXPECT_EQ(u->Targettext->text(), "0 / " + std::to_string(Levelshandler::Obj->Level1playerstarget));
    EXPECT_EQ(u->Sniperscope->sprite, u->Allsniperscopes[0]);
    // The pages draw over the display.
    EXPECT_GT(named("Pages")->getComponent<rl::Canvas>()->sortOrder,
              named("HUD")->getComponent<rl::Canvas>()->sortOrder);
}

TEST_F(MissionScene, FillImagesFillAndTheLoadingSetIsWired) {
    UIcontrol* u = UIcontrol::Obj.get();
    EXPECT_EQ(u->Healthvalue->type, rl::Image::Filled);
    EXPECT_EQ(u->Healthvalue->fillMethod, rl::Image::Horizontal);
    EXPECT_EQ(u->Resumefillimg->type, rl::Image::Filled);
    EXPECT_EQ(u->Resumefillimg->fillMethod, rl::Image::Radial360);
    auto* anim = u->Loadingset->getComponent<Loadinganim>();
    ASSERT_NE(anim, nullptr);
    // Fatal, because the next two lines read through the pointer; the text pointer after them is
    // merely compared with null.
    ASSERT_NE(anim->_ProgressBarSlider, nullptr);
    EXPECT_EQ(anim->_ProgressBarSlider->type, rl::Image::Filled);
    EXPECT_EQ(anim->_ProgressBarSlider->fillMethod, rl::Image::Horizontal);
    EXPECT_NE(anim->_Loadingnumbertext, nullptr);
}

TEST_F(MissionScene, ControlsCallTheControllerOnPressAndRelease) {
    // Press and release are separate lists on an EventTrigger, while a plain click is the onClick
    // list of a Button, so the two kinds of control need two helpers.
    auto trigger = [&](const char* name) { return named(name)->getComponent<rl::EventTrigger>(); };
    auto click = [&](const char* name) { return named(name)->getComponent<rl::Button>(); };
    ASSERT_TRUE(trigger("Firebutton") && trigger("Jumpbutton"));
    EXPECT_EQ(bound(trigger("Firebutton")->pointerDown), "UIcontrol.Shootnow");
    EXPECT_EQ(bound(trigger("Firebutton")->pointerUp), "UIcontrol.Stopshootnow");
    // After the controller, the fire button holds and lets go of every assault
    // rifle's trigger (the rifle in the hands takes it).
    for (auto* list : {&trigger("Firebutton")->pointerDown, &trigger("Firebutton")->pointerUp}) {
        int rifles = 0;
        // Starts at 1 because entry 0 is the controller's own call, checked above.
        for (std::size_t i = 1; i < list->size(); ++i) {
            EXPECT_EQ(bound(*list, i), "GenericShooter_Assault.CheckFire");
            // Both lists call the same method, and the argument tells hold from release: true in
            // the pointerDown list, false in the pointerUp list. Comparing addresses tells which
            // list the loop is in.
            EXPECT_EQ((*list)[i].argument.asBool(), list == &trigger("Firebutton")->pointerDown);
            ++rifles;
        }
        // If the list held just the controller's call, the loop above would check nothing and
        // pass; this catches that.
        EXPECT_GT(rifles, 0);
    }
    EXPECT_EQ(bound(trigger("Jumpbutton")->pointerDown), "UIcontrol.CheckJumpfunc");
    EXPECT_EQ(bound(trigger("Jumpbutton")->pointerUp), "UIcontrol.DisableJumpe");
    ASSERT_TRUE(click("Zoombutton") && click("Crouchbutton") && click("Pausebutton"));
    EXPECT_EQ(bound(click("Zoombutton")->onClick), "UIcontrol.CheckZoomstatus");
    EXPECT_EQ(bound(click("Crouchbutton")->onClick), "UIcontrol.CheckCrouchStatus");
    EXPECT_EQ(bound(click("Pausebutton")->onClick), "UIcontrol.Showpauseset");
    EXPECT_EQ(bound(click("Resumebutton")->onClick), "UIcontrol.Hidepauseset");
    EXPECT_EQ(bound(click("Nextbutton")->onClick), "UIcontrol.Gotohomenow");
    // The controller's call is second in this button's list, unlike in the buttons above, where it
    // comes first. The slider's check below also looks at index 1, so adding or reordering
    // bindings affects both.
    EXPECT_EQ(bound(click("Nothanks")->onClick, 1), "UIcontrol.ShowLevelFail");

    auto* slider = UIcontrol::Obj->_slidervalue;
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->minValue(), 0);
    EXPECT_FLOAT_EQ(slider->maxValue(), 10);
    EXPECT_EQ(bound(slider->onValueChanged, 1), "Checkslidervalue.CheckSlidervaluefunc");
    // The slider shows the stored sensitivity.
    EXPECT_FLOAT_EQ(slider->value(), float(Checkslidervalue::Sensitivityvalue));
}

TEST_F(MissionScene, PausingFromTheButtonShowsThePauseSet) {
    rl::Button* pause = named("Pausebutton")->getComponent<rl::Button>();
    // No tick runs between the click and the check, so the page has to show at once. The resume
    // click does the reverse and also leaves the shared scene unpaused for the tests that follow.
    pause->click();
    EXPECT_TRUE(named("Pauseset")->activeInHierarchy());
    named("Resumebutton")->getComponent<rl::Button>()->click();
    EXPECT_FALSE(named("Pauseset")->activeInHierarchy());
}

}  // namespace

// Plays the same mission twice and counts the soldiers that stand close to a flank point.
// Comparing the two counts shows that the second way moves soldiers without adding or losing one.
TEST_F(MissionScene, PlayedTwoWaysEverySecondSoldierComesInFromAFlankOfTheRidge) {
    // Mission 2's set, loaded once one way and once two ways: where each soldier stands.
    struct Result {
        int nearFlank = 0, soldiers = 0;
        bool firstNearFlank = false;
    };
    auto play = [&](bool twoWay) {
        // Both statics are set before the load, so the scene already sees them while it starts.
        UIcontrol::Levelselected = 2;
        Menupage::Checkistwoway = twoWay;
        EXPECT_TRUE(rl::SceneLoader::manager()->loadSceneNow("Ingame"));
        for (int i = 0; i < 5; ++i) world().tick(1.0f / 60);
        Result r;
        rl::GameObject* set = named("Level2");
        std::vector<rl::Vec3> points;
        // The prefix also matches the object named "Flankpoints", which is left out by name.
        // Asking for active objects drops the points of the level sets that are switched off,
        // leaving the two of the set being played.
        for (rl::GameObject* o : world().objects())
            if (o && o->name().rfind("Flankpoint", 0) == 0 && o->name() != "Flankpoints" && o->activeInHierarchy())
                points.push_back(o->transform().position());
        EXPECT_EQ(points.size(), 2u) << "the active set's two flanks";
        std::vector<CreateAIplayer*> spawners;
        if (set) set->getComponentsInChildren<CreateAIplayer>(spawners, true);
        for (CreateAIplayer* c : spawners) {
            // A spawner that has made no soldier is passed over and does not count towards the
            // total.
            if (!c->obj) continue;
            const rl::Vec3 at = c->obj->transform().position();
            bool near = false;
            // Being within 8 units of either point is enough to count as on a flank.
            for (const rl::Vec3& p : points) near |= (at - p).length() < 8;
            r.nearFlank += near;
            // The increment comes after the comparison, so this is true just for the first soldier
            // found. "First" and "every second" therefore follow the order in which the set's
            // spawners are returned.
            if (r.soldiers++ == 0) r.firstNearFlank = near;
        }
        return r;
    };
    // The one-way load runs first. Results hold counts instead of pointers, because the second
    // load replaces the scene the first was taken from.
    const Result oneWay = play(false), twoWays = play(true);
    // The static outlives the scene, so it is put back for later loads. The selected mission stays
    // at 2, and the scene loaded last is the one the next test starts with.
    Menupage::Checkistwoway = false;
    // With a single soldier, half the count would be 0 and the flank check below would prove
    // nothing.
    EXPECT_GT(oneWay.soldiers, 1);
    EXPECT_EQ(oneWay.nearFlank, 0) << "one way: every soldier in the valley";
    EXPECT_EQ(twoWays.soldiers, oneWay.soldiers) << "the same soldiers, only placed elsewhere";
    // Whole-number division fits because the first soldier stays in the valley: of 6 soldiers the
    // 2nd, 4th and 6th move, which is 3; of 5 the 2nd and 4th move, which is 2.
    EXPECT_EQ(twoWays.nearFlank, twoWays.soldiers / 2) << "every second one on a flank";
    EXPECT_FALSE(twoWays.firstNearFlank) << "the first keeps the valley";
}

namespace {

TEST_F(MissionScene, ScopeShowsItsZoomSliderAndTheBestScopeMakesAFarHeadBigEnough) {
    UIcontrol* u = UIcontrol::Obj.get();
    ASSERT_TRUE(u->Scopeset && u->Magnificationtext);
    auto* cam = named("MainCamera")->getComponent<rl::Camera>();
    genericShooter* rifle = genericShooter::myScript.get();
    ASSERT_TRUE(cam && rifle);
    rl::Slider* zoom = named("Zoomslider")->getComponent<rl::Slider>();
    ASSERT_NE(zoom, nullptr);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world().tick(1.0f / 60);
    };

    // Sets the static switch directly instead of clicking the zoom button. The 90 frames, 1.5 s,
    // give the view time to settle before it is measured.
    UIcontrol::Enablezoom = true;
    frames(90);
    EXPECT_TRUE(u->Sniperscope->enabled());
    EXPECT_TRUE(u->Scopeset->activeInHierarchy()) << "the slider comes with the scope";
    // The world is drawn only in the lens's square, the screen's height and centred.
    const rl::Rect view = cam->pixelRect(), lens = cam->drawRect;
    EXPECT_NEAR(lens.x + lens.width / 2, 0.5f, 0.01f);
    EXPECT_NEAR(lens.height, 1.0f, 0.02f);
    EXPECT_NEAR(lens.width * view.width, lens.height * view.height, 2.0f) << "a square";
    EXPECT_NEAR(cam->fieldOfView, genericShooter::fieldOfViewFor(rifle->Minmagnification), 0.2f);
    zoom->setValue(zoom->maxValue());
    frames(90);
    EXPECT_NEAR(cam->fieldOfView, genericShooter::fieldOfViewFor(rifle->Maxmagnification), 0.2f);
    char shown[16];
    // The text is compared exactly, so it needs one decimal even for whole numbers: a
    // magnification of 8 reads "8.0x".
    std::snprintf(shown, sizeof shown, "%.1fx", double(rifle->Maxmagnification));
    EXPECT_EQ(u->Magnificationtext->text(), shown);
    UIcontrol::Enablezoom = false;
    // The slider goes back to its foot along with the switch, since both outlast this test.
    zoom->setValue(0);
    frames(30);
    EXPECT_FALSE(u->Sniperscope->enabled());
    EXPECT_FALSE(u->Scopeset->activeInHierarchy());
    EXPECT_FLOAT_EQ(cam->drawRect.width, 1.0f) << "the whole view again";

    // The best gun's full zoom against the farthest spawn of any mission from its
    // start: a 0.3 m head must cover at least 12 of the screen's 720 rows.
    float best = 0;
    for (rl::GameObject* o : world().objects())
        if (o)
            if (auto* g = o->getComponent<genericShooter>()) best = std::max(best, g->Maxmagnification);
    float farthest = 0;
    for (rl::GameObject* set : Levelshandler::Obj->Alllevels) {
        rl::GameObject* start = nullptr;
        std::vector<rl::GameObject*> spawns;
        for (rl::GameObject* o : world().objects()) {
            // The scan covers the objects of the whole world, so those outside this level set are
            // dropped; otherwise a start could be paired with another mission's spawn points.
            if (!o || !o->transform().isChildOf(&set->transform())) continue;
            if (o->getComponent<Setplayerposition>()) start = o;
            if (o->name().rfind("Spawnpoint", 0) == 0 && o->name() != "Spawnpoints") spawns.push_back(o);
        }
        ASSERT_NE(start, nullptr) << set->name();
        for (rl::GameObject* sp : spawns)
            farthest = std::max(farthest, (sp->transform().position() - start->transform().position()).length());
    }
    EXPECT_GT(farthest, 150) << "the valleys reach far";
    // fieldOfViewFor gives degrees, while atan below gives radians.
    const float fov = genericShooter::fieldOfViewFor(best) * 3.14159265f / 180;
    // Half the 0.3 m head over the distance gives half the angle, hence 0.15 and the doubling. At
    // 300 m the angle is 2 * atan(0.0005), about 0.001 radians.
    const float head = 2 * std::atan(0.15f / farthest);
    // The head's share of the field of view, times 720, is its height in rows, which is close
    // enough at such small angles. At 300 m, 12 rows need a field of view of at most 720 * 0.001 /
    // 12 = 0.06 radians, about 3.4 degrees. Moving a spawn farther out or lowering the best gun's
    // magnification can both break this.
    EXPECT_GE(720 * head / fov, 12) << "best scope " << best << "x, farthest spawn " << farthest << " m";
}

}  // namespace
