// The player's settings: stored values, the settings page's buttons, and what each
// setting does to the mission (mirrored controls, larger text, the colour-safe
// palette, captions of what is heard off screen).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Engine.h"
#include "menus/Padmenu.h"
#include "menus/Settingspage.h"
#include "mission/Accessiblehud.h"
#include "mission/Captions.h"
#include "mission/Gamesettings.h"
#include "mission/UIcontrol.h"
#include "platform/core/FramePacing.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Material.h"
#include "platform/render/Render.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/common/GameStart.h"

namespace {

// Only builds the path; creating the folder is left to the caller. The process id in the name
// keeps two test processes running at once from sharing a store, while calls within one process
// get the same path back.
std::string tempDir(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("ridgeline_test_" + std::string(what) + "_" + std::to_string(::getpid())))
        .string();
}

// Relies on the options being numbered from 0 to Count - 1 without gaps, and on 0 being the value
// a test starts from. The settings are class-wide, so a value not put back here would be seen by
// the next test.
void resetSettings() {
    for (int i = 0; i < Gamesettings::Count; ++i) Gamesettings::set(Gamesettings::Option(i), 0);
}

// Gives each test an empty store of its own. The folder name stays the same for the whole process,
// so deleteAll drops what the previous test stored, and Load then brings the values in memory in
// line with the emptied store.
struct StoredSettings : ::testing::Test {
    void SetUp() override {
        rl::setLogQuiet(true);
        std::filesystem::create_directories(tempDir("settings_store"));
        ASSERT_TRUE(rl::prefs::open(tempDir("settings_store")));
        rl::prefs::deleteAll();
        Gamesettings::Load();
    }
    // The reset comes before close because Gamesettings::set also writes to the store.
    void TearDown() override {
        resetSettings();
        rl::prefs::close();
    }
};

