/*
 * Runs the game's start-up and decides when adverts, menu pictures and prompts may appear. Once
 * the splash movie ends, update calls startUp, which counts the launch and goes through
 * LoadFirstScene towards the menu scene. From then on announced pages arrive in RunActions, which
 * keeps the mission flag, schedules ShowAd by name after a delay and offers the page's menu
 * advert. ShowAd applies the session and time limits and leaves the display to a trigger object.
 * Callbacks for the rate and upgrade prompts are stored until the matching check-done method runs
 * them.
 */
#include "services/AdManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "services/AD_Wrapper.h"
#include "services/AdvertContract.h"
#include "services/Dailyrewardscript.h"
#include "services/Internaladvertisement.h"
#include "services/MenuAdPageHandler.h"
#include "services/RatePopHandler.h"
#include "services/ServiceSettings.h"
#include "services/SharePopHandler.h"
#include "services/Watchvideoupgradescript.h"
#include "services/WelcomePageHandler.h"
#include "services/XMLLoadHandler.h"

rl::Ref<AdManager> AdManager::instance;

namespace {
const rl::NameId kOpenMenuSceneId = rl::intern("OpenMenuScene");
// The ids handed to invoke use the same strings that bind registers, so a renamed method has to
// change in both places.
const rl::NameId kOpensessionbasedpopupsId = rl::intern("Opensessionbasedpopups");
const rl::NameId kShowAdId = rl::intern("ShowAd");
const rl::NameId kRequestAdWithDelayId = rl::intern("RequestAdWithDelay");
const rl::NameId kShowRatePopUpId = rl::intern("ShowRatePopUp");
const rl::NameId kShowSharePopUpId = rl::intern("ShowSharePopUp");

// The table follows the order of PageType, so a new page type needs its name at the same position.
// Values outside the table read "Unknown".
const char* pageName(PageType p) {
    static const char* names[] = {"Menu",  "LvlSelection", "Upgrade",   "InGame",     "LC",     "LF",
                                  "PreLF", "PLFToLF",      "PLFToGame", "PauseReset", "LCPage", "LFPage"};
    const int i = int(p);
    return i >= 0 && i < int(std::size(names)) ? names[i] : "Unknown";
}
bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
// A missing entry reads as -1, which equals none of the page codes tested below, so page adverts
// stay off while a list is short or still empty.
int slot(const std::vector<int>& v, std::size_t i) { return i < v.size() ? v[i] : -1; }
// Category 2 gives "Action.xml". Outside 0 to 7 the result is null, and awake then leaves
// MenuAdUrl as it was.
const char* categoryDocument(int category) {
    static const char* docs[] = {"Driving.xml", "Simulation.xml", "Action.xml", "Racing.xml",
                                 "Casual.xml",  "Tapping.xml",    "Match3.xml", "Innovative.xml"};
    return category >= 0 && category < 8 ? docs[category] : nullptr;
}
}  // namespace

