// The menu scene as generated: the pages, their timings and the choices they
// leave for the mission scene.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "menus/Daynightmodeselection.h"
#include "menus/Menubackkey.h"
#include "menus/Missionselectionpage.h"
#include "menus/Modeselectionpage.h"
#include "mission/AdvertLink.h"
#include "mission/Loadinganim.h"
#include "platform/core/Random.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/UI.h"
#include "tables/Tables.h"

using rltest::MenuScene;

namespace {
// Drives the menu pages through their static Obj pointers and checks which objects show, what the
// store holds and which static choices are left behind. A page call starts a change, step() runs
// the frames that finish it, and shown() reads the result. The fixture empties the store, resets
// the choices and reloads the scene before each test, while the engine is shared by the whole
// suite. Where a test calls reload() itself, the store and the static choices carry over into the
// new scene. Timed checks sit just before and just after the half second at which a page opens and
// the second at which one closes.
void openMissions(int n) { rl::prefs::setInt(Upgradepage::Totalmissionsunlocked, n); }
// The unlock string has one character per gun slot, with the gun's index as its position:
// gunString({0, 3}) begins "1001" and the rest are '0'. Indices are not checked and must lie below
// kGunSlots.
std::string gunString(std::initializer_list<int> unlocked) {
    std::string s(Upgradepage::kGunSlots, '0');
    for (int g : unlocked) s[std::size_t(g)] = '1';
    return s;
}
/// Stands in for the advert manager: records the pages announced and the maker's
/// pages asked for.
struct RecordingAdverts : AdvertLink {
    std::vector<std::pair<PageType, int>> pages;
    int privacy = 0, terms = 0, fakeLoadings = 0;
    // The recorder is the advert manager for exactly as long as it lives. Use one at a time: when
    // a nested one ended, the instance would be null for the outer one too.
    RecordingAdverts() { AdvertLink::instance = this; }
    ~RecordingAdverts() override { AdvertLink::instance = nullptr; }
    void RunActions(PageType page, int mission, int) override { pages.emplace_back(page, mission); }
    // Both callbacks run inside the call, so whatever a page puts behind a pop-up goes on at once,
    // without waiting for frames.
    void ShowRatePopWithCallback(int, std::function<void()> c) override { c(); }
    void CheckUpgradeUnlockPopup(int, std::function<void()> c) override { c(); }
    void ShowRewarded(std::function<void()>) override {}
    void ShowFakeLoading(bool InterShow) override {
        EXPECT_FALSE(InterShow);
        ++fakeLoadings;
    }
    void ShowMoreGames() override {}
    void Privacypolicybuttonfunction() override { ++privacy; }
    void Termsofserviceuttonfunction() override { ++terms; }
};
}  // namespace

TEST_F(MenuScene, OpensOnTheMenuPageWithBothLoopsPlayingAndTheMenuOneHeard) {
    EXPECT_TRUE(Menupage::Isstarted);
    EXPECT_TRUE(shown("Menupage"));
    for (const char* page : {"Missionselectionpage", "Modeselectionpage", "Daynightmodeselection", "Upgradepage",
                             "Settingspage", "Loadingset", "Fade", "Upgradecam"})
        EXPECT_FALSE(shown(page)) << page;
    Menupage* m = Menupage::Obj.get();
    ASSERT_TRUE(m->AudiosourceMenu && m->Selectionaudiosource);
    EXPECT_TRUE(m->AudiosourceMenu->isPlaying());
    EXPECT_TRUE(m->Selectionaudiosource->isPlaying());
    // Both loops run all the time and mute decides which one is heard, so a page change has only
    // to flip the two flags.
    EXPECT_FALSE(m->AudiosourceMenu->mute);
    EXPECT_TRUE(m->Selectionaudiosource->mute);
    // SetUp empties the store before it loads the scene, so this string was written during the
    // load, with only gun 0 unlocked.
    EXPECT_EQ(rl::prefs::getString(Upgradepage::Gunsunlocked), gunString({0})) << "the store is seeded";
}

