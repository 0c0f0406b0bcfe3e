/*
 * Drives the loading screen frame by frame against real scene files and checks its bar, its number
 * and the scene switch. The fixture writes two small scenes to a temporary directory, opens the
 * first and offers a hidden loading set to the tests. The target scene is passed through the
 * static Levelname, and activating the set begins the load, so the name and the minimum time have
 * to be set first. A separate table test covers the arithmetic from progress to fill to
 * percentage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "game/GameClasses.h"
#include "mission/Loadinganim.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace {
struct LoadingScreen : ::testing::Test {
    void SetUp() override {
        rl::setLogQuiet(true);
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files, which TearDown deletes.
        dir = std::filesystem::temp_directory_path() / ("ridgeline_loading_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        write("Here", R"({"objects": [{"id": "a", "name": "Old"}]})");
        std::string objects;
        // Twelve objects at one per frame give the load enough frames for the later check of more
        // than three bar steps.
        for (int i = 0; i < 12; ++i)
            objects += std::string(i ? "," : "") + R"({"id": "o)" + std::to_string(i) + R"(", "name": "New"})";
        write("There", R"({"objects": [)" + objects + "]}");
        rl::game::setUpWorld(world, rl::EngineConfig{});
        scenes = world.system<rl::SceneManager>();
        scenes->setBuildList({{"Here", (dir / "Here.json").string()}, {"There", (dir / "There.json").string()}});
        ASSERT_TRUE(scenes->loadSceneNow("Here"));
        scenes->setAsyncSlice(1, 0);  // one object per frame, so the bar has steps to show
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const char* name, const std::string& text) {
        std::ofstream(dir / (std::string(name) + ".json")) << text;
    }

    /// A loading set as the callers build it: hidden, with a bar and a number.
    Loadinganim* loadingSet() {
        rl::GameObject* set = world.createObject("Loadingset");
        // Hidden before the component goes on, so the caller can still set the fields and the
        // scene name before activating it.
        set->setActive(false);
        auto* anim = set->addComponent<Loadinganim>();
        anim->Minimumseconds = 0;  // the bar follows the load alone
        anim->_ProgressBarSlider = world.createObject("Bar", &set->transform())->addComponent<rl::Image>();
        anim->_Loadingnumbertext = world.createObject("Number", &set->transform())->addComponent<rl::Text>();
        return anim;
    }
    std::filesystem::path dir;
    rl::World world;
    rl::SceneManager* scenes = nullptr;
};
}  // namespace

// The fill is progress plus 0.1, capped at 1: 0.4 gives 0.5 and 50, while 0.9 and 1 both give a
// full bar and 100.
TEST(LoadingBar, FillIsProgressPlusATenthAndTheNumberIsTruncated) {
    struct Case {
        float progress, fill;
        int number;
    } cases[] = {{0, 0.1f, 10}, {0.4f, 0.5f, 50}, {0.6f, 0.7f, 70}, {0.899f, 0.999f, 99}, {0.9f, 1, 100}, {1, 1, 100}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Loadinganim::Barfill(c.progress), c.fill, 1e-6f) << c.progress;
        EXPECT_EQ(Loadinganim::Percent(Loadinganim::Barfill(c.progress)), c.number) << c.progress;
    }
    EXPECT_EQ(Loadinganim::Percent(0.999f), 99) << "never rounded up";
}

TEST_F(LoadingScreen, AFastLoadStillShowsTheScreenForItsReadingTime) {
    Loadinganim* anim = loadingSet();
    anim->Minimumseconds = 1.5f;
    scenes->setAsyncSlice(1 << 20, 1);  // the whole scene in one frame
    Loadinganim::Levelname = "There";
    anim->gameObject()->setActive(true);
    // The reference turns false once the component is destroyed, which tells the loop that the old
    // scene has gone. The raw pointer must not be used after that.
    rl::Ref<Loadinganim> alive = anim;
    float seconds = 0, lastFill = 0;
    while (alive && seconds < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.tick(1.0f / 60);
        seconds += 1.0f / 60;
        if (!alive) break;
        const float fill = anim->_ProgressBarSlider->fillAmount();
        // At 0.75 seconds the fill may be at most 0.5, however far the load itself has come; the
        // small margin absorbs float error.
        EXPECT_LE(fill, seconds / 1.5f + 1e-4f) << "the bar runs no faster than the reading time";
        EXPECT_GE(fill, lastFill);
        lastFill = fill;
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(scenes->activeSceneName(), "There");
    EXPECT_GE(seconds, 1.5f - 1e-3f) << "the scene came in before the tip could be read";
    EXPECT_LT(seconds, 2.0f) << "and not much later";
    EXPECT_GT(lastFill, 0.95f) << "the bar was full when it went";
}

TEST_F(LoadingScreen, BarAndNumberFollowTheLoadUntilTheSceneSwitches) {
    Loadinganim* anim = loadingSet();
    Loadinganim::Levelname = "There";
    anim->gameObject()->setActive(true);
    EXPECT_EQ(Loadinganim::Obj.get(), anim);
    rl::Ref<Loadinganim> alive = anim;
    int frames = 0, steps = 0;
    float lastFill = 0, lastProgress = 0;
    // The file is read on a worker, so frames go by in real time until it is in.
    while (alive && frames < 3000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.tick(1.0f / 60);
        ++frames;
        if (!alive) break;
        const float fill = anim->_ProgressBarSlider->fillAmount();
        // The bar is drawn from the progress the load had when this frame's steps ran.
        EXPECT_NEAR(fill, std::min(1.0f, lastProgress + 0.1f), 1e-5f);
        // Saved after the tick because the next frame's fill is compared with it: 0.4 read here
        // means 0.5 on the bar one tick later.
        lastProgress = anim->_async.progress();
        // The small addition keeps a fill just below a whole percent, such as 0.699999, from
        // truncating to 69 instead of 70.
        EXPECT_EQ(anim->_Loadingnumbertext->text(), std::to_string(int(std::trunc(fill * 100 + 1e-3f))));
        EXPECT_GE(fill, lastFill);
        if (fill > lastFill) ++steps;
        lastFill = fill;
    }
    EXPECT_FALSE(alive) << "the loading set goes with the old scene";
    EXPECT_EQ(scenes->activeSceneName(), "There");
    EXPECT_GT(steps, 3) << "the bar moved in steps";
    EXPECT_EQ(Loadinganim::Levelname, "There") << "the name is kept for the next load";
}

TEST_F(LoadingScreen, EmptySceneNameLoadsNothingAndLeavesTheBarEmpty) {
    Loadinganim* anim = loadingSet();
    Loadinganim::Levelname.clear();
    // A fill left over from earlier shows that the screen empties the bar even when there is
    // nothing to load.
    anim->_ProgressBarSlider->setFillAmount(0.7f);
    anim->gameObject()->setActive(true);
    for (int i = 0; i < 30; ++i) world.tick(1.0f / 60);
    EXPECT_EQ(anim->_ProgressBarSlider->fillAmount(), 0.0f);
    EXPECT_EQ(anim->_Loadingnumbertext->text(), "");
    EXPECT_EQ(scenes->activeSceneName(), "Here");
    EXPECT_FALSE(scenes->loading());
}
