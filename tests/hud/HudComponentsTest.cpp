/*
 * Checks two HUD components: one ties a slider to a stored sensitivity, the other switches an
 * object's canvas parts along with the object. The sensitivity lives in three places, the slider,
 * the preference store and a static value, and the tests follow it between them. A slider move
 * reaches the component through a binding by method name, while showing the object loads the
 * stored value back into the slider. The fixture empties the store and resets the static value
 * before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/GameClasses.h"
#include "mission/Canvashandler.h"
#include "mission/Checkslidervalue.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UI.h"

namespace {

struct Hud : ::testing::Test {
    rl::World world;
    void SetUp() override {
        rl::setLogQuiet(true);
        // The static initialiser runs once per process, so the tests here share one directory; the
        // process id keeps parallel runs apart.
        static const std::string dir = [] {
            auto d = std::filesystem::temp_directory_path() / ("ridgeline_test_hud_" + std::to_string(::getpid()));
            std::filesystem::create_directories(d);
            return d.string();
        }();
        rl::prefs::open(dir);
        // Needed because the directory is shared: values stored by an earlier test would otherwise
        // be read as this one's.
        rl::prefs::deleteAll();
        rl::game::setUpWorld(world, rl::EngineConfig{});
        // A static member outlives the World, so it is put back by hand.
        Checkslidervalue::Sensitivityvalue = Checkslidervalue::kDefaultSensitivity;
    }
    void frame() { world.tick(1.0f / 60); }

    /// A hidden slider 0..10 with its component wired to the value change, as in the mission scene.
    Checkslidervalue* sliderObject() {
        rl::GameObject* o = world.createObject("Sensitivity");
        // Hidden while it is put together, so that the slider reference and the binding are in
        // place before the object is first shown.
        o->setActive(false);
        o->addComponent<rl::RectTransform>();
        auto* s = o->addComponent<rl::Slider>();
        // The maximum is raised before any value is set, so that values up to 10 fit.
        s->setMaxValue(10);
        auto* c = o->addComponent<Checkslidervalue>();
        c->_Slidervalue = s;
        rl::UIBinding b;
        b.target = c;
        // The method is looked up by this string, so it must match the name the component binds.
        b.method = "CheckSlidervaluefunc";
        s->onValueChanged.push_back(b);
        return c;
    }
};

TEST_F(Hud, FreshInstallShowsTheMiddleSensitivity) {
    Checkslidervalue* c = sliderObject();
    c->gameObject()->setActive(true);
    // With nothing stored, the default applies, halfway along 0 to 10.
    EXPECT_FLOAT_EQ(c->_Slidervalue->value(), 5);
    EXPECT_EQ(Checkslidervalue::Sensitivityvalue, 5);
    // Showing the slider writes nothing.
    EXPECT_FALSE(rl::prefs::hasKey("Sensitivityvalue"));
}

TEST_F(Hud, MovingTheSliderStoresTheValueRoundedUp) {
    struct Case {
        float moved;
        int stored;
    } cases[] = {{6.2f, 7}, {7.0f, 7}, {0.0f, 0}, {9.01f, 10}, {0.4f, 1}, {10.0f, 10}};
    Checkslidervalue* c = sliderObject();
    c->gameObject()->setActive(true);
    for (const Case& k : cases) {
        // Setting the value fires onValueChanged, which runs CheckSlidervaluefunc. It rounds up,
        // so 6.2 is stored as 7 and 0.4 as 1, while whole values such as 7.0 stay as they are.
        c->_Slidervalue->setValue(k.moved);
        EXPECT_EQ(rl::prefs::getInt("Sensitivityvalue"), k.stored) << "moved to " << k.moved;
        EXPECT_EQ(Checkslidervalue::Sensitivityvalue, k.stored) << "moved to " << k.moved;
    }
}

TEST_F(Hud, ReopeningTheSliderShowsTheStoredValue) {
    Checkslidervalue* c = sliderObject();
    c->gameObject()->setActive(true);
    c->_Slidervalue->setValue(6.2f);
    c->gameObject()->setActive(false);
    Checkslidervalue::Sensitivityvalue = 0;  // another scene's value in memory
    c->gameObject()->setActive(true);
    // The slider comes back at 7, not at 6.2, because only the rounded whole number was stored.
    EXPECT_FLOAT_EQ(c->_Slidervalue->value(), 7);
    EXPECT_EQ(Checkslidervalue::Sensitivityvalue, 7);
}

TEST_F(Hud, CreationReadsTheStoreAndAMissingSliderChangesNothing) {
    // Stored before the component exists, since its creation is what reads the value.
    rl::prefs::setInt("Sensitivityvalue", 2);
    rl::GameObject* o = world.createObject("Loose");
    auto* c = o->addComponent<Checkslidervalue>();
    EXPECT_EQ(Checkslidervalue::Sensitivityvalue, 2);
    rl::LogCapture log;
    // No slider was assigned, so the call only logs a line naming the missing field and leaves
    // both store and static value at 2.
    c->CheckSlidervaluefunc();
    EXPECT_EQ(rl::prefs::getInt("Sensitivityvalue"), 2);
    EXPECT_EQ(Checkslidervalue::Sensitivityvalue, 2);
    EXPECT_TRUE(log.contains("_Slidervalue"));
}

TEST_F(Hud, CanvasSwitchesWithItsObject) {
    rl::GameObject* o = world.createObject("Pages");
    auto* canvas = o->addComponent<rl::Canvas>();
    auto* caster = o->addComponent<rl::GraphicRaycaster>();
    auto* scaler = o->addComponent<rl::CanvasScaler>();
    o->addComponent<Canvashandler>();
    // Parts left off in the scene come on with the object.
    canvas->setEnabled(false);
    caster->setEnabled(false);
    o->setActive(false);
    o->setActive(true);
    EXPECT_TRUE(canvas->enabled());
    EXPECT_TRUE(caster->enabled());
    EXPECT_TRUE(scaler->enabled());
    o->setActive(false);
    // Hiding the object switches off the parts themselves, not just their visibility through the
    // object.
    EXPECT_FALSE(canvas->enabled());
    EXPECT_FALSE(caster->enabled());
    EXPECT_FALSE(scaler->enabled());
}

TEST_F(Hud, CanvasSwitchWithoutCanvasPartsIsHarmless) {
    rl::GameObject* o = world.createObject("Bare");
    // The object has a raycaster but no Canvas or CanvasScaler; the part that is present must
    // still follow the object.
    auto* caster = o->addComponent<rl::GraphicRaycaster>();
    o->addComponent<Canvashandler>();
    o->setActive(false);
    EXPECT_FALSE(caster->enabled());
    o->setActive(true);
    EXPECT_TRUE(caster->enabled());
}

}  // namespace