TEST_F(MenuScene, APageClosesOverOneSecondWhileTheNextOpensHalfASecondIn) {
    const int before = clicks();
    Menupage::Obj->ShowChallengespage();
    // step() rounds to whole frames, so 0.02 s is one frame. The later steps add 26, 6, 24 and 6,
    // which puts the checks at frames 27, 33, 57 and 63, or 0.45, 0.55, 0.95 and 1.05 s.
    step(0.02f);
    EXPECT_TRUE(shown("Fade")) << "the fade object shows behind the closing page";
    EXPECT_EQ(clicks(), before + 1);
    step(0.43f);  // 0.45 s
    EXPECT_FALSE(shown("Missionselectionpage"));
    EXPECT_TRUE(shown("Menupage")) << "still playing its closing animation";
    // Isshown() turns false as soon as the page begins to close, while its object stays active
    // until the closing animation ends. The two answers differ for that whole second.
    EXPECT_FALSE(Menupage::Obj->Isshown());
    step(0.1f);  // 0.55 s
    EXPECT_TRUE(shown("Missionselectionpage"));
    EXPECT_TRUE(shown("Menupage"));
    step(0.4f);  // 0.95 s
    EXPECT_TRUE(shown("Menupage"));
    step(0.1f);  // 1.05 s
    EXPECT_FALSE(shown("Menupage"));
    EXPECT_TRUE(shown("Missionselectionpage"));
    EXPECT_EQ(Menupage::Obj->Bgimage->sprite, Menupage::Obj->Levelsbg) << "the list's own picture";
    EXPECT_FALSE(Menupage::Obj->Bganim->enabled()) << "the background stands still";
    EXPECT_TRUE(Menupage::Obj->AudiosourceMenu->mute);
    EXPECT_FALSE(Menupage::Obj->Selectionaudiosource->mute);
}

TEST_F(MenuScene, SettingsOpenAtOnceOverTheMenuPageAndCloseOverASecond) {
    Menupage::Obj->ShowSettingsnow();
    step(1.0f / 60);
    EXPECT_TRUE(shown("Settingspage"));
    EXPECT_TRUE(Menupage::Obj->Isshown()) << "the menu page stays open under the pop-up";
    EXPECT_TRUE(shown("Soundoff")) << "sound is on: the button that turns it off shows";
    EXPECT_FALSE(shown("Soundon"));
    Settingspage::Obj->SettingsDown();
    step(0.95f);
    EXPECT_TRUE(shown("Settingspage"));
    step(0.1f);
    EXPECT_FALSE(shown("Settingspage"));
    EXPECT_TRUE(shown("Menupage"));
}

TEST_F(MenuScene, EachMissionShowsLockedOrOpenFromTheStoredCount) {
    // One open mission, some of them, and a high count. The page is opened again for each count
    // because the cards are checked against the store as it stands at that opening.
    for (int open : {1, 10, 35}) {
        openMissions(open);
        Missionselectionpage::Obj->Missionselectionup();
        for (int m = 1; m <= Missionselectionpage::kMissions; ++m) {
            const std::string id = "Mission" + std::to_string(m);
            rl::GameObject* card = named(id);
            ASSERT_TRUE(card);
            rl::GameObject* lock =
                card->transform().find("Lock") ? card->transform().find("Lock")->gameObject() : nullptr;
            rl::GameObject* unlock =
                card->transform().find("Open") ? card->transform().find("Open")->gameObject() : nullptr;
            ASSERT_TRUE(lock && unlock);
            // activeSelf() reads the child's own flag, so the result does not hang on whether the
            // card's parents are active yet; no frame has run since the page was opened.
            EXPECT_EQ(unlock->activeSelf(), m <= open) << "mission " << m << " with " << open << " open";
            EXPECT_EQ(lock->activeSelf(), m > open) << "mission " << m << " with " << open << " open";
        }
    }
}

TEST_F(MenuScene, TheListScrollsToTheNewestOpenMissionOnceMoreThanThreeAreOpen) {
    rl::Scrollbar* bar = Missionselectionpage::Obj->_scrollrectref;
    ASSERT_TRUE(bar);
    struct Case {
        int open;
        float expected;
    } cases[] = {{10, 10.0f / 35}, {4, 4.0f / 35}, {35, 1}, {40, 1}, {3, 0.6f}, {1, 0.6f}};
    for (const Case& c : cases) {
        // 0.6 matches none of the computed positions, so finding it afterwards shows that the page
        // left the bar alone.
        bar->setValue(0.6f);
        openMissions(c.open);
        Missionselectionpage::Obj->Missionselectionup();
        EXPECT_NEAR(bar->value(), c.expected, 1e-5f) << c.open << " open";
    }
    // The list itself follows the bar, also at the first opening of a menu scene.
    reload();
    openMissions(35);
    Missionselectionpage::Obj->Missionselectionup();
    step(0.1f);
    auto* list = named("Missionlist")->getComponent<rl::ScrollRect>();
    ASSERT_TRUE(list);
    EXPECT_NEAR(list->normalizedPosition().x, 1, 0.02f);
}