// The caption is checked before each cycle, so captions[0] is the text for value 0. An option with
// two values is back at its first caption by the third entry (0, 1, 0), while one with three
// values shows all of them.
TEST_F(StoredSettings, EachOptionCyclesThroughItsValuesAndIsKept) {
    struct Case {
        Gamesettings::Option option;
        const char* captions[3];
    } cases[] = {
        {Gamesettings::Invertlook, {"INVERT LOOK: OFF", "INVERT LOOK: ON", "INVERT LOOK: OFF"}},
        {Gamesettings::Lefthanded, {"LEFT-HANDED: OFF", "LEFT-HANDED: ON", "LEFT-HANDED: OFF"}},
        {Gamesettings::Textscale, {"TEXT SIZE: 100%", "TEXT SIZE: 125%", "TEXT SIZE: 150%"}},
        {Gamesettings::Framecap, {"FRAME CAP: OFF", "FRAME CAP: 60", "FRAME CAP: 30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Gamesettings::Key(c.option));
        for (int step = 0; step < 3; ++step) {
            EXPECT_EQ(Gamesettings::Caption(c.option), c.captions[step]);
            Gamesettings::cycle(c.option);
            // What the store holds is what a later launch reads.
            const int now = Gamesettings::value(c.option);
            EXPECT_EQ(rl::prefs::getInt(Gamesettings::Key(c.option)), now);
            // Memory and store are both moved to 0 before the old value is put back. If set
            // changed only memory, this Load would bring back the value that cycle had stored.
            Gamesettings::set(c.option, 0);
            Gamesettings::Load();
            EXPECT_EQ(Gamesettings::value(c.option), 0);
            // Written straight to the store, past Gamesettings, so memory still holds 0 and the
            // value can only come back through Load.
            rl::prefs::setInt(Gamesettings::Key(c.option), now);
            Gamesettings::Load();
            EXPECT_EQ(Gamesettings::value(c.option), now);
        }
    }
}

TEST_F(StoredSettings, DamagedStoredValuesAreClampedWithALine) {
    // Written directly to the store, as a damaged one would hold them. Textscale has the values 0
    // to 2, so 9 comes down to 2; -4 for Captions comes up to 0. Each repaired value logs one
    // warning, hence the count of 2.
    rl::prefs::setInt("Textscale", 9);
    rl::prefs::setInt("Captions", -4);
    rl::LogCapture log;
    Gamesettings::Load();
    EXPECT_EQ(Gamesettings::value(Gamesettings::Textscale), 2);
    EXPECT_EQ(Gamesettings::value(Gamesettings::Captions), 0);
    EXPECT_EQ(log.count(rl::LogLevel::Warning, "out of range"), 2);
}

TEST_F(StoredSettings, FrameCapFollowsTheCapAndEcoMode) {
    // A target of 0 means no cap. Eco mode brings 30 only while the cap is off: cap step 1 with
    // eco on stays at 60, so the player's explicit choice wins.
    struct Case {
        int cap, eco, fps;
    } cases[] = {{0, 0, 0}, {1, 0, 60}, {2, 0, 30}, {0, 1, 30}, {1, 1, 60}, {2, 1, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap step " << c.cap << ", eco " << c.eco);
        Gamesettings::set(Gamesettings::Framecap, c.cap);
        Gamesettings::set(Gamesettings::Ecomode, c.eco);
        // Read with no frame run in between, so set itself has to pass the new rate on to the
        // pacing.
        EXPECT_EQ(rl::pacing::targetFrameRate(), c.fps);
    }
}

TEST(Palette, ColourSafeHealthStaysApartByBrightnessAndMarkersLeaveRed) {
    // Weighted sum of the channels as the eye judges brightness, with green counting most. The
    // weights add up to 1: white gives 1, pure red about 0.21 and pure blue about 0.07, so two
    // colours can differ in hue and still be close here.
    auto brightness = [](rl::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    Gamesettings::set(Gamesettings::Colourblind, 1);
    // The argument is the share of health left, 1 for full and 0.1 for a tenth. The palette is
    // picked at the time of the call, so the option has to be set first.
    const rl::Color full = Gamesettings::Healthcolour(1), low = Gamesettings::Healthcolour(0.1f);
    EXPECT_GT(full.b, full.r) << "full health is blue, not green";
    EXPECT_GT(low.r, low.b) << "low health is vermilion";
    EXPECT_GT(std::fabs(brightness(full) - brightness(low)), 0.15f) << "apart by brightness alone";
    EXPECT_GT(Gamesettings::Enemymarkercolour().g, 0.5f) << "orange, not the red a red-blind player loses";
    // Serves the checks of the normal palette below and also cleans up, since this test has no
    // fixture to reset the settings.
    Gamesettings::set(Gamesettings::Colourblind, 0);
    EXPECT_GT(Gamesettings::Healthcolour(1).g, 0.8f);
    EXPECT_LT(Gamesettings::Enemymarkercolour().g, 0.3f);
}

TEST(Mirror, ControlsEndUpAsFarFromTheOtherEdge) {
    // A 1280-unit-wide parent; where the rectangle's left edge lands before and after.
    struct Case {
        const char* what;
        rl::Vec2 anchor, pivot, pos, size;
    } cases[] = {
        {"pinned bottom-right, centred pivot", {1, 0}, {0.5f, 0.5f}, {-150, 165}, {190, 190}},
        {"pinned bottom-left, pivot bottom-right", {0, 0}, {1, 0}, {300, 50}, {250, 250}},
        {"top-left, pivot top-left", {0, 1}, {0, 1}, {20, -18}, {190, 58}},
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {320, 64}},
    };
    const float W = 1280;
    // Holds only while both anchors are the same point, as then sizeDelta is the real width. First
    // case: 1280 - 150 - 0.5 * 190 = 1035, so the mirrored left edge must be 1280 - (1035 + 190) =
    // 55.
    auto leftEdge = [&](const rl::RectTransform& rt) {
        return rt.anchorMin.x * W + rt.anchoredPosition().x - rt.pivot.x * rt.sizeDelta.x;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rl::World w;
        rl::GameObject* o = w.createObject("Control");
        auto* rt = o->addComponent<rl::RectTransform>();
        rt->anchorMin = rt->anchorMax = c.anchor;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.size;
        rt->setAnchoredPosition(c.pos);
        const float before = leftEdge(*rt);
        Accessiblehud::Mirror(*rt);
        // The off-centre pivot of the second case is why negating the position is not enough. Its
        // left edge is 300 - 250 = 50 and must become 980; anchored to the right edge at -300 with
        // the same pivot, it would land at 1280 - 300 - 250 = 730.
        EXPECT_NEAR(leftEdge(*rt), W - (before + c.size.x), 1e-3f);
        EXPECT_EQ(rt->anchoredPosition().y, c.pos.y);
        EXPECT_EQ(rt->pivot, c.pivot) << "the pivot is the control's own (the stick's maths needs it)";
        // A second call undoes the first, so a control must be mirrored once per freshly loaded
        // layout.
        Accessiblehud::Mirror(*rt);
        EXPECT_NEAR(rt->anchoredPosition().x, c.pos.x, 1e-3f) << "twice is the layout again";
    }
}

TEST(Captions, SideOfASoundOutsideTheView) {
    const rl::Vec3 eye{0, 0, 0}, fwd{0, 0, 1}, right{1, 0, 0};
    struct Case {
        rl::Vec3 where;
        const char* side;
    } cases[] = {
        {{0, 0, 50}, ""},        {{20, 0, 50}, ""},       {{50, 0, 20}, "right"}, {{-50, 0, 20}, "left"},
        {{-50, 0, -20}, "left"}, {{5, 0, -50}, "behind"}, {{0, 0, 0}, ""},
    };
    // The eye looks along +z. The point (20, 0, 50) is about 22 degrees off that line and gets no
    // side, while (50, 0, 20) is about 68 degrees off and does. Behind the eye the larger offset
    // decides: (-50, 0, -20) is more left than behind, (5, 0, -50) the reverse. A sound at the eye
    // itself has no direction.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.where.x << ", " << c.where.z);
        EXPECT_EQ(Captions::Side(eye, fwd, right, c.where, 40), c.side);
    }
}

// The mission scene with the settings a player chose on the settings page.
struct MissionWithSettings : ::testing::Test {
    // Shared by all tests of the suite, so whatever a test changes in the world or in class-wide
    // state carries over unless SetUp or TearDown puts it back.
    static inline std::unique_ptr<rl::app::Engine> engine;
    static inline bool started = false;
    static void SetUpTestSuite() {
        engine = rltest::startGame(rltest::gameOptions("Menu", "settings_mission", 3));
        started = engine != nullptr;
    }
    static void TearDownTestSuite() {
        resetSettings();
        engine.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(started);
        resetSettings();
    }
    rl::World& world() { return engine->world(); }
    // Runs whole frames at 60 per second. Adding 0.5 rounds to the nearest frame, so a product
    // just under a whole number does not lose one: 0.05 s gives 3 frames, 0.3 s gives 18.
    void step(float seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) world().tick(1.0f / 60);
    }
    // Each call builds the mission scene anew, so a test can change settings and call it again to
    // see them applied to an untouched layout.
    void loadMission() {
        // Through the menu, as the game goes between missions.
        ASSERT_TRUE(rl::SceneLoader::manager()->loadSceneNow("Menu"));
        step(0.1f);
        ASSERT_TRUE(rl::SceneLoader::manager()->loadSceneNow("Ingame"));
        step(0.1f);
        ASSERT_TRUE(UIcontrol::Obj);
    }
    // Searches inactive objects too, because pages and panels are checked while hidden. A miss is
    // recorded as a failure with the name, and null is returned.
    rl::GameObject* named(const std::string& n) {
        rl::GameObject* o = world().findIncludingInactive(n);
        EXPECT_NE(o, nullptr) << n;
        return o;
    }
    rl::InputSystem* in() { return rl::Input::system(); }
    void connect() {
        in()->injectPadConnected(true);
        step(0.05f);
    }
    // One full press: three frames down, three frames up. The release matters, since without it
    // the next call would bring no change from up to down.
    void press(rl::PadButton b) {
        in()->injectPadButton(b, true);
        step(0.05f);
        in()->injectPadButton(b, false);
        step(0.05f);
    }
    // The engine lives on into the next test, so the pad is pulled out and a few frames run for
    // the game to notice. Levelselected is class-wide and goes back to 1 after tests that change
    // it.
    void TearDown() override {
        if (in() && in()->padConnected()) in()->injectPadConnected(false);
        step(0.05f);
        UIcontrol::Levelselected = 1;
    }
    /// The centre of a UI element on screen, pixels.
    rl::Vec2 centre(const std::string& n) {
        rl::GameObject* o = named(n);
        rl::RectTransform* rt = o ? o->getComponent<rl::RectTransform>() : nullptr;
        if (!rt) return {};
        // The rect is measured from the pivot in the element's own units. For a width of 250 with
        // the pivot at the right edge, x is -250 and the centre lies 125 units left of the pivot,
        // scaled to pixels before it is added.
        const rl::Rect r = rt->rect();
        const rl::Vec2 s = rt->screenScale();
        return rt->screenPivot() + rl::Vec2{(r.x + r.width / 2) * s.x, (r.y + r.height / 2) * s.y};
    }
};

TEST_F(MissionWithSettings, SettingsPageButtonsStepTheSettingsAndShowThem) {
    ASSERT_TRUE(rl::SceneLoader::manager()->loadSceneNow("Menu"));
    step(0.1f);
    Settingspage* page = Settingspage::Obj.get();
    ASSERT_NE(page, nullptr);
    // Fatal on purpose: the label helper below uses the option's number as an index into this list
    // without checking it.
    ASSERT_EQ(page->Optionlabels.size(), std::size_t(Gamesettings::Count)) << "one button per setting";
    page->Settingsup();
    step(0.5f);
    // A missing label gives a readable text that matches no caption, so the comparison fails
    // instead of the test crashing.
    auto label = [&](Gamesettings::Option o) {
        rl::GameObject* l = page->Optionlabels[std::size_t(o)];
        rl::Text* t = l ? l->getComponent<rl::Text>() : nullptr;
        return t ? t->text() : std::string("(no label)");
    };
    EXPECT_EQ(label(Gamesettings::Lefthanded), "LEFT-HANDED: OFF");
    EXPECT_EQ(label(Gamesettings::Padaimslowdown), "PAD AIM HELP: OFF") << "off by default";
    page->Cyclesetting(Gamesettings::Lefthanded);
    // Two steps from 0 reach value 2, the 150% caption; the single step on Lefthanded reaches ON.
    page->Cyclesetting(Gamesettings::Textscale);
    page->Cyclesetting(Gamesettings::Textscale);
    EXPECT_EQ(label(Gamesettings::Lefthanded), "LEFT-HANDED: ON");
    EXPECT_EQ(label(Gamesettings::Textscale), "TEXT SIZE: 150%");
    EXPECT_EQ(rl::prefs::getInt("Lefthanded"), 1);
    rl::LogCapture log;
    // Count is one past the last option, so the page has to refuse it and log one error rather
    // than reach beyond its labels.
    page->Cyclesetting(Gamesettings::Count);
    EXPECT_EQ(log.count(rl::LogLevel::Error, "no setting"), 1);
}

TEST_F(MissionWithSettings, LeftHandedLargeTextColourSafeHud) {
    loadMission();
    // Measured in the default layout and compared after the reload, so the test does not depend on
    // exact positions. The screen is 1280 wide, which makes 640 its middle.
    const rl::Vec2 fire = centre("Firebutton"), stick = centre("Joystick"), pause = centre("Pausebutton");
    const int killsSize = named("Targettext")->getComponent<rl::Text>()->fontSize;
    EXPECT_GT(fire.x, 640);
    EXPECT_LT(stick.x, 640);

    Gamesettings::set(Gamesettings::Lefthanded, 1);
    Gamesettings::set(Gamesettings::Textscale, 2);
    Gamesettings::set(Gamesettings::Colourblind, 1);
    // The reload starts from the unmirrored layout; mirroring the same objects again would swap
    // them back.
    loadMission();
    EXPECT_NEAR(centre("Firebutton").x, 1280 - fire.x, 1) << "fire on the left";
    EXPECT_NEAR(centre("Joystick").x, 1280 - stick.x, 1) << "the stick on the right";
    EXPECT_NEAR(centre("Pausebutton").x, 1280 - pause.x, 1);
    EXPECT_NEAR(centre("Firebutton").y, fire.y, 1);
    // Text size value 2 means 150%, hence the factor 1.5. The product is rounded to the nearest
    // whole size: 25 would become 38, not 37.
    EXPECT_EQ(named("Targettext")->getComponent<rl::Text>()->fontSize, int(std::lround(killsSize * 1.5f)));
    const rl::Color health = named("Healthvalue")->getComponent<rl::Image>()->color;
    EXPECT_GT(health.b, health.g) << "the colour-safe blue";
    // The colour is read straight after this call with no frame in between, so the call itself
    // must recolour the bar.
    UIcontrol::Obj->Showplayerhealth(20);
    const rl::Color hurt = named("Healthvalue")->getComponent<rl::Image>()->color;
    EXPECT_GT(hurt.r, hurt.b) << "orange when low";
}

TEST_F(MissionWithSettings, CaptionsShowWhatIsHeardOffScreenOnlyWhenOn) {
    loadMission();
    rl::Camera* cam = rl::Camera::main();
    ASSERT_NE(cam, nullptr);
    // Taken once and used for every sound below. That works because no frame runs until all the
    // captions are checked, so the camera cannot move in between.
    const rl::Vec3 eye = cam->transform().position(), ahead = cam->transform().forward(),
                   right = cam->transform().right();
    // Both lookups include inactive objects, because the captions object is switched off while
    // there are no lines.
    rl::Text* text = world().findIncludingInactive("Captions")->getComponentInChildren<rl::Text>(true);
    ASSERT_NE(text, nullptr);

    Captions::Heard("Gunfire", eye - right * 40);
    EXPECT_EQ(Captions::Obj->Lines().size(), 0u) << "captions are off by default";

    // Takes effect on the next sound, without loading the mission again.
    Gamesettings::set(Gamesettings::Captions, 1);
    Captions::Heard("Gunfire", eye + ahead * 60);
    EXPECT_EQ(Captions::Obj->Lines().size(), 0u) << "a shot in view needs no caption";
    // Lines keep the order in which they were heard. Heard adds the direction, Say does not, and
    // the repeated "Reloading" adds no second line.
    Captions::Heard("Gunfire", eye - right * 40);
    Captions::Heard("Gunfire", eye - ahead * 40);
    Captions::Say("Reloading");
    Captions::Say("Reloading");
    EXPECT_EQ(text->text(), "[Gunfire from the left]\n[Gunfire behind you]\n[Reloading]");
    EXPECT_TRUE(text->gameObject()->activeInHierarchy());
    step(2.6f);
    EXPECT_TRUE(Captions::Obj->Lines().empty()) << "lines go after their time";
    EXPECT_FALSE(text->gameObject()->activeInHierarchy());
}

}  // namespace

