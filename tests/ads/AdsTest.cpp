/*
 * Tests the advert system and its wrapper in a world whose time moves only when a test ticks it.
 * The fixture reports a network, adds the wrapper and swaps in a presenter that draws nothing but
 * counts openings and closings and keeps the last view. Tests ask for adverts through the wrapper
 * or the system, run simulated seconds, and compare the recorder with the system's state. The
 * player's close button is played by calling the presenter's onCloseClicked.
 */
#include <gtest/gtest.h>

#include "platform/ads/Ads.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/Controls.h"
#include "services/AD_Wrapper.h"

using rl::ads::Format;
using rl::device::NetworkReachability;

namespace {
/// Records what the ads layer would draw.
struct RecordingPresenter : rl::ads::Presenter {
    int opened = 0, closed = 0;
    bool banner = false;
    rl::ads::AdView last;
    void open(const rl::ads::AdView& v) override {
        ++opened;
        last = v;
    }
    void refresh(const rl::ads::AdView& v) override { last = v; }
    void close() override { ++closed; }
    void setBanner(bool visible) override { banner = visible; }
};

struct Ads : ::testing::Test {
    void SetUp() override {
        rl::setLogQuiet(true);
        rl::registerClass<AD_Wrapper>();
        // The override is process-wide, so TearDown has to lift it or later tests would inherit
        // it.
        rl::device::setReachabilityOverride(NetworkReachability::ViaLocalAreaNetwork);
        wrapper = world.createObject("Ads")->addComponent<AD_Wrapper>();
        system = world.system<rl::ads::AdsSystem>();
        auto p = std::make_unique<RecordingPresenter>();
        // The raw pointer is taken before the move: the system owns the presenter from then on,
        // and the tests only look at it.
        presenter = p.get();
        system->setPresenter(std::move(p));
        run(1.0f);  // every format fills
    }
    void TearDown() override { rl::device::setReachabilityOverride(std::nullopt); }
    void run(float seconds, float dt = 0.05f) {
        // The small margin absorbs rounding in the summed float. One second at 0.05 is 20 ticks; a
        // sum that lands just under 1.0 must not add a 21st.
        for (float t = 0; t < seconds - 1e-5f; t += dt) world.tick(dt);
    }
    rl::World world;
    AD_Wrapper* wrapper = nullptr;
    rl::ads::AdsSystem* system = nullptr;
    RecordingPresenter* presenter = nullptr;
};
}  // namespace

TEST_F(Ads, RewardRunsOnceOnlyWhenTheVideoIsWatchedToItsEnd) {
    ASSERT_EQ(AD_Wrapper::instance.get(), wrapper);
    ASSERT_NE(system, nullptr);
    int rewards = 0;
    wrapper->ShowRewarded([&] { ++rewards; });
    ASSERT_TRUE(system->showing());
    EXPECT_EQ(presenter->opened, 1);
    // Stops 0.2 s before the end, where the view still shows 1 because the remaining time is
    // rounded up. The 0.4 s that follow cross the end by 0.2 s.
    run(system->timing().rewardedSeconds - 0.2f);
    EXPECT_EQ(rewards, 0) << "not before the end";
    EXPECT_EQ(presenter->last.secondsLeft(), 1);
    run(0.4f);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(system->showing());
    EXPECT_EQ(presenter->closed, 1);
    // Idle time after the end would expose a reward that is given twice.
    run(10.0f);
    EXPECT_EQ(rewards, 1);

    // Closed half-way: the reward is forfeited, and the next video fills again.
    wrapper->ShowRewarded([&] { ++rewards; });
    ASSERT_TRUE(system->showing());
    run(2.0f);
    presenter->onCloseClicked();
    run(0.1f);
    EXPECT_FALSE(system->showing());
    run(10.0f);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(system->isReady(Format::Rewarded));
}