TEST_F(MenuScene, AnOpenMissionIsChosenAndALockedOneOnlyClicks) {
    openMissions(5);
    Menupage::Nightmode = Menupage::Checkistwoway = true;  // left from a night two-way game
    Missionselectionpage::Obj->Missionselectionup();
    step(0.1f);
    int before = clicks();
    // The argument counts from zero while Levelselected counts from one: 5 means mission 6, just
    // past the five open, and 4 below gives Levelselected 5.
    Missionselectionpage::Obj->Challengeclicked(5);  // mission 6: locked
    // This runs past the half second at which a next page would open, so the missing upgrade page
    // means that no change was started, not that it is still to come.
    step(0.6f);
    EXPECT_EQ(UIcontrol::Levelselected, 1);
    EXPECT_FALSE(Menupage::IsFromChallengespage);
    EXPECT_TRUE(Menupage::Nightmode && Menupage::Checkistwoway) << "a locked mission changes nothing";
    EXPECT_TRUE(Missionselectionpage::Obj->Isshown());
    EXPECT_FALSE(shown("Upgradepage"));
    EXPECT_EQ(clicks(), before + 1);

    Missionselectionpage::Obj->Challengeclicked(4);  // mission 5: open
    // No frame has run since the click: the choices are set within the call, and only the page
    // change takes time.
    EXPECT_EQ(UIcontrol::Levelselected, 5);
    EXPECT_TRUE(Menupage::IsFromChallengespage);
    EXPECT_FALSE(Menupage::Nightmode) << "a mission from the list plays by day";
    EXPECT_FALSE(Menupage::Checkistwoway) << "and one way";
    step(0.45f);
    EXPECT_FALSE(shown("Upgradepage"));
    step(0.1f);
    EXPECT_TRUE(shown("Upgradepage"));
}

TEST_F(MenuScene, TheRandomVariantIsNightInFiftyNineOfNinetyNineDrawsAndTwoWayInFiveOfNine) {
    // A fixed seed gives the same draws in each run, so the shares below do not vary from run to
    // run.
    rl::random::seed(11);
    // Seven differs from the launch value of 1, so the check at the end can tell a mission left
    // alone from one that was reset.
    UIcontrol::Levelselected = 7;
    const int draws = 4000;
    int nights = 0, twoWays = 0;
    for (int i = 0; i < draws; ++i) {
        Modeselectionpage::Obj->Multiplayerbuttonclick();
        nights += Menupage::Nightmode;
        twoWays += Menupage::Checkistwoway;
    }
    // The shares are about 0.596 and 0.556. Over 4000 draws the standard error is near 0.008, so
    // 0.03 leaves room for chance yet is below the 0.04 between the two, and swapped odds would
    // fail.
    EXPECT_NEAR(double(nights) / draws, 59.0 / 99, 0.03);
    EXPECT_NEAR(double(twoWays) / draws, 5.0 / 9, 0.03);
    EXPECT_TRUE(Menupage::IsMultiplayer);
    EXPECT_EQ(UIcontrol::Levelselected, 7) << "the mission stays the one chosen last";
}

TEST_F(MenuScene, DayAndNightChoicesSetTheVariantAndTheirOrigin) {
    struct Case {
        bool twoWay;
        int status;
    } cases[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}};
    for (const Case& c : cases) {
        // Cleared for each case, so a flag left by the case before cannot stand in for the one
        // this choice must set.
        Menupage::IsFromDayNightmodepage = false;
        Daynightmodeselection::Obj->Daynightpopup();
        if (c.twoWay)
            Daynightmodeselection::Obj->Twowayclicked(c.status);
        else
            Daynightmodeselection::Obj->Onewayclicked(c.status);
        EXPECT_EQ(Menupage::Nightmode, c.status == 1);
        EXPECT_EQ(Menupage::Checkistwoway, c.twoWay);
        EXPECT_TRUE(Menupage::IsFromDayNightmodepage);
    }
    // The loop runs no frames, so the page changes it asked for play out only here, past the half
    // second at which the upgrade page opens.
    step(0.6f);
    EXPECT_TRUE(shown("Upgradepage"));
}