void AdManager::bind(rl::ClassBuilder<AdManager>& b) {
    b.field("Loading", &AdManager::Loading);
    b.field("Game_Category", &AdManager::Game_Category);
    b.field("Game_Resolution", &AdManager::Game_Resolution);
    b.field("menuAdDelay", &AdManager::menuAdDelay);
    b.field("ShareUrl", &AdManager::ShareUrl);
    b.field("WelcomeGiftReward", &AdManager::WelcomeGiftReward);
    b.field("RateDesc", &AdManager::RateDesc);
    b.field("ShareDesc", &AdManager::ShareDesc);
    b.field("AdsStartFromSession", &AdManager::AdsStartFromSession);
    b.field("RateCoins", &AdManager::RateCoins);
    b.field("ShareCoins", &AdManager::ShareCoins);
    b.field("RewardToWatchAnotherVideo", &AdManager::RewardToWatchAnotherVideo);
    b.field("MgLink", &AdManager::MgLink);
    b.field("ExitLink", &AdManager::ExitLink);
    b.field("GameName", &AdManager::GameName);
    b.field("Canvasobj", &AdManager::Canvasobj);
    b.field("Interstitialtrigger", &AdManager::Interstitialtrigger);
    b.field("Appopenbar", &AdManager::Appopenbar);
    b.field("DeveloperPageUrl", &AdManager::DeveloperPageUrl);
    b.method<&AdManager::AnnouncePage>("AnnouncePage");
    b.method<&AdManager::ShowAd>("ShowAd");
    b.method<&AdManager::RequestAdWithDelay>("RequestAdWithDelay");
    b.method<&AdManager::Opensessionbasedpopups>("Opensessionbasedpopups");
    b.method<&AdManager::ShowRatePopUp>("ShowRatePopUp");
    b.method<&AdManager::ShowSharePopUp>("ShowSharePopUp");
    b.method<&AdManager::LoadFirstScene>("LoadFirstScene");
    b.method<&AdManager::ShowMoreGames>("ShowMoreGames");
    b.method<&AdManager::Privacypolicybuttonfunction>("Privacypolicybuttonfunction");
    b.method<&AdManager::Termsofserviceuttonfunction>("Termsofserviceuttonfunction");
    b.method<&AdManager::ShowSocialBtns>("ShowSocialBtns");
    b.method<&AdManager::HideSocialBtns>("HideSocialBtns");
    b.method<&AdManager::ShowLCMoreGames>("ShowLCMoreGames");
    b.method<&AdManager::HideLCMoreGames>("HideLCMoreGames");
    b.method<&AdManager::ShareIT>("ShareIT");
    b.method<&AdManager::FacebookShare>("FacebookShare");
    b.method<&AdManager::ShowToast>("ShowToast");
}

void AdManager::awake() {
    instance = this;
    AdvertLink::instance = this;
    CurrentMenuAdIndex = -1;
    IsMoreGamesOn = 0;
    Sessionpopupopened = false;
    // Puts the end of the first waiting time at 0, so the spacing between adverts does not hold
    // back the first one; AdStartdelay still can.
    LastAdShownTime = -float(AdDelay);
    const std::string host = services::configHost();
    PhpEventUrl = services::eventEndpoint();
    Privacypolicyurl = services::privacyPolicyUrl();
    Termofserviceurl = services::termsOfServiceUrl();
    // The document names are joined on directly, so the host text must end with its own separator.
    // If MenuAdUrl stays empty, LoadFirstScene skips its wait for a picture.
    if (!host.empty()) {
        AllCommonUrl = host + "allcomman.xml";
        if (const char* doc = categoryDocument(Game_Category)) MenuAdUrl = host + doc;
    }
    // This is the baseline: only returns to the foreground after this point count in update.
    m_resumes = rl::device::resumeCount();
    rl::device::playFullScreenMovie("SplashVideo.mp4");
    rl::device::setScreenSleep(false);
}

// Each pointer is cleared only if it still names this object, so the late end of an old manager
// cannot unregister a newer one.
void AdManager::onDestroy() {
    if (instance.get() == this) instance = nullptr;
    if (AdvertLink::instance == this) AdvertLink::instance = nullptr;
}

// A callback id of 0 or more means one is already registered; the guard keeps a second enable from
// adding another, which would handle each scene load twice.
void AdManager::onEnable() {
    rl::SceneManager* sm = rl::SceneLoader::manager();
    if (!sm || m_sceneCallback >= 0) return;
    rl::Ref<AdManager> self = this;
    m_sceneCallback = sm->onSceneLoaded([self](const std::string& name, int buildIndex) {
        // The reference is asked again on every call, so a manager that has gone by then is
        // skipped and not used.
        AdManager* m = self.get();
        if (!m) return;
        rl::logInfo("AdManager: scene loaded ", name, " (single)");
        // Loading any scene except build index 2 ends mission play. For index 2 the flag is left
        // alone, and RunActions raises it when InGame is announced.
        if (buildIndex != 2) services::AdvertContract::setInMissionPlay(false);
        if (buildIndex == 1) {
            m->m_page = PageType::Menu;  // the menu scene opens on its main page
            if (m->Loading) m->Loading->setActive(false);
            rl::logInfo("Adinpages00=", slot(m->AdInPages, 0), ":::IsMenuAdOpened=", m->IsMenuadloaded);
        }
    });
}