TEST_F(Ads, NothingIsShownOfflineOrWhenTheFormatIsSwitchedOff) {
    // Each row blocks the adverts for one reason only: the first leaves all formats on without a
    // network, the second has a network with all formats off. The recorder is not reset between
    // rows, so its zero holds for both.
    struct Case {
        const char* what;
        bool online;
        bool rewardedOn, interstitialOn, appOpenOn;
    } cases[] = {
        {"offline", false, true, true, true},
        {"switched off", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rl::device::setReachabilityOverride(c.online ? NetworkReachability::ViaLocalAreaNetwork
                                                     : NetworkReachability::NotReachable);
        wrapper->RewardedEnabled = c.rewardedOn;
        wrapper->InterstitialEnabled = c.interstitialOn;
        wrapper->AppOpenEnabled = c.appOpenOn;
        int rewards = 0;
        wrapper->ShowRewarded([&] { ++rewards; });
        wrapper->ShowInterstitial();
        wrapper->ShowAppOpen();
        run(10.0f);
        EXPECT_EQ(presenter->opened, 0);
        EXPECT_EQ(rewards, 0);
        // A blocked call must not be counted either.
        EXPECT_EQ(wrapper->Interstitialcallcount(), 0);
    }
}

TEST_F(Ads, VideoNotReadyIsAnErrorLineAndANewRequest) {
    int rewards = 0;
    wrapper->ShowInterstitial();  // an interstitial is up: no video can start over it
    ASSERT_TRUE(system->showing());
    // Capturing starts after the interstitial is up, so the log holds only what follows from the
    // refused video.
    rl::LogCapture log;
    wrapper->ShowRewarded([&] { ++rewards; });
    EXPECT_EQ(log.count(rl::LogLevel::Error, "Rewarded ad is not ready yet."), 1);
    run(10.0f);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(system->shownCount(Format::Rewarded), 0);
}

TEST_F(Ads, GameTimeStandsStillUnderAFullScreenAdvertAndComesBack) {
    world.setTimeScale(1);
    const double before = world.time().time;
    int closed = 0;
    ASSERT_TRUE(system->show(Format::Interstitial, {}, [&] { ++closed; }));
    run(1.0f);
    // Exact equality is intended: game time must stand still, not merely run slowly. The advert's
    // own clock keeps going, which the change of closable after 2.5 s in all shows.
    EXPECT_EQ(world.time().time, before);
    EXPECT_FALSE(presenter->last.closable) << "an interstitial holds the player a moment";
    run(1.5f);
    EXPECT_TRUE(presenter->last.closable);
    presenter->onCloseClicked();
    run(0.1f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(world.time().timeScale, 1.0f);
    run(0.5f);
    EXPECT_GT(world.time().time, before);

    // Time scale 0 tells restoring the earlier value apart from simply setting it back to 1.
    world.setTimeScale(0);  // paused before the advert: still paused after it
    ASSERT_TRUE(system->show(Format::Rewarded));
    run(10.0f);
    EXPECT_EQ(world.time().timeScale, 0.0f);
}

TEST_F(Ads, InterstitialCountsItsCallsAndTheLoadingOverlayEndsInOne) {
    rl::LogCapture log;
    // A loading time of 1 s puts the two checks on either side of the end: at 0.8 s nothing has
    // opened, at 1.2 s the overlay and banner are gone and the interstitial is up.
    wrapper->FakeLoadingTime = 1.0f;
    wrapper->ShowFakeLoading(true);
    EXPECT_TRUE(wrapper->FakeLoadingShown());
    EXPECT_TRUE(presenter->banner);
    run(0.8f);
    EXPECT_EQ(presenter->opened, 0);
    run(0.4f);
    EXPECT_FALSE(wrapper->FakeLoadingShown());
    EXPECT_FALSE(presenter->banner);
    EXPECT_EQ(presenter->opened, 1);
    EXPECT_EQ(system->showingFormat(), Format::Interstitial);
    EXPECT_EQ(log.count("Interstitial Call Count: 1"), 1);
    run(10.0f);

    // With false the overlay ends without an advert, so both counts below keep the 1 from the
    // first round.
    wrapper->ShowFakeLoading(false);
    run(2.0f);
    EXPECT_EQ(presenter->opened, 1) << "no interstitial asked for";
    EXPECT_EQ(wrapper->Interstitialcallcount(), 1);
}

TEST_F(Ads, AppOpenBarFillsThenHidesItselfAndShowsTheAdvert) {
    rl::registerClass<ImageFillController>();
    rl::GameObject* bar = world.createObject("AppOpenBar");
    // Switched off before the components are added, so the first round, like the second, begins by
    // showing a hidden bar.
    bar->setActive(false);
    auto* slider = bar->addComponent<rl::Slider>();
    auto* fill = bar->addComponent<ImageFillController>();
    rl::LogCapture log;
    // The second round starts with the slider left at its target, which proves the restart from 0.
    for (int round = 0; round < 2; ++round) {
        bar->setActive(true);
        EXPECT_EQ(slider->value(), 0.0f) << "restarts at 0 each time it is shown";
        run(1.0f);
        // Half full after 1 s means a fill of 2 s. One tick of 0.05 s moves the bar by 0.025, so
        // the tolerance of 0.03 allows about one tick. The next 1.1 s bring the total to 2.1 s,
        // just past the end.
        EXPECT_NEAR(slider->value(), 0.5f, 0.03f);
        run(1.1f);
        EXPECT_FALSE(bar->activeSelf());
        EXPECT_EQ(slider->value(), fill->targetFillValue);
        EXPECT_EQ(system->showingFormat(), Format::AppOpen);
        EXPECT_TRUE(system->showing());
        run(6.0f);  // the app-open advert closes itself
        EXPECT_FALSE(system->showing());
    }
    EXPECT_EQ(log.count("SHOW OPEN"), 2);
    EXPECT_EQ(system->shownCount(Format::AppOpen), 2);
}