namespace {

// The pad through injected controller events, as SDL's game-controller layer
// delivers them. One engine for the whole file: the game's class-wide lists
// outlive a world.
TEST_F(MissionWithSettings, PadTriggersFireAndZoomButtonsJumpCrouchAndPause) {
    UIcontrol::Levelselected = 2;  // no tutorial holding controls back
    loadMission();
    connect();
    // Starting and stopping use different pull depths: 0.4 is too little to start firing but
    // enough to keep it going after a full pull. With a single threshold, a finger hovering near
    // it would make the gun stutter.
    in()->injectPadAxis(rl::PadAxis::RightTrigger, 0.4f);
    step(0.05f);
    EXPECT_FALSE(UIcontrol::Enableshoot) << "a finger resting on the trigger does not fire";
    in()->injectPadAxis(rl::PadAxis::RightTrigger, 1);
    step(0.05f);
    EXPECT_TRUE(UIcontrol::Enableshoot);
    in()->injectPadAxis(rl::PadAxis::RightTrigger, 0.4f);
    step(0.05f);
    EXPECT_TRUE(UIcontrol::Enableshoot) << "nor does easing off a little stop";
    in()->injectPadAxis(rl::PadAxis::RightTrigger, 0);
    step(0.05f);
    EXPECT_FALSE(UIcontrol::Enableshoot);

    // Zoom is a toggle, so its state is read first rather than assumed. The trigger is then held
    // for 18 frames; toggling on each of them would end where it began and fail the check.
    const bool zoomed = UIcontrol::Enablezoom;
    in()->injectPadAxis(rl::PadAxis::LeftTrigger, 1);
    step(0.3f);
    EXPECT_NE(UIcontrol::Enablezoom, zoomed) << "one pull, one toggle";
    in()->injectPadAxis(rl::PadAxis::LeftTrigger, 0);
    step(0.05f);

    // Jump follows the button while it is held, so it is checked between push and release; press()
    // would already have let go. Crouch flips on each press, so press() suits it.
    in()->injectPadButton(rl::PadButton::South, true);
    step(0.05f);
    EXPECT_TRUE(UIcontrol::CheckJump);
    in()->injectPadButton(rl::PadButton::South, false);
    step(0.05f);
    EXPECT_FALSE(UIcontrol::CheckJump);
    press(rl::PadButton::East);
    EXPECT_TRUE(UIcontrol::CheckCrouch);
    press(rl::PadButton::East);
    EXPECT_FALSE(UIcontrol::CheckCrouch);

    press(rl::PadButton::Start);
    EXPECT_EQ(rl::Time::timeScale(), 0) << "paused";
    EXPECT_TRUE(named("Pauseset")->activeSelf());
    // The second press has to get through while the time scale is 0, so pad input cannot depend on
    // game time moving.
    press(rl::PadButton::Start);
    EXPECT_EQ(rl::Time::timeScale(), 1);

    in()->injectPadAxis(rl::PadAxis::RightTrigger, 1);
    step(0.05f);
    // The trigger is never reported as released here, so the disconnection alone has to end the
    // shot.
    in()->injectPadConnected(false);
    step(0.05f);
    EXPECT_FALSE(UIcontrol::Enableshoot) << "a pad pulled out mid-shot stops firing";
}

TEST_F(MissionWithSettings, PadSteersAndPressesTheMenus) {
    ASSERT_TRUE(rl::SceneLoader::manager()->loadSceneNow("Menu"));
    step(0.6f);
    rl::GameObject* frame = named("Padfocus");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->activeSelf()) << "no frame without a pad";
    connect();
    Padmenu* nav = world().findIncludingInactive("MenuCanvas")->getComponent<Padmenu>();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->Focused(), nullptr);
    EXPECT_TRUE(frame->activeSelf());

    // The menu's layout: the settings button at the top right, the guns button below
    // it, PLAY to its left and MODES further left.
    auto name = [&] { return nav->Focused()->gameObject()->name(); };
    EXPECT_EQ(name(), "Settingsbutton") << "a new page starts at its top";
    press(rl::PadButton::DpadDown);
    EXPECT_EQ(name(), "Shopbutton");
    press(rl::PadButton::DpadLeft);
    EXPECT_EQ(name(), "Playbutton");
    // Held for 18 frames, yet the focus may move by one button only. The stick then returns to the
    // centre to end the push.
    in()->injectPadAxis(rl::PadAxis::LeftX, -1);  // the stick steps once per push
    step(0.3f);
    in()->injectPadAxis(rl::PadAxis::LeftX, 0);
    step(0.05f);
    EXPECT_EQ(name(), "Modesbutton");

    // To the settings button and in: the page opens, the menu's buttons under it are
    // out of reach, and the back button of the pad closes it.
    press(rl::PadButton::DpadRight);
    press(rl::PadButton::DpadRight);
    press(rl::PadButton::DpadUp);
    // Fatal because the next press activates whatever has the focus, and another button would open
    // something else.
    ASSERT_EQ(name(), "Settingsbutton");
    press(rl::PadButton::South);
    step(0.5f);
    EXPECT_TRUE(named("Settingspage")->activeInHierarchy());
    for (rl::Button* b : nav->Reachable())
        EXPECT_NE(b->gameObject()->name(), "Playbutton") << "covered by the settings page";
    press(rl::PadButton::East);
    // Gives the page time to finish closing before it is checked as inactive.
    step(1.2f);
    EXPECT_FALSE(named("Settingspage")->activeInHierarchy());
}

