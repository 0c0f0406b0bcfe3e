/*
 * Plays whole missions against the mission controller in a small world, from winning and dying to
 * video revives, pausing and going home, and checks the pages, the saved cash and the unlocked
 * missions. SetUp empties the store, points the advert link at a recorder and creates the ad
 * service, player and soldiers; makeController then builds the controller with its pages, and run
 * moves the world on in equal frames. Cash and unlocked missions live in the preferences, while
 * the selected mission and the kill counters are statics of UIcontrol that outlive a test.
 * Counters must therefore be set after the controller starts, because its start clears them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StandIns.h"
#include "StoreFixture.h"
#include "game/GameClasses.h"
#include "menus/Upgradepage.h"
#include "mission/AdvertLink.h"
#include "mission/Loadinganim.h"
#include "mission/UIcontrol.h"
#include "platform/ads/Ads.h"
#include "platform/audio/Audio.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "services/AD_Wrapper.h"

using namespace rltest;
namespace prefs = rl::prefs;

namespace {

/// Stands in for the advert manager: records announcements, holds the gated
/// continuations until the test lets them go, and hands videos to the real ad
/// display service as the advert manager does.
struct RecordingAdverts : AdvertLink {
    std::vector<PageType> pages;
    // With a flag off, the continuation runs inside the call and the test sees the result at once.
    // With it on, the flow stops there until the test calls the held function.
    bool holdRating = false, holdUnlockOffer = false;
    std::function<void()> heldRating, heldUnlock;
    void RunActions(PageType page, int, int score) override {
        pages.push_back(page);
        // Sits in the recorder so that each announcement in each test is checked, not just those a
        // test looks at.
        EXPECT_EQ(score, 0);
    }
    void ShowRatePopWithCallback(int, std::function<void()> c) override {
        if (holdRating)
            heldRating = std::move(c);
        else
            c();
    }
    void CheckUpgradeUnlockPopup(int, std::function<void()> c) override {
        if (holdUnlockOffer)
            heldUnlock = std::move(c);
        else
            c();
    }
    void ShowRewarded(std::function<void()> onEarned) override {
        // Once the ad service object is destroyed the handle is empty and the request is dropped:
        // onEarned never runs, so no reward follows.
        if (AD_Wrapper* ads = AD_Wrapper::instance.get()) ads->ShowRewarded(std::move(onEarned));
    }
    void ShowFakeLoading(bool) override {}
    void ShowMoreGames() override {}
    void Privacypolicybuttonfunction() override {}
    void Termsofserviceuttonfunction() override {}
    // Counts since the list was last cleared; tests clear it to look at a single step.
    int count(PageType p) const { return int(std::count(pages.begin(), pages.end(), p)); }
};

struct MissionFlow : ::testing::Test {
    void SetUp() override {
        openEmptyStore();
        registerStandIns();
        // Makes the result independent of the machine's own network, since the resume video is not
        // shown offline.
        rl::device::setReachabilityOverride(rl::device::NetworkReachability::ViaLocalAreaNetwork);
        Upgradepage::Initializedata();
        // A static that winning mission 3 sets to true, so a value left by an earlier test has to
        // go.
        Upgradepage::Showhandanim = false;
        UIcontrol::Levelselected = 1;
        // Set before a controller exists, because the controller announces PageType::InGame when
        // it starts.
        AdvertLink::instance = &adverts;
        rl::game::setUpWorld(world, rl::engineConfig());

        ads = world.createObject("Ads")->addComponent<AD_Wrapper>();
        world.system<rl::ads::AdsSystem>()->setPresenter(rl::ads::makeSilentPresenter());
        player = world.createObject("Player")->addComponent<FakePlayer>();
        // makeController hands these three to the controller, whose resume and failed pages freeze
        // them.
        for (int i = 0; i < 3; ++i) agents.push_back(world.createObject("Soldier")->addComponent<FakeAgent>());
        run(1.0f);  // the house adverts fill
    }
    void TearDown() override {
        // The recorder is declared after the world and so is destroyed before it. Clearing the
        // link here keeps the world's teardown from reaching a recorder that is gone.
        AdvertLink::instance = nullptr;
        // The override reaches beyond this fixture's world, so it is taken back rather than left
        // for the next test.
        rl::device::setReachabilityOverride(std::nullopt);
        world.setTimeScale(1);
    }

    // Pages start hidden by default, so a later activeSelf check shows that the controller opened
    // them.
    rl::GameObject* page(const char* name, bool active = false) {
        rl::GameObject* o = world.createObject(name);
        o->setActive(active);
        return o;
    }
    rl::Text* text(const char* name) { return world.createObject(name)->addComponent<rl::Text>(); }
    rl::Image* image(const char* name) { return world.createObject(name)->addComponent<rl::Image>(); }

    /// The mission controller with its pages, for mission `mission` of the reward table below.
    UIcontrol* makeController(int mission, const std::function<void(UIcontrol*)>& beforeStart = {}) {
        UIcontrol::Levelselected = mission;
        rl::GameObject* o = world.createObject("UIcontrol");
        // The object stays inactive while its fields are filled, so the controller finds its
        // pages, texts and tables in place when it is switched on below.
        o->setActive(false);
        ui = o->addComponent<UIcontrol>();
        ui->Allcontrols = page("Allcontrols", true);
        ui->Levelcompleteset = page("Levelcompleteset");
        ui->Pauseset = page("Pauseset");
        ui->Resumepageset = page("Resumepageset");
        ui->Loadingset = page("Loadingset");
        ui->Levelstatustitle = image("Title");
        ui->Levelstatustitle->gameObject()->addComponent<rl::RectTransform>();
        ui->Levelcompletespr = std::make_shared<rl::Sprite>();
        // The two title sprites differ in size, so a check of the title's size also tells whether
        // it was fitted to the sprite shown.
        ui->Levelcompletespr->rect = {0, 0, 420, 96};
        ui->Levelfailspr = std::make_shared<rl::Sprite>();
        ui->Levelfailspr->rect = {0, 0, 380, 90};
        ui->Totalkills = text("Totalkills");
        ui->Totalheadshots = text("Totalheadshots");
        ui->Totalreward = text("Totalreward");
        ui->Nextbuttontext = text("Nextbuttontext");
        ui->Totalcoinstext = text("Totalcoinstext");
        ui->Targettext = text("Targettext");
        ui->Loadingtext = text("Loadingtext");
        ui->Resumefillimg = image("Resumefill");
        ui->Healthvalue = image("Health");
        ui->RandomLoadingtexts = {"Breathe out before the shot.", "Head shots end fights early."};
        // Rewards are indexed by the mission number itself, with entry 0 as a filler: mission 2
        // earns 200. The health table below starts at mission 1, so mission 5 reads its last
        // entry, 140.
        ui->LevelRewardvalues = {0, 100, 200, 300, 400, 500};
        ui->LevelHealthvalues = {100, 110, 120, 130, 140};
        for (FakeAgent* a : agents) ui->AllAIagents.push_back(a);
        // Runs after the defaults and before activation, so a test can add or replace fields that
        // the controller reads at its start.
        if (beforeStart) beforeStart(ui);
        o->setActive(true);
        return ui;
    }
    void run(float seconds, float dt = 0.02f) {
        // The small margin keeps float rounding from adding a frame: 0.1 s at 0.02 gives five
        // ticks. A length that is no multiple of dt is rounded up, so 0.05 s gives three ticks.
        for (float t = 0; t < seconds - 1e-5f; t += dt) world.tick(dt);
    }
    // True only when all soldiers are frozen. A false result therefore means that at least one is
    // free, not that all are.
    bool allFrozen() const {
        for (FakeAgent* a : agents)
            if (!a->frozen) return false;
        return true;
    }

    rl::World world;
    RecordingAdverts adverts;
    AD_Wrapper* ads = nullptr;
    FakePlayer* player = nullptr;
    std::vector<FakeAgent*> agents;
    UIcontrol* ui = nullptr;
};
}  // namespace

TEST_F(MissionFlow, CompletionPaysAndUnlocksOnlyTheFirstTimeTheNewestMissionIsWon) {
    // A win counts as new only when the mission equals the number unlocked. With 4 open, winning
    // mission 4 gives 1000 + 400 and opens 5; with 5 open, winning mission 2 leaves both values
    // alone.
    struct Case {
        int unlocked, mission;
        int wantUnlocked, wantCash;
        bool handAnim;
    } cases[] = {
        {4, 4, 5, 1000 + 400, false},  // the newest open mission: paid and the next one opens
        {5, 2, 5, 1000, false},        // a replay shows its reward but pays nothing
        {3, 3, 4, 1000 + 300, true},   // after mission 3 the upgrade page points at a gun
        {6, 5, 6, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission << " with " << c.unlocked << " open");
        // The cases share one store and one recorder, so what the previous case changed is set
        // again before the controller starts.
        prefs::setInt("Totalmissionsunlocked", c.unlocked);
        prefs::setInt("Totalcash", 1000);
        Upgradepage::Showhandanim = false;
        adverts.pages.clear();
        makeController(c.mission);
        run(0.1f);
        // Must follow the start of the controller, which sets both counters to zero.
        UIcontrol::Noofenemieskilled = 7;
        UIcontrol::Noofheadshots = 2;
        // Stops time and opens the pause page first, so the checks below show that completion
        // itself closes the page and restarts time.
        ui->Showpauseset();
        ui->ShowLevelComplete();

        EXPECT_EQ(prefs::getInt("Totalmissionsunlocked"), c.wantUnlocked);
        EXPECT_EQ(Upgradepage::CheckCash(), c.wantCash);
        EXPECT_EQ(Upgradepage::Showhandanim, c.handAnim);
        EXPECT_EQ(ui->Nextbuttontext->text(), "NEXT");
        EXPECT_EQ(ui->Totalkills->text(), "7");
        EXPECT_EQ(ui->Totalheadshots->text(), "2");
        // The page shows the mission's reward even when it is not paid: replaying mission 2 shows
        // 200 while the cash stays at 1000.
        EXPECT_EQ(ui->Totalreward->text(), std::to_string(100 * c.mission));
        EXPECT_EQ(ui->Totalcoinstext->text(), std::to_string(c.wantCash));
        EXPECT_EQ(ui->Levelstatustitle->sprite, ui->Levelcompletespr);
        EXPECT_EQ(ui->Levelstatustitle->rectTransform()->sizeDelta, rl::Vec2(420, 96));
        EXPECT_TRUE(ui->Levelcompleteset->activeSelf());
        EXPECT_FALSE(ui->Allcontrols->activeSelf());
        EXPECT_FALSE(ui->Pauseset->activeSelf());
        EXPECT_EQ(world.time().timeScale, 1.0f) << "a mission never ends with time stopped";
        EXPECT_FALSE(allFrozen()) << "the complete page leaves the soldiers alone";
        // Announced once by the controller's start; completing the mission must not announce play
        // again.
        EXPECT_EQ(adverts.count(PageType::InGame), 1);
        EXPECT_EQ(adverts.count(PageType::LCPage), 1);
        // The old controller is removed, with a tick to let it go, before the next case builds its
        // own.
        world.destroy(ui->gameObject());
        run(0.02f);
    }
}

TEST_F(MissionFlow, EachMissionSetsTheAmbienceOfItsMap) {
    auto clip = [](const char* name) {
        // The clips hold the same silence, so the comparison below rests on which clip object is
        // set and not on its samples.
        return rl::AudioClip::fromSamples(std::vector<float>(64, 0.0f), 1, 8000, name);
    };
    // Mission n takes entry n - 1 of the list: mission 1 gets harbour and mission 2 gets forest.
    // Mission 3 would need entry 2 of a two-entry list, so the source keeps the clip it came with.
    const auto fallback = clip("wind"), harbour = clip("harbour"), forest = clip("forest");
    struct Case {
        int mission;
        const std::shared_ptr<rl::AudioClip>* expected;
    } cases[] = {{1, &harbour}, {2, &forest}, {3, &fallback}};  // mission 3 is past the list
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        // Filled by the hook while makeController runs, and therefore valid once that call has
        // returned.
        rl::AudioSource* source = nullptr;
        makeController(c.mission, [&](UIcontrol* u) {
            source = world.createObject("Ambience")->addComponent<rl::AudioSource>();
            source->playOnAwake = false;
            source->loop = true;
            source->clip = fallback;
            u->Ambiencesource = source;
            u->Levelambiences = {harbour, forest};
        });
        run(0.1f);
        EXPECT_EQ(source->clip, *c.expected);
    }
}

TEST_F(MissionFlow, CompletePageWaitsForTheRatingPromptAndOpensOnce) {
    prefs::setInt("Totalmissionsunlocked", 1);
    makeController(1);
    run(0.1f);
    adverts.holdRating = true;
    ui->ShowLevelComplete();
    // The page and the payment both belong to the continuation, so neither may happen while the
    // prompt is open.
    EXPECT_FALSE(ui->Levelcompleteset->activeSelf());
    EXPECT_EQ(Upgradepage::CheckCash(), 0);
    // Fatal on purpose: calling an empty std::function would throw in the next step.
    ASSERT_TRUE(adverts.heldRating);
    adverts.heldRating();
    EXPECT_TRUE(ui->Levelcompleteset->activeSelf());
    EXPECT_EQ(Upgradepage::CheckCash(), 100);
    EXPECT_EQ(prefs::getInt("Totalmissionsunlocked"), 2);

    AdvertLink::instance = nullptr;  // no advert manager: the page opens at once
    // Hidden by hand so that a second opening can be seen.
    ui->Levelcompleteset->setActive(false);
    ui->ShowLevelComplete();
    EXPECT_TRUE(ui->Levelcompleteset->activeSelf());
    // Two missions are open by now and mission 1 is no longer the newest, so this win is treated
    // as a replay.
    EXPECT_EQ(Upgradepage::CheckCash(), 100) << "won already: nothing paid twice";
}

TEST_F(MissionFlow, ResumeOfferCountsDownInPhysicsStepsAndFailsWhenItRunsOut) {
    prefs::setInt("Totalcash", 250);
    makeController(2);
    run(0.1f);
    UIcontrol::Noofenemieskilled = 3;
    UIcontrol::Noofheadshots = 1;
    ui->Registerdeath();
    EXPECT_TRUE(ui->Resumepageset->activeSelf());
    EXPECT_TRUE(ui->Isresumepageopened);
    EXPECT_TRUE(allFrozen());
    EXPECT_EQ(adverts.count(PageType::PreLF), 1);

    run(1.0f);
    // The tolerance allows one physics step of 0.02 s either way. For the ring that is 0.02 / 5 =
    // 0.004 of its fill, hence 0.005 in the next check.
    EXPECT_NEAR(ui->timervalue, 4.0f, 0.021f);
    EXPECT_NEAR(ui->Resumefillimg->fillAmount(), 0.8f, 0.005f);
    run(1.5f);
    EXPECT_NEAR(ui->Resumefillimg->fillAmount(), 0.5f, 0.005f) << "the ring empties over five seconds";
    world.setTimeScale(0);  // no physics step: the offer waits
    run(3.0f);
    EXPECT_NEAR(ui->Resumefillimg->fillAmount(), 0.5f, 0.005f);
    world.setTimeScale(1);
    // Running time is now 1.0 + 1.5 + 2.4 = 4.9 s, just short of the five seconds; the 0.2 s
    // further down takes it past the end. The three paused seconds do not count.
    run(2.4f);
    EXPECT_TRUE(ui->Isresumepageopened);
    EXPECT_FALSE(ui->Levelcompleteset->activeSelf());
    run(0.2f);

    EXPECT_FALSE(ui->Isresumepageopened);
    EXPECT_FALSE(ui->Resumepageset->activeSelf());
    // The timer is wound back when the offer closes, so the next offer starts with its full time.
    EXPECT_EQ(ui->timervalue, UIcontrol::kResumeSeconds);
    EXPECT_TRUE(ui->Levelcompleteset->activeSelf());
    EXPECT_EQ(ui->Nextbuttontext->text(), "RETRY");
    EXPECT_EQ(ui->Totalkills->text(), "3");
    EXPECT_EQ(ui->Totalheadshots->text(), "1");
    EXPECT_EQ(ui->Totalreward->text(), "0");
    EXPECT_EQ(ui->Totalcoinstext->text(), "250");
    EXPECT_EQ(ui->Levelstatustitle->sprite, ui->Levelfailspr);
    // Unlike the complete page, the failed page leaves the soldiers frozen.
    EXPECT_TRUE(allFrozen());
    EXPECT_EQ(adverts.count(PageType::LFPage), 1);
    EXPECT_EQ(Upgradepage::CheckCash(), 250);
    EXPECT_EQ(prefs::getInt("Totalmissionsunlocked"), 1);
}

TEST_F(MissionFlow, VideoRevivesTwiceAndTheThirdDeathFailsAtOnce) {
    makeController(2);
    run(0.1f);
    for (int death = 1; death <= 2; ++death) {
        SCOPED_TRACE(testing::Message() << "death " << death);
        player->IsDead = true;
        player->hitpoints = 0;
        ui->Registerdeath();
        ASSERT_TRUE(ui->Isresumepageopened);
        run(1.0f);
        // Remembered because the countdown must neither run nor restart while the video plays.
        const float left = ui->timervalue;
        ui->Watchvideobuttonclicked();
        run(2.0f);
        EXPECT_EQ(player->revives, death - 1) << "no reward before the video ends";
        EXPECT_NEAR(ui->timervalue, left, 1e-4f) << "the game stands still under the video";
        // Together with the two seconds above this makes six, enough for the video to end and the
        // reward to arrive.
        run(4.0f);
        EXPECT_EQ(player->revives, death);
        EXPECT_FALSE(player->IsDead);
        // A revive gives half of the 100 hit points, and the bar has to agree: 50 / 100 = 0.5.
        EXPECT_EQ(player->hitpoints, 50.0f);
        EXPECT_EQ(ui->Healthvalue->fillAmount(), 0.5f);
        EXPECT_FALSE(ui->Isresumepageopened);
        EXPECT_FALSE(ui->Resumepageset->activeSelf());
        EXPECT_FALSE(allFrozen());
        // One announcement comes from the controller's start and one from each revive, so the
        // second revive makes it three.
        EXPECT_EQ(adverts.count(PageType::InGame), death + 1);
        // Longer than the five-second offer: a countdown still running after the revive would open
        // the failed page within this time.
        run(6.0f);
        EXPECT_FALSE(ui->Levelcompleteset->activeSelf()) << "a revived player keeps playing";
    }
    // Resumecount goes up with each death, the refused one included. At 3 the offer page is
    // skipped, which is why PreLF stays at two announcements.
    ui->Registerdeath();
    EXPECT_EQ(ui->Resumecount, 3);
    EXPECT_FALSE(ui->Resumepageset->activeSelf());
    EXPECT_TRUE(ui->Levelcompleteset->activeSelf());
    EXPECT_EQ(ui->Nextbuttontext->text(), "RETRY");
    EXPECT_EQ(adverts.count(PageType::PreLF), 2);
}

TEST_F(MissionFlow, ResumeWithTheBodyGoneRevivesNothingAndStillFillsTheBar) {
    makeController(2);
    run(0.1f);
    ASSERT_EQ(PlayerLink::instance, player);
    // Only the body goes; the controller stays and must cope with an empty player handle.
    world.destroy(player->gameObject());
    run(0.1f);
    EXPECT_EQ(PlayerLink::instance, nullptr) << "the handle goes with the body";
    ui->Registerdeath();
    // Called directly, as the video's reward would call it, so that this test needs no video.
    ui->Resumegame();
    EXPECT_FALSE(ui->Isresumepageopened);
    // The bar is set to the revive value without asking the body, so it fills even when there is
    // none.
    EXPECT_EQ(ui->Healthvalue->fillAmount(), 0.5f);
}

TEST_F(MissionFlow, ResumeVideoGivesNothingOfflineClosedEarlyOrAfterTheOfferEnded) {
    makeController(2);
    run(0.1f);
    auto* sys = world.system<rl::ads::AdsSystem>();

    rl::device::setReachabilityOverride(rl::device::NetworkReachability::NotReachable);
    ui->Registerdeath();
    // The offer is open but the network is not, so the button must not start a video.
    ui->Watchvideobuttonclicked();
    EXPECT_FALSE(sys->showing());
    rl::device::setReachabilityOverride(rl::device::NetworkReachability::ViaLocalAreaNetwork);

    ui->Watchvideobuttonclicked();
    ASSERT_TRUE(sys->showing());
    // The video is still running at this point; the revive test shows no reward even after two
    // seconds of it.
    run(1.0f);
    sys->closeClicked();
    run(0.1f);
    EXPECT_EQ(player->revives, 0);
    EXPECT_TRUE(ui->Isresumepageopened) << "the offer stays open after a skipped video";

    // The revive arriving after the failed page opened changes nothing.
    ui->HideResumepage();
    ui->ShowLevelFail();
    // Capture starts after the failed page has opened, so the one warning counted below comes from
    // the late revive.
    rl::LogCapture log;
    ui->Resumegame();
    EXPECT_EQ(player->revives, 0);
    // A refused revive must not free the soldiers behind the failed page.
    EXPECT_TRUE(allFrozen());
    EXPECT_EQ(log.count(rl::LogLevel::Warning, "no longer open"), 1);
}

TEST_F(MissionFlow, CashVideoOnTheResultPagePaysEachTimeItIsWatched) {
    prefs::setInt("Totalcash", 40);
    makeController(2);
    run(0.1f);
    // Failing pays nothing, so the balance still starts from 40 and the rounds give 1040 and 2040.
    ui->ShowLevelFail();
    for (int round = 1; round <= 2; ++round) {
        ui->WatchvideGetReward();
        run(6.0f);
        EXPECT_EQ(Upgradepage::CheckCash(), 40 + 1000 * round);
        EXPECT_EQ(ui->Totalcoinstext->text(), std::to_string(40 + 1000 * round));
    }
    // Switching rewarded videos off in the service has to stop the payment as well, so the balance
    // stays at 2040.
    ads->RewardedEnabled = false;
    ui->WatchvideGetReward();
    run(6.0f);
    EXPECT_EQ(Upgradepage::CheckCash(), 2040);

    // Destroying the service empties AD_Wrapper::instance, and the recorder then drops the request
    // without running its reward.
    world.destroy(ads->gameObject());
    run(0.02f);
    ui->WatchvideGetReward();  // no ad display service: the button does nothing
    ui->Watchvideobuttonclicked();
    run(0.1f);
    EXPECT_EQ(Upgradepage::CheckCash(), 2040);
}

TEST_F(MissionFlow, GoingHomeFromEitherPageLoadsTheMenuWithATip) {
    makeController(3);
    run(0.1f);
    ui->ShowLevelComplete();
    // Drops what the start and the win announced, so that only the announcement of going home is
    // left to count.
    adverts.pages.clear();
    adverts.holdUnlockOffer = true;
    rl::LogCapture log;
    // A static that may hold a name from before; clearing it proves that going home writes "Menu".
    Loadinganim::Levelname.clear();
    ui->Gotohomenow();
    EXPECT_EQ(log.count("Exists in this...3"), 1);
    EXPECT_FALSE(ui->Loadingset->activeSelf()) << "waits for the gun-unlock offer";
    ASSERT_TRUE(adverts.heldUnlock);
    adverts.heldUnlock();
    EXPECT_TRUE(ui->Loadingset->activeSelf());
    EXPECT_EQ(Loadinganim::Levelname, "Menu");
    // The tip is picked at random, so either of the two texts is accepted.
    EXPECT_NE(std::find(ui->RandomLoadingtexts.begin(), ui->RandomLoadingtexts.end(), ui->Loadingtext->text()),
              ui->RandomLoadingtexts.end());
    ASSERT_EQ(adverts.pages.size(), 1u);
    EXPECT_EQ(adverts.pages[0], PageType::LC);

    ui->Loadingset->setActive(false);
    adverts.pages.clear();
    // holdUnlockOffer is still on here, yet the loading page must open at once: leaving from the
    // failed page does not wait for the gun-unlock offer.
    ui->ShowLevelFail();
    adverts.pages.clear();
    ui->Gotohomenow();
    EXPECT_TRUE(ui->Loadingset->activeSelf());
    ASSERT_EQ(adverts.pages.size(), 1u);
    EXPECT_EQ(adverts.pages[0], PageType::LF);
}

TEST_F(MissionFlow, PauseStopsTimeAndTheCounterTextShowsTheTargetAfterOneSecond) {
    makeController(2);
    // Added after the controller, whose start sets the target to zero. Each spawner then adds one
    // in its own start, which gives the 4 below.
    for (int i = 0; i < 4; ++i) world.createObject("Spawner")->addComponent<FakeSpawner>();
    run(0.9f);
    // Checked on both sides of the one-second mark, at 0.9 s and 1.1 s. The delay lets the
    // spawners count themselves in before the target is shown.
    EXPECT_EQ(ui->Targettext->text(), "");
    run(0.2f);
    EXPECT_EQ(ui->Targettext->text(), "0 / 4");
    ui->Showpauseset();
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(ui->Pauseset->activeSelf());
    ui->Hidepauseset();
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_FALSE(ui->Pauseset->activeSelf());
}

TEST_F(MissionFlow, NewControllerResetsTheCountersButKeepsMissionAndJump) {
    // Leftovers as a previous mission would leave them in the statics.
    UIcontrol::Leveltarget = 9;
    UIcontrol::Noofenemieskilled = 4;
    UIcontrol::Noofheadshots = 2;
    UIcontrol::Enableshoot = UIcontrol::Enablezoom = UIcontrol::CheckCrouch = UIcontrol::CheckJump = true;
    makeController(6);
    // No tick has run yet: the reset happens as makeController switches the object on, so spawners
    // starting later count from zero.
    EXPECT_EQ(UIcontrol::Obj.get(), ui);
    EXPECT_EQ(UIcontrol::Leveltarget, 0);
    EXPECT_EQ(UIcontrol::Noofenemieskilled, 0);
    EXPECT_EQ(UIcontrol::Noofheadshots, 0);
    EXPECT_FALSE(UIcontrol::Enableshoot || UIcontrol::Enablezoom || UIcontrol::CheckCrouch);
    EXPECT_TRUE(UIcontrol::CheckJump);
    EXPECT_EQ(UIcontrol::Levelselected, 6);
    // A new controller does not clear this flag, so the test has to put it back for those that
    // follow.
    UIcontrol::CheckJump = false;
}

TEST_F(MissionFlow, MissionPastTheTablesIsRefusedWithAnErrorLine) {
    prefs::setInt("Totalmissionsunlocked", 6);
    prefs::setInt("Totalcash", 10);
    makeController(6);  // the reward table stops at mission 5, the health table too
    run(0.1f);
    // Opened after the start, so the totals below hold only the errors of these calls.
    rl::LogCapture log;
    ui->ShowLevelComplete();
    EXPECT_EQ(log.count(rl::LogLevel::Error, "past the reward table"), 1);
    EXPECT_EQ(ui->Totalreward->text(), "0");
    EXPECT_EQ(Upgradepage::CheckCash(), 10);
    EXPECT_EQ(prefs::getInt("Totalmissionsunlocked"), 7) << "the win still opens the next mission";
    // Past its end the health table gives its last value, so soldiers still get usable health,
    // while the reward falls to 0.
    EXPECT_EQ(ui->Levelhealth(), 140);
    EXPECT_EQ(log.count(rl::LogLevel::Error, "past the soldier health table"), 1);
    // Mission 0 would read entry -1. It is refused like a mission past the end, with the last
    // value and another error line.
    UIcontrol::Levelselected = 0;
    EXPECT_EQ(ui->Levelhealth(), 140);
    UIcontrol::Levelselected = 5;
    EXPECT_EQ(ui->Levelhealth(), 140);
    EXPECT_EQ(ui->Levelreward(), 500);
    // One error from the reward and two from health, for missions 6 and 0. Mission 5 reads the
    // last entry of both tables and adds none.
    EXPECT_EQ(log.count(rl::LogLevel::Error), 3);
}

TEST_F(MissionFlow, SpaceCompletesTheMissionOnlyWithDeveloperKeys) {
    makeController(2);
    run(0.1f);
    // The refused press comes first, since a completed mission would leave the page open and hide
    // the difference.
    for (bool dev : {false, true}) {
        rl::game::setDeveloperKeys(dev);
        rl::Input::injectKeyDown(rl::Key::Space);
        run(0.1f, 0.05f);  // frames of several physics steps each
        rl::Input::injectKeyUp(rl::Key::Space);
        run(0.05f);
        EXPECT_EQ(ui->Levelcompleteset->activeSelf(), dev) << "dev keys " << dev;
    }
    EXPECT_EQ(adverts.count(PageType::LCPage), 1) << "one press, one completion";
    // The switch outlives this test's world, so it is turned off again.
    rl::game::setDeveloperKeys(false);
}

TEST_F(MissionFlow, HealthBarAndBloodOverlayFollowTheHitPoints) {
    makeController(2);
    ui->Hiteffect = image("Blood");
    // Starts hidden, so the first case shows that the call itself switches the overlay on.
    ui->Hiteffect->gameObject()->setActive(false);
    ui->Bloodlevel1 = std::make_shared<rl::Sprite>();
    ui->Bloodlevel2 = std::make_shared<rl::Sprite>();
    ui->Bloodlevel3 = std::make_shared<rl::Sprite>();
    // Above 60 is the first level, above 30 up to 60 the second, and 30 or less the third. A value
    // right on a limit belongs to the worse level, as 60 and 30 check.
    struct Case {
        float hp;
        std::shared_ptr<rl::Sprite> want;
    } cases[] = {{70, ui->Bloodlevel1}, {60.5f, ui->Bloodlevel1}, {60, ui->Bloodlevel2},
                 {31, ui->Bloodlevel2}, {30, ui->Bloodlevel3},    {-20, ui->Bloodlevel3}};
    for (const Case& c : cases) {
        ui->Showplayerhealth(c.hp);
        EXPECT_EQ(ui->Hiteffect->sprite, c.want) << c.hp;
        EXPECT_TRUE(ui->Hiteffect->gameObject()->activeSelf());
        // The bar stays within 0 and 1: 60.5 points fill 0.605 of it, and -20 leaves it empty.
        EXPECT_FLOAT_EQ(ui->Healthvalue->fillAmount(), std::clamp(c.hp / 100.0f, 0.0f, 1.0f)) << c.hp;
    }
}