void AdManager::onDisable() {
    if (rl::SceneManager* sm = rl::SceneLoader::manager(); sm && m_sceneCallback >= 0)
        sm->removeSceneLoadedCallback(m_sceneCallback);
    // Back to -1, so that the next onEnable registers again.
    m_sceneCallback = -1;
}

// The phone's movie player holds the app until the splash ends; here the start
// steps wait for it the same way.
void AdManager::update() {
    if (!m_startedUp && !rl::device::isMoviePlaying()) startUp();
    // Back from the background: the app-open bar fills, then asks for its advert
    // (from the launch on which interstitials start; never during a mission's play).
    if (const std::uint64_t r = rl::device::resumeCount(); r != m_resumes) {
        // The new count is taken over even when the bar is not shown, so a return during a mission
        // is dropped and not made up for later.
        m_resumes = r;
        if (m_startedUp && Appopenbar && SessionCount >= AdsStartFromSession &&
            !services::AdvertContract::inMissionPlay()) {
            // The bar starts filling when it is enabled, so switching it off first restarts it
            // even if it was still on.
            Appopenbar->setActive(false);
            Appopenbar->setActive(true);
        }
    }
}

// Counts the launch before the steps that depend on SessionCount; a first launch gives 1, which is
// below the limit of 2 set here for the daily reward. LoadFirstScene comes last because it may
// begin the move to the menu at once.
void AdManager::startUp() {
    m_startedUp = true;
    if (Loading) Loading->setActive(true);
    const int launches = rl::prefs::getInt("SessionCount", 0) + 1;
    rl::prefs::setInt("SessionCount", launches);
    SessionCount = rl::prefs::getInt("SessionCount", launches);
    gameObject()->setName("AdManager");
    SetInitialAdIndex(false);
    DailyRewardStartFromSessionCount = 2;
    PlayServicesStartFrom = 2;
    Allpopups.clear();
    // The last three children of the canvas are left out: with 8 children the first 5 are listed,
    // with 3 or fewer none.
    if (Canvasobj)
        for (int i = 0; i < Canvasobj->childCount() - 3; ++i) Allpopups.push_back(Canvasobj->child(i)->gameObject());
    LoadFirstScene();
}

bool AdManager::isWifi_OR_Data_Availble() {
    return rl::device::internetReachability() != rl::device::NetworkReachability::NotReachable;
}

std::shared_ptr<rl::Texture> AdManager::menuAdPicture() const {
    MenuAdPageHandler* page = MenuAdPageHandler::instance.get();
    return page ? page->picture() : nullptr;
}

// ---- start-up and the hand-over to the menu ----

void AdManager::LoadFirstScene() {
    rl::logInfo("------- LoadFirstScene");
    if (Loading) Loading->setActive(false);
    // While the gift key is missing, an available welcome page opens and the menu is not started.
    // A later call, made once the key is set, gets past this point.
    if (!rl::prefs::hasKey("IsGotWelcomeGift")) {
        rl::logInfo("------Give welcome gift");
        if (WelcomePageHandler* w = WelcomePageHandler::instance.get()) {
            w->Open();
            return;
        }
        rl::logWarning("AdManager: no welcome page in the start scene; going on to the menu");
    }
    if (IsMenuLoaded) return;
    rl::logInfo("------OpenMenuScene");
    if (Loading) Loading->setActive(true);
    std::string waiting;
    XMLLoadHandler* xml = XMLLoadHandler::Instance.get();
    if (xml && xml->IsXmlDataLoaded) {
        rl::logInfo("--- OpenMenuScene from xmldataloaded MenuAdInPages[0]=", slot(MenuAdInPages, 0));
        // Code 0 means the menu page shows no advert, so there is no picture to wait for. A
        // missing entry reads as -1 and goes on to the picture test below.
        if (slot(MenuAdInPages, 0) == 0) {
            rl::logInfo("Admanager call menuscene medu ad disabled case");
            startRoutine(OpenMenuScene(0, false));
            return;
        }
        rl::logInfo("-- OpenMenuscen xmldata loaded and menu ads on menuad=", menuAdPicture() ? "picture" : "none");
        waiting = "Call OpenMenuScene from xmldata loaded after 8sec";
    } else {
        rl::logInfo("--- OpenMenuScene from xmldata not loaded");
        waiting = "Call OpenMenuScene from xmldata not loaded after 8sec";
    }
    // The wait is 0 when the picture is already here or cannot come, and otherwise a fixed 8
    // seconds to let it arrive.
    if (menuAdPicture() || MenuAdUrl.empty()) {
        // Without a configuration host no menu advert can come: nothing to wait for.
        startRoutine(OpenMenuScene(0, false));
    } else {
        rl::logInfo(waiting);
        startRoutine(OpenMenuScene(8, false));
    }
}