TEST_F(MenuScene, TheUpgradePageOpensOnTheUnlockedGunWithTheHighestIndex) {
    Upgradepage* u = Upgradepage::Obj.get();
    // The store holds only what the scene load seeded: gun 0 unlocked and no cash. That is why the
    // first gun shows, Play replaces Buy and the cash text reads "0".
    u->Upgradeup();
    EXPECT_EQ(Upgradepage::Gunindexvalue, 0);
    EXPECT_TRUE(u->Playbutton->activeSelf());
    EXPECT_FALSE(u->Buytbutton->activeSelf());
    EXPECT_EQ(u->Availablecahtext->text(), "0");
    EXPECT_EQ(u->Assigndamage->text(), std::to_string(u->UpgradeWeapons[0].Damage));
    EXPECT_FLOAT_EQ(u->Previousbutton->color.a, 0.5f) << "dimmed at the start of the list";
    EXPECT_FLOAT_EQ(u->Nextbutton->color.a, 1.0f);
    EXPECT_TRUE(shown("Upgradecam"));
    EXPECT_FALSE(Menupage::Obj->Bgimage->enabled()) << "the gun view replaces the menu background";

    rl::prefs::setString(Upgradepage::Gunsunlocked, gunString({0, 3}));
    u->Upgradeup();
    EXPECT_EQ(Upgradepage::Gunindexvalue, 3);
    // Checks every model, not only gun 3, because the one shown before must also be switched off.
    for (int g = 0; g < int(u->Allguns.size()); ++g) EXPECT_EQ(u->Allguns[std::size_t(g)]->activeSelf(), g == 3) << g;
    EXPECT_EQ(u->Gunnametext->text(), u->Gunnames[3]);
    // Thirty guns make 29 the last index, which other tests here use as the end of the list. Costs
    // and models are both looked up by gun index, so the two lists must have the same length.
    ASSERT_EQ(u->Bikescosts.size(), 30u);
    ASSERT_EQ(u->Allguns.size(), 30u);
}

TEST_F(MenuScene, EachGunOnTheStageIsTheModelOfItsKindWithoutTheHandsParts) {
    tables::Tables t;
    std::vector<std::string> errors;
    // The table is read again from the source tree, so the models in the generated scene are
    // compared with the gun data rather than with themselves.
    ASSERT_TRUE(tables::load(std::string(RL_SOURCE_DIR) + "/content/tables", t, errors));
    Upgradepage* u = Upgradepage::Obj.get();
    ASSERT_EQ(u->Allguns.size(), t.guns.size());
    int assaults = 0;
    for (const tables::Gun& row : t.guns) {
        // The gun number in the row is the index into Allguns, whatever the order of the rows. It
        // has to lie below the list's size, as the subscript does no check.
        rl::Transform& gun = u->Allguns[std::size_t(row.gun)]->transform();
        const bool assault = row.type == "assault";
        assaults += assault;
        // Each model carries exactly one kind of sight: assault rifles have the front sight and no
        // scope, and the other types the reverse. Both are checked so that a model with neither or
        // both fails.
        EXPECT_EQ(gun.find("Model/Frontsight") != nullptr, assault) << "gun " << row.gun << " iron sights";
        EXPECT_EQ(gun.find("Model/Scope") != nullptr, !assault) << "gun " << row.gun << " scope";
        EXPECT_EQ(gun.find("Arms"), nullptr) << "gun " << row.gun << " is shown without hands";
        EXPECT_EQ(gun.find("Model/Muzzle"), nullptr) << "gun " << row.gun;
    }
    // Without an assault row the loop would pass having tried only the scope side.
    EXPECT_GT(assaults, 0) << "the table has assault rifles to show";
}

