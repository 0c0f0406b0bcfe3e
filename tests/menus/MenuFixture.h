#pragma once
// The generated menu scene, loaded the way the launcher loads it, headless, with
// a store of its own that each test empties; the choices carried between scenes
// start at their launch values.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Engine.h"
#include "menus/Menupage.h"
#include "menus/Settingspage.h"
#include "menus/Upgradepage.h"
#include "mission/UIcontrol.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "tests/common/GameStart.h"

namespace rltest {

struct MenuScene : ::testing::Test {
    static inline std::unique_ptr<rl::app::Engine> engine;
    static inline bool started = false;

    static void SetUpTestSuite() {
        engine = rltest::startGame(rltest::gameOptions("Menu", "menus", 5));
        started = engine != nullptr;
    }
    static void TearDownTestSuite() { engine.reset(); }

    /// A fresh install entering the menu scene for the first time since launch.
    void SetUp() override {
        ASSERT_TRUE(started);
        rl::prefs::deleteAll();
        Menupage::Isstarted = false;
        Menupage::Checkistwoway = Menupage::Missionmode = Menupage::Nightmode = false;
        Menupage::IsMultiplayer = Menupage::IsFromChallengespage = Menupage::IsFromDayNightmodepage = false;
        Upgradepage::Gunindexvalue = 0;
        Upgradepage::Showhandanim = false;
        UIcontrol::Levelselected = 1;
        Settingspage::IsMute = false;
        rl::AudioListener::setVolume(1);
        reload();
    }
    void reload() {
        ASSERT_TRUE(rl::SceneLoader::manager()->loadSceneNow("Menu"));
        ASSERT_TRUE(Menupage::Obj) << "the menu page registers itself";
        step(0.05f);
    }

    rl::World& world() { return engine->world(); }
    /// Runs frames of 1/60 s for `seconds` of game time.
    void step(float seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) world().tick(1.0f / 60);
    }
    rl::GameObject* named(const std::string& name) {
        rl::GameObject* o = world().findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    bool shown(const std::string& name) {
        rl::GameObject* o = named(name);
        return o && o->activeInHierarchy();
    }
    /// The number of clicks the menu's click sound has started so far.
    int clicks() {
        int n = 0;
        if (auto* a = world().system<rl::AudioSystem>())
            for (const rl::PlayRecord& r : a->played()) n += r.clip.find("ui_click") != std::string::npos;
        return n;
    }
};

}  // namespace rltest