TEST(PadMenu, NearestButtonThatWay) {
    // The result is an index into this list, or -1 when nothing lies that way. Y grows upwards, so
    // {0, -1} means down. The starting point is itself in the list and must not be returned.
    const std::vector<rl::Vec2> c = {{100, 500}, {400, 500}, {400, 300}, {700, 320}, {100, 100}};
    struct Case {
        rl::Vec2 from, dir;
        int expected;
    } cases[] = {
        {{100, 500}, {1, 0}, 1},   // same row first
        {{400, 500}, {0, -1}, 2},  // straight below
        {{400, 300}, {1, 0}, 3},
        {{100, 500}, {0, -1}, 4},   // the one straight down beats a nearer one off to the side
        {{100, 500}, {-1, 0}, -1},  // nothing to the left
        {{700, 320}, {0, -1}, -1},  // lower, but far to the side: not down
    };
    // In the fourth case (400, 300) is about 361 away and (100, 100) is 400 away, yet the farther
    // one wins for being straight below. In the last, (400, 300) is only 20 lower but 300 to the
    // side, so it does not count as down.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from.x << "," << k.from.y << " toward " << k.dir.x << "," << k.dir.y);
        EXPECT_EQ(Padmenu::Nearest(k.from, k.dir, c), k.expected);
    }
}

}  // namespace