TEST_F(MenuScene, AfterTheThirdMissionThePageShowsTheLastGunWithTheHandUnlessItIsOwned) {
    Upgradepage* u = Upgradepage::Obj.get();
    for (bool owned : {false, true}) {
        rl::prefs::setString(Upgradepage::Gunsunlocked, owned ? gunString({0, 29}) : gunString({0}));
        // The flag works once: Upgradeup() uses it to show the last gun and clears it, whether or
        // not the hand appears. It is therefore set again for the second case.
        Upgradepage::Showhandanim = true;
        u->Upgradeup();
        EXPECT_EQ(Upgradepage::Gunindexvalue, 29);
        EXPECT_EQ(u->Handanimobj->activeSelf(), !owned);
        EXPECT_FALSE(Upgradepage::Showhandanim);
        EXPECT_FLOAT_EQ(u->Nextbutton->color.a, 0.5f) << "dimmed at the end of the list";
    }
}

TEST_F(MenuScene, BuyingUnlocksTheGunAndTakesItsPriceOnlyWhenTheCashCoversIt) {
    Upgradepage* u = Upgradepage::Obj.get();
    u->Upgradeup();
    // Only gun 0 is open, so the page starts there and one step leads to gun 1, which is still
    // locked.
    u->Nextbuttonclicked();
    ASSERT_EQ(Upgradepage::Gunindexvalue, 1);
    const int price = u->Bikescosts[1];
    EXPECT_EQ(u->_Pricetext->text(), std::to_string(price));
    EXPECT_TRUE(u->Buytbutton->activeSelf());

    // One short of the price and then exactly the price: the first purchase must fail and the
    // second succeed, leaving 0. No frames are needed, as buying takes effect within the call.
    Upgradepage::Addcash(price - 1);
    u->Purchasegunnow();
    EXPECT_EQ(Upgradepage::CheckCash(), price - 1) << "too little cash buys nothing";
    // True means the gun is still locked, despite what the name may suggest.
    EXPECT_TRUE(Upgradepage::checkGunlockstats(1));
    EXPECT_TRUE(u->Buytbutton->activeSelf());

    Upgradepage::Addcash(1);
    u->Purchasegunnow();
    EXPECT_EQ(Upgradepage::CheckCash(), 0);
    EXPECT_EQ(rl::prefs::getString(Upgradepage::Gunsunlocked), gunString({0, 1}));
    EXPECT_TRUE(u->Playbutton->activeSelf());
    EXPECT_FALSE(u->Buytbutton->activeSelf());
    EXPECT_EQ(u->Availablecahtext->text(), "0");

    Upgradepage::Addcash(price);
    // The cash would cover the price again, so only the check for ownership can keep the balance
    // unchanged.
    u->Purchasegunnow();  // a second tap on a gun already owned
    EXPECT_EQ(Upgradepage::CheckCash(), price) << "an owned gun is never paid for twice";
}

TEST_F(MenuScene, SteppingStopsAtTheEndsButStillClicksAndTurnsTheGun) {
    Upgradepage* u = Upgradepage::Obj.get();
    u->Upgradeup();
    int before = clicks();
    u->Prevbuttonclicked();
    EXPECT_EQ(Upgradepage::Gunindexvalue, 0);
    // Jumps to the last gun by writing the shared index, which spares 29 presses. The page itself
    // is not redrawn, so only the index, the clicks and the turn are checked after this.
    Upgradepage::Gunindexvalue = 29;
    u->Nextbuttonclicked();
    EXPECT_EQ(Upgradepage::Gunindexvalue, 29);
    step(0.05f);
    EXPECT_EQ(clicks(), before + 2);
    // Three frames after the press the animator may still be blending into the turn, in which case
    // Spin is the next state and not yet the current one.
    EXPECT_TRUE(u->Gunanim->currentStateName() == "Spin" || u->Gunanim->nextStateName() == "Spin")
        << "the turn plays at the ends too";
}