// Several of these routines may be waiting at once. The check after the wait lets the first one
// load the scene and ends the others, so the menu is not loaded twice. IsFromXml only goes to the
// log.
rl::Routine AdManager::OpenMenuScene(float waitTime, bool IsFromXml) {
    rl::logInfo("--------- Open Menu Scene");
    co_await rl::WaitSeconds{waitTime};
    rl::logInfo("--------- Open Menu Scene 22 is menu loaded=", IsMenuadloaded);
    if (IsMenuLoaded) {
        rl::logInfo("--------- Open Menu Scene menu loaded break");
        co_return;
    }
    rl::logInfo("-------- CallToOpenMenuScene IsFromXml=", IsFromXml);
    cancelInvoke(kOpenMenuSceneId);
    rl::SceneLoader::loadScene(1);
    IsMenuLoaded = true;
}

// ---- page announcements ----

void AdManager::AnnouncePage(int page) { RunActions(PageType(page), 1, 0); }

// Applies everything tied to one page: the mission flag first, then the page's adverts, prompts
// and one-time event. Pages announced through AnnouncePage carry level 1, so their level-dependent
// steps run as for level 1.
void AdManager::RunActions(PageType CurrentPage, int LvlNo, int score) {
    rl::logInfo("----- RunActions pageType=", pageName(CurrentPage), " Currentlevelnumber", LvlNo, "::CurrentPageName",
                CurrentPageName);
    // AnnouncePage casts a plain int to PageType, so values outside the enum can arrive and must
    // be dropped before m_page takes them.
    if (int(CurrentPage) < 0 || int(CurrentPage) > int(PageType::LFPage)) return;
    m_page = CurrentPage;
    // InGame raises the mission flag, three pages keep it as it stands, and the rest lower it.
    // This runs before the page's own steps so that the flag is current when menuAdvertStep asks
    // the advert contract.
    switch (CurrentPage) {
        case PageType::InGame:
            services::AdvertContract::setInMissionPlay(true);
            break;
        case PageType::PLFToLF:
        case PageType::PLFToGame:
        case PageType::PauseReset:
            break;
        default:
            services::AdvertContract::setInMissionPlay(false);
    }
    Internaladvertisement* promo = Internaladvertisement::instance.get();
    // In AdInPages a slot switches its advert on by holding its own index plus one: slot 1 holds 2
    // for level selection, slot 3 holds 4 for LC, slot 5 holds 6 for LF. MenuAdInPages uses a
    // plain 1 for on.
    switch (CurrentPage) {
        case PageType::Menu:
            if (SessionCount >= PlayServicesStartFrom) rl::logInfo("------------ Call PlayServices CheckAutoSignIn");
            rl::logInfo("IsMenuAdOnlyOnce=", IsMenuAdOnlyOnce, ":::CurrentMenuAdIndex=", CurrentMenuAdIndex,
                        ":::count=", MenuAdTextures.size());
            menuAdvertStep(0, IsMenuAdOpenedInMenu, false);
            // The request is made ahead, on behalf of the level selection and upgrade pages whose
            // slots are tested here.
            if (slot(AdInPages, 1) == 2 || slot(AdInPages, 2) == 3) RequestAd();
            invoke(kOpensessionbasedpopupsId, PopUpDelayTime);
            RequestRewardVideo();
            OneTimeEvent("Menu", "MenuEvent");
            break;
        case PageType::LvlSelection:
            rl::logInfo("LvlSelection currentMenuAdIndex=", CurrentMenuAdIndex);
            CurrentPageName = "LevelSelection";
            RequestRewardVideo();
            if (slot(AdInPages, 1) == 2) {
                rl::logInfo("--- LS Ad");
                invoke(kShowAdId, LsAdDelay);
            }
            menuAdvertStep(1, IsMenuAdOpenedInLvlSelection, false);
            OneTimeEvent("LevelSelection", "LevelSelectionEvent");
            break;
        case PageType::Upgrade:
            RequestRewardVideo();
            if (slot(AdInPages, 2) == 3) {
                rl::logInfo("--- upgrade Ad");
                invoke(kShowAdId, LsAdDelay);
            }
            menuAdvertStep(2, IsMenuAdOpenedInUpgrade, false);
            OneTimeEvent("Upgrade", "UpgradeEvent");
            break;
        case PageType::InGame:
            RequestRewardVideo();
            // Again a request ahead, this time for the LC, PreLF and LF slots.
            if (slot(AdInPages, 3) == 4 || slot(AdInPages, 4) == 5 || slot(AdInPages, 5) == 6) RequestAd();
            // Levels below 10 each have their own marker, so level 3 sends "3_Start" once. From
            // level 10 on they share one marker, and "Start" is sent once for all of them.
            if (LvlNo >= 10)
                OneTimeEvent("Start", "StartEvent");
            else
                OneTimeEvent(std::to_string(LvlNo) + "_Start", std::to_string(LvlNo) + "_Start");
            break;
        case PageType::LC:
            if (promo) promo->Hide();
            CurrentPageName = "Complete";
            // This is the share prompt; the rate prompt has its own entry,
            // ShowRatePopWithCallback.
            isPopUpOpened = CheckAndDisplayPopUp(LvlNo);
            if (slot(AdInPages, 3) == 4) {
                rl::logInfo("--- LC Ad");
                invoke(kShowAdId, LcAdDelay);
            }
            break;
        case PageType::LF:
            if (promo) promo->Hide();
            CurrentPageName = "Fail";
            if (slot(AdInPages, 5) == 6) {
                rl::logInfo("--- LF Ad");
                invoke(kShowAdId, LfAdDelay);
            }
            break;
        case PageType::PreLF:
            if (slot(AdInPages, 4) == 5) {
                rl::logInfo("--- PLF Ad");
                invoke(kShowAdId, PreLfAdDelay);
            }
            break;
        case PageType::LCPage:
        case PageType::LFPage: {
            const bool complete = CurrentPage == PageType::LCPage;
            const char* word = complete ? "Complete" : "Fail";
            CurrentPageName = word;
            if (LvlNo < 10)
                OneTimeEvent(std::to_string(LvlNo) + "_" + word, std::to_string(LvlNo) + "_" + word);
            else
                OneTimeEvent(word, std::string(word) + "Event");
            if (promo)
                promo->ShowFor(complete ? Internaladvertisement::Games::Game1 : Internaladvertisement::Games::Game2);
            // Slots 3 and 4 belong to the complete and fail pages. Passing true sets the shown
            // flag after one showing, whatever IsMenuAdOnlyOnce says.
            const int s = complete ? 3 : 4;
            if (slot(MenuAdInPages, s) == 1)
                menuAdvertStep(s, complete ? IsMenuAdOpenedInLC : IsMenuAdOpenedInLF, true);
            break;
        }
        default:
            break;
    }
}

// The marker is a key in the stored preferences, so "once" holds across launches. It is written
// even when the object is inactive and no routine starts, and the event is then not tried again.
void AdManager::OneTimeEvent(const std::string& name, const std::string& marker) {
    if (rl::prefs::hasKey(marker)) return;
    if (gameObject() && gameObject()->activeInHierarchy()) startRoutine(PassEvent(name));
    rl::prefs::setInt(marker, 1);
}

// Shows the current picture if the slot is on, an index has been chosen (-1 means none yet), the
// picture exists, the flag is down and the page is closed. The contract is asked last and the
// showing recorded only then, so a refused or impossible advert is not counted. On pages that pass
// false, the flag is raised only when IsMenuAdOnlyOnce is 1, and otherwise the advert may return.
void AdManager::menuAdvertStep(int s, bool& shownFlag, bool alwaysSetFlag) {
    if (slot(MenuAdInPages, std::size_t(s)) != 1 || CurrentMenuAdIndex == -1 || MenuAdTextures.empty() ||
        CurrentMenuAdIndex >= int(MenuAdTextures.size()) || !MenuAdTextures[std::size_t(CurrentMenuAdIndex)] ||
        shownFlag)
        return;
    MenuAdPageHandler* page = MenuAdPageHandler::instance.get();
    if (!page || page->isOpen()) return;
    if (!services::AdvertContract::mayShow(services::FullScreen::MenuAdvert)) return;
    services::AdvertContract::record(services::FullScreen::MenuAdvert);
    page->SetPicture(MenuAdTextures[std::size_t(CurrentMenuAdIndex)]);
    page->Open();
    if (alwaysSetFlag || IsMenuAdOnlyOnce == 1) shownFlag = true;
}