TEST_F(MenuScene, BackFromTheUpgradePageGoesWhereThePlayerCameFrom) {
    struct Case {
        bool fromList, fromDayNight, random;
        const char* expected;  // the page open afterwards
    } cases[] = {{true, false, false, "Missionselectionpage"},
                 {false, true, false, "Daynightmodeselection"},
                 {false, false, true, "Modeselectionpage"},
                 {false, false, false, "Upgradepage"}};
    for (const Case& c : cases) {
        reload();
        Upgradepage::Obj->Upgradeup();
        // These choices are static and outlive the reload, so all three are written in each case;
        // a leftover from the case before could otherwise pick the page.
        Menupage::IsFromChallengespage = c.fromList;
        Menupage::IsFromDayNightmodepage = c.fromDayNight;
        Menupage::IsMultiplayer = c.random;
        const int before = clicks();
        Upgradepage::Obj->Backbuttonclicked();
        // Longer than the one-second close, so the page left behind is already hidden when it is
        // checked.
        step(1.1f);
        EXPECT_TRUE(shown(c.expected)) << c.expected;
        EXPECT_EQ(shown("Upgradepage"), std::string(c.expected) == "Upgradepage") << c.expected;
        EXPECT_EQ(clicks(), before + 1) << c.expected;
    }
}

TEST_F(MenuScene, TheBackKeyGoesBackOnePageAndLeavesTheMenuPageAlone) {
    Menupage::Obj->ShowModesnow();
    step(1.1f);
    Modeselectionpage::Obj->ShowDayNightmodeselection();
    step(1.1f);
    ASSERT_TRUE(Daynightmodeselection::Obj->Isshown());
    // The key is down for a single frame and then let go, so it counts as one press and the long
    // step after it does not run with Escape held.
    rl::Input::injectKeyDown(rl::Key::Escape);
    step(1.0f / 60);
    rl::Input::injectKeyUp(rl::Key::Escape);
    step(1.1f);
    EXPECT_TRUE(Modeselectionpage::Obj->Isshown());
    EXPECT_FALSE(shown("Daynightmodeselection"));
    // Calls the same step back directly, to read its answer: true when a page was left, false when
    // there was nowhere to go, as on the menu page below.
    EXPECT_TRUE(Menubackkey::Goback());
    step(1.1f);
    EXPECT_TRUE(Menupage::Obj->Isshown());
    EXPECT_FALSE(shown("Modeselectionpage"));
    EXPECT_FALSE(Menubackkey::Goback()) << "the menu page has no page to go back to";
    // The upgrade page opened from the menu page goes back to it.
    Menupage::Obj->ShowUpgradenow();
    step(1.1f);
    EXPECT_TRUE(Menubackkey::Goback());
    step(1.1f);
    EXPECT_TRUE(Menupage::Obj->Isshown());
}

TEST_F(MenuScene, PlayHidesThePageAndLoadsTheMissionBehindTheLoadingScreenWithATip) {
    // Created before Play is pressed, so that the request for the loading overlay is counted.
    RecordingAdverts ads;
    Upgradepage* u = Upgradepage::Obj.get();
    u->Upgradeup();
    // The name is static and may hold a value from an earlier load, so it is emptied to show that
    // this press wrote it.
    Loadinganim::Levelname.clear();
    u->Playbuttonclicked();
    EXPECT_FALSE(shown("Upgradepage"));
    EXPECT_FALSE(shown("Upgradecam"));
    EXPECT_TRUE(shown("Loadingset"));
    EXPECT_EQ(Loadinganim::Levelname, "Ingame");
    // The tip can be any entry of the list, so the test looks for it there instead of expecting
    // one text.
    const std::string tip = u->Loadingtext->text();
    EXPECT_NE(std::find(u->Randomloadingtexts.begin(), u->Randomloadingtexts.end(), tip), u->Randomloadingtexts.end())
        << "the tip \"" << tip << "\" is one of the upgrade page's";
    // No frame runs after the press, so the mission is still loading here and the menu's own
    // objects can be read.
    EXPECT_TRUE(rl::SceneLoader::manager()->loading());
    EXPECT_EQ(Upgradepage::Gunindexvalue, 0) << "the gun shown is the gun played";
    EXPECT_EQ(ads.fakeLoadings, 1) << "with the loading overlay";
}

TEST_F(MenuScene, BackFromAMissionChosenOnTheListTheMenuReopensTheList) {
    // With Isstarted set, the load counts as a return to the menu and not as the first entry after
    // launch, and the origin flag then decides whether the list opens.
    Menupage::Isstarted = true;
    Menupage::IsFromChallengespage = true;
    reload();
    // reload() has already run three frames, so this ends at frame 27, or 0.45 s. The next steps
    // reach 0.65 s, when the list has opened, and 1.15 s, when the menu page has closed.
    step(0.4f);
    EXPECT_FALSE(shown("Missionselectionpage"));
    step(0.2f);
    EXPECT_TRUE(shown("Missionselectionpage"));
    step(0.5f);
    EXPECT_FALSE(shown("Menupage"));

    Menupage::IsFromChallengespage = false;  // reached another way: the menu page stays
    reload();
    step(1.1f);
    EXPECT_TRUE(Menupage::Obj->Isshown());
    EXPECT_FALSE(shown("Missionselectionpage"));
}

TEST_F(MenuScene, MutingSilencesEverySceneUntilSoundIsSwitchedOnAgain) {
    Settingspage::Obj->Settingsup();
    Settingspage::Obj->Soundofffunc();
    EXPECT_EQ(rl::AudioListener::volume(), 0.0f);
    EXPECT_TRUE(shown("Soundon"));
    EXPECT_FALSE(shown("Soundoff"));
    // Only SetUp puts the volume and the mute choice back, not reload(), so this loads a new scene
    // with sound still switched off.
    reload();
    EXPECT_EQ(rl::AudioListener::volume(), 0.0f) << "a new scene stays silent";
    Settingspage::Obj->Settingsup();
    EXPECT_TRUE(shown("Soundon")) << "the page remembers the choice";
    Settingspage::Obj->Soundonfunc();
    EXPECT_EQ(rl::AudioListener::volume(), 1.0f);
    EXPECT_TRUE(shown("Soundoff"));
}

TEST_F(MenuScene, TheMakersPagesAreAskedOfTheAdvertManagerAndOnlyClickWithoutOne) {
    Settingspage* s = Settingspage::Obj.get();
    s->Settingsup();
    step(0.05f);
    const int before = clicks();
    // With no manager to call, the press must get through and still make its click, which is the
    // first of the three counted below.
    s->Privacybuttonclicked();  // no advert manager in a menu scene of its own
    {
        // The inner block ends the recorder's life, which sets the instance back to null before
        // the remaining steps run.
        RecordingAdverts ads;
        s->Privacybuttonclicked();
        s->Termsandconditionclicked();
        EXPECT_EQ(ads.privacy, 1);
        EXPECT_EQ(ads.terms, 1);
    }
    step(0.05f);
    EXPECT_EQ(clicks(), before + 3) << "every press clicks";
}

TEST_F(MenuScene, EachPageAnnouncesItselfWhenShownAndNoneWhenLeft) {
    // SetUp has already loaded the scene once without a recorder, so the first page recorded comes
    // from the reload below.
    RecordingAdverts ads;
    openMissions(3);
    reload();  // the menu page's start
    Menupage::Obj->ShowChallengespage();
    step(1.1f);
    // Index 2 is mission 3, the last one open. From here on the announcements carry 3 instead of
    // the launch value 1.
    Missionselectionpage::Obj->Challengeclicked(2);
    EXPECT_EQ(ads.fakeLoadings, 1) << "an open mission chosen shows the loading overlay";
    step(1.1f);
    // The choice from the list marked it as the origin, so Back returns there and the list
    // announces itself a second time, now with mission 3.
    Upgradepage::Obj->Backbuttonclicked();  // to the list again
    step(1.1f);
    Missionselectionpage::Obj->ShowMenunow();
    step(1.1f);
    Menupage::Obj->ShowModesnow();
    step(1.1f);
    Modeselectionpage::Obj->ShowDayNightmodeselection();
    step(1.1f);
    Daynightmodeselection::Obj->Twowayclicked(1);
    step(1.1f);
    Upgradepage::Obj->ShowMenunow();
    step(1.1f);
    using P = std::pair<PageType, int>;
    // In order: the reload, the list, the upgrade page after mission 3, the list again through
    // Back, and the upgrade page after the day and night choice. The whole lists are compared, so
    // an extra, missing or misplaced announcement fails.
    const std::vector<P> expected = {{PageType::Menu, 1},
                                     {PageType::LvlSelection, 1},
                                     {PageType::Upgrade, 3},
                                     {PageType::LvlSelection, 3},
                                     {PageType::Upgrade, 3}};
    EXPECT_EQ(ads.pages, expected) << "the mode pages, the menu page reopened and every page left announce nothing";
}