// Moves to the next picture that is present, wrapping at the end. With pictures only at 1 and 3 of
// four slots, the index goes from -1 to 1, then to 3, then round to 1.
void AdManager::SetCurrentMenuAdIndex() {
    const int n = int(MenuAdTextures.size());
    // At most one full turn: the loop always finds a picture once one exists.
    for (int tries = 0; tries <= n; ++tries) {
        // With no picture at all the index stays unchanged; for an empty list this also prevents
        // reading element 0 after the wrap.
        if (std::none_of(MenuAdTextures.begin(), MenuAdTextures.end(), [](const auto& t) { return t != nullptr; }))
            return;
        ++CurrentMenuAdIndex;
        if (CurrentMenuAdIndex >= n) CurrentMenuAdIndex = 0;
        if (MenuAdTextures[std::size_t(CurrentMenuAdIndex)]) {
            rl::logWarning("CurrentMenuAdIndex=", CurrentMenuAdIndex);
            return;
        }
        rl::logInfo("MenuAdTexture null");
    }
}

// ---- interstitial pacing ----

void AdManager::RequestAd() {
    rl::logInfo("-------AdManager RequestAd");
    if (!isWifi_OR_Data_Availble()) return;
    // Drops an earlier pending request, so repeated calls leave at most one waiting.
    cancelInvoke(kRequestAdWithDelayId);
    const double now = rl::Time::time();
    // Waits half of the time still to go: with the last advert at 100 s, an AdDelay of 60 and the
    // time now 120, the call comes 20 s later, at 140.
    const double due = double(LastAdShownTime) + AdDelay;
    if (now < due)
        invoke(kRequestAdWithDelayId, float((due - now) * 0.5));
    else
        RequestAdWithDelay();
}

void AdManager::RequestAdWithDelay() {
    rl::logInfo("--- Request AdWith Delay SessionCount=", SessionCount, "::AdsStartFromSession=", AdsStartFromSession);
    SessionCount = rl::prefs::getInt("SessionCount", 1);
}

// Gates an interstitial by launch count, by AdStartdelay, by a non-empty rotation list and by
// AdDelay since the last one. A call that comes too early is only logged; it is not queued for
// later.
void AdManager::ShowAd() {
    rl::logInfo("------------ Show Ad ----------- AdIndexAtRAdsList=", AdIndexAtRAdsList);
    SessionCount = rl::prefs::hasKey("SessionCount") ? rl::prefs::getInt("SessionCount") : 1;
    rl::logInfo("-- ShowAd SessionCount=", SessionCount, ":::AdsStartFromSession=", AdsStartFromSession);
    if (SessionCount < AdsStartFromSession) return;
    const double now = rl::Time::time();
    rl::logInfo(" ShowAd time=", now, "ReqTime To AdDisplay=", LastAdShownTime + AdDelay,
                ":::Adindex=", AdIndexAtRAdsList, ":::count=", RotationAdsList.size());
    if (now >= AdStartdelay && AdIndexAtRAdsList >= 0 && !RotationAdsList.empty() &&
        now >= double(LastAdShownTime) + AdDelay) {
        // Read before the rotation moves on, because setNextInterstitialAdIndex changes the index.
        const int source = slot(RotationAdsList, std::size_t(AdIndexAtRAdsList));
        if (source == 2) rl::logInfo("------- Interstitial from the ads SDK");
        // The time and the rotation advance for entry 0 as well, although that entry switches no
        // trigger on, so the next call must again wait out AdDelay.
        LastAdShownTime = float(now);
        RotationAdCheckCount = 0;
        setNextInterstitialAdIndex();
        // The trigger on the service canvas puts the interstitial on screen half a
        // second later, through the ad display service and the advert contract.
        if (source != 0 && Interstitialtrigger) {
            // Switching off first gives the trigger a fresh enable even if it was left on from the
            // last advert.
            Interstitialtrigger->setActive(false);
            Interstitialtrigger->setActive(true);
        }
        return;
    }
    rl::logError("------- Wait for addelay or Ads Not Activated");
}

namespace {
// Steps to the next non-zero entry, wrapping round, and gives up after as many checks as the list
// has entries. From -1 in {0, 2, 0} it passes 0 and stops at 1; from 1, with checks reset to 0, it
// goes through 2 and 0 back to 1. The limit ends the loop when all entries are 0. An empty list
// leaves the index at 0, so callers must test for emptiness before reading.
void rotationStep(const std::vector<int>& list, int& index, int& checks) {
    for (;;) {
        ++checks;
        ++index;
        if (index >= int(list.size())) index = 0;
        if (list.empty() || list[std::size_t(index)] != 0 || checks >= int(list.size())) return;
    }
}
}  // namespace

void AdManager::setNextInterstitialAdIndex() { rotationStep(RotationAdsList, AdIndexAtRAdsList, RotationAdCheckCount); }
void AdManager::setNextVideoAdIndex() {
    rotationStep(RotationVideoAdsList, AdIndexAtVideoRAdsList, RotationVideoAdCheckCount);
}

// Starting from -1 lets the first step land on entry 0. The check counters must be 0 before each
// step, or the search would stop too early.
void AdManager::SetInitialAdIndex(bool) {
    AdIndexAtRAdsList = -1;
    AdIndexAtVideoRAdsList = -1;
    RotationAdCheckCount = 0;
    setNextInterstitialAdIndex();
    RotationVideoAdCheckCount = 0;
    setNextVideoAdIndex();
}

void AdManager::RequestRewardVideo() { rl::logInfo("Reward ad request"); }

// ---- prompts ----

void AdManager::Opensessionbasedpopups() {
    // The flag is raised only once the daily reward object has been found, so a missing one leaves
    // the prompt to be tried at the next menu announcement.
    if (Sessionpopupopened || SessionCount < DailyRewardStartFromSessionCount) return;
    if (Dailyrewardscript* daily = Dailyrewardscript::Obj.get()) {
        daily->EnableDailyrewardpopup();
        Sessionpopupopened = true;
    }
}

// The callback is stored before the check, because the check runs it at once when no prompt is
// due. A callback still pending from an earlier call is replaced and does not run.
void AdManager::ShowRatePopWithCallback(int LvlNo, std::function<void()> SuccessCallback) {
    rl::logInfo("------------ ShowRatePopWithCallback ---------- lvlno=", LvlNo);
    RateSuccessEvent = std::move(SuccessCallback);
    CheckAndDisplayRatePopUp(LvlNo);
}

// True means the prompt is scheduled and the callback stays pending. In every other case, such as
// no connection, an unlisted level or an existing rating, RatePopupCheckDone runs the callback now
// so that the caller can go on.
bool AdManager::CheckAndDisplayRatePopUp(int LvlNo) {
    if (isWifi_OR_Data_Availble() && contains(RatingPopInLevels, LvlNo) &&
        rl::prefs::getString("IsRated", "false") == "false" && RatePopHandler::instance.get()) {
        invoke(kShowRatePopUpId, PopUpDelayTime);
        return true;
    }
    RatePopupCheckDone();
    return false;
}

// Schedules the share prompt under similar conditions, but with no callback to run: the caller
// learns the outcome from the result alone.
bool AdManager::CheckAndDisplayPopUp(int LvlNo) {
    if (isWifi_OR_Data_Availble() && contains(SharingPopInLevels, LvlNo) &&
        rl::prefs::getString("IsFBShared", "false") == "false") {
        invoke(kShowSharePopUpId, PopUpDelayTime);
        return true;
    }
    return false;
}

// The callback is moved out and the member cleared before the call, so it runs once, and a
// callback that starts another rate check can store a new one without losing it.
void AdManager::RatePopupCheckDone() {
    auto cb = std::move(RateSuccessEvent);
    RateSuccessEvent = nullptr;
    if (cb) cb();
}

// The callback waits only if the offer really opens. With no offer object, an unlisted level or an
// Open that returns false, it runs before this method returns.
void AdManager::CheckUpgradeUnlockPopup(int LvlNo, std::function<void()> SuccessCallback) {
    UpgradeSuccessEvent = std::move(SuccessCallback);
    Watchvideoupgradescript* offer = Watchvideoupgradescript::Obj.get();
    if (offer && contains(Watchvideoupgradelevelcomplete, LvlNo) &&
        offer->Open(Watchvideoupgradescript::Watchvideopopuptype::Levelcompeltebased))
        return;
    UpgradeUnlockPopupCheckDone();
}

// Cleared before the call for the same reason as in RatePopupCheckDone.
void AdManager::UpgradeUnlockPopupCheckDone() {
    auto cb = std::move(UpgradeSuccessEvent);
    UpgradeSuccessEvent = nullptr;
    if (cb) cb();
}

// The handler was present when the prompt was scheduled but may have gone during the delay; the
// callback then runs here so that the flow does not stall.
void AdManager::ShowRatePopUp() {
    if (RatePopHandler* p = RatePopHandler::instance.get())
        p->Open();
    else
        RatePopupCheckDone();
}

void AdManager::ShowSharePopUp() {
    if (SharePopHandler* p = SharePopHandler::instance.get()) p->Open();
}

// ---- links ----

void AdManager::ShowMoreGames() { rl::device::openURL(DeveloperPageUrl); }

// Without the ad service the action is dropped and does not run, so callers must not rely on it
// for anything but the reward.
void AdManager::ShowRewarded(std::function<void()> onEarned) {
    if (AD_Wrapper* ads = AD_Wrapper::instance.get()) ads->ShowRewarded(std::move(onEarned));
}

void AdManager::ShowFakeLoading(bool InterShow) {
    if (AD_Wrapper* ads = AD_Wrapper::instance.get()) ads->ShowFakeLoading(InterShow);
}

void AdManager::Privacypolicybuttonfunction() {
    rl::logInfo("privacypolicy button click url=", Privacypolicyurl);
    rl::device::openURL(Privacypolicyurl);
}

void AdManager::Termsofserviceuttonfunction() {
    rl::logInfo("Termsofservice button click url=", Termofserviceurl);
    rl::device::openURL(Termofserviceurl);
}

// Each entry of Allpopups holds its popup's component and stays on; what shows
// is the entry's first child.
namespace {
// An inactive holder counts as showing nothing, whatever its child's state. A holder with no
// children is itself the visible part.
rl::GameObject* shownPart(rl::GameObject* holder) {
    if (!holder || !holder->activeSelf()) return nullptr;
    return holder->transform().childCount() > 0 ? holder->transform().child(0)->gameObject() : holder;
}
}  // namespace

// Only the visible part is switched off; the holder stays on, because shownPart would treat a
// switched-off holder as empty from then on.
void AdManager::CloseAllactivepopups() {
    AdManager* m = instance.get();
    if (!m) return;
    RatePopHandler* rate = RatePopHandler::instance.get();
    for (rl::GameObject* o : m->Allpopups) {
        rl::GameObject* part = shownPart(o);
        if (!part || !part->activeSelf()) continue;
        // The rate popup is closed through its own handler, while the other parts are simply
        // switched off.
        if (rate && rate->gameObject() == o)
            rate->Close();
        else
            part->setActive(false);
    }
}

// Uses the same test as CloseAllactivepopups, so the two agree on what counts as open. Without a
// manager the answer is false.
bool AdManager::Checkanyactivepopupmethod() {
    AdManager* m = instance.get();
    if (!m) return false;
    return std::any_of(m->Allpopups.begin(), m->Allpopups.end(), [](rl::GameObject* o) {
        rl::GameObject* part = shownPart(o);
        return part && part->activeSelf();
    });
}
