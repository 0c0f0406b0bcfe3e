// The endings of a mission and the pages around them.
#include <string>

#include "menus/Upgradepage.h"
#include "mission/Loadinganim.h"
#include "mission/PlayerLink.h"
#include "mission/SoundCues.h"
#include "mission/UIcontrol.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"

namespace {
// Called by name on every soldier the mission holds.
const rl::NameId kDisableallcomponentsId = rl::intern("Disableallcomponents");
// Both ids are interned once at start-up, and the two agent loops below pass them to the registry,
// so this file needs no soldier class.
const rl::NameId kEnableallcomponentsId = rl::intern("Enableallcomponents");

// Page references come from the scene and may be unset; a missing one is skipped so the rest of an
// ending still runs.
void show(rl::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void UIcontrol::announce(PageType page) const {
    if (AdvertLink* ads = AdvertLink::instance) ads->RunActions(page, Levelselected, 0);
}

void UIcontrol::ShowLevelComplete() {
    rl::Ref<UIcontrol> self = this;
    auto continuation = [self] {
        // The reference is resolved only when the callback runs, so an answer that arrives after
        // the controller is gone does nothing.
        if (UIcontrol* c = self.get()) c->levelCompleteShown();
    };
    if (AdvertLink* ads = AdvertLink::instance)
        ads->ShowRatePopWithCallback(Levelselected, continuation);
    else
        continuation();
}

// Fills in what both endings share. The reward text is left to the caller, since a failed mission
// shows 0.
void UIcontrol::showResultPage(bool complete) {
    setTitle(complete ? Levelcompletespr : Levelfailspr);
    show(Allcontrols, false);
    show(Levelcompleteset, true);
    // This label is also state: Gotohomenow compares it with "NEXT" to tell a completed mission
    // from a failed one, so change both together.
    setText(Nextbuttontext, complete ? "NEXT" : "RETRY");
    setText(Totalkills, std::to_string(Noofenemieskilled));
    setText(Totalheadshots, std::to_string(Noofheadshots));
}

void UIcontrol::levelCompleteShown() {
    Hidepauseset();
    showResultPage(true);
    const int reward = Levelreward();
    setText(Totalreward, std::to_string(reward));
    recordCompletion(Levelselected, reward);
    Playothersoundsource(soundcue::MissionComplete);
    setAmbience(false);
    // Read after recordCompletion, so the coin total on the page already includes a reward just
    // paid.
    CheckCash();
    if (Levelselected == 3) Upgradepage::Showhandanim = true;
    announce(PageType::LCPage);
}

bool UIcontrol::recordCompletion(int mission, int reward) {
    // Only the first completion of the newest open mission pays and opens the next
    // one; replaying an older mission shows the reward but pays nothing.
    bool paid = false;
    rl::prefs::batch([&] {
        const int unlocked = rl::prefs::getInt(Upgradepage::Totalmissionsunlocked);
        // With 4 stored, completing mission 4 stores 5 and pays; completing it again finds 4 < 5
        // and leaves the lambda with `paid` still false.
        if (mission < unlocked) return;
        rl::prefs::setInt(Upgradepage::Totalmissionsunlocked, unlocked + 1);
        Upgradepage::Addcash(reward);
        paid = true;
    });
    return paid;
}

void UIcontrol::ShowLevelFail() {
    Hidepauseset();
    DisEngageallAgents();
    showResultPage(false);
    setText(Totalreward, "0");
    Playothersoundsource(soundcue::MissionFailed);
    setAmbience(false);
    CheckCash();
    announce(PageType::LFPage);
}

void UIcontrol::Registerdeath() {
    ++Resumecount;
    // The count already includes this death: 1 and 2 get the offer, and 3 > 2 fails the mission.
    if (Resumecount > kResumesAllowed)
        ShowLevelFail();
    else
        ShowResuemPage();
}

void UIcontrol::ShowResuemPage() {
    DisEngageallAgents();
    // Refilled for each offer; otherwise a second death would start with whatever time the first
    // countdown had left.
    timervalue = kResumeSeconds;
    setFill(Resumefillimg, 1);
    show(Resumepageset, true);
    Isresumepageopened = true;
    Playothersoundsource(soundcue::ResumeOffer);
    announce(PageType::PreLF);
}

void UIcontrol::HideResumepage() {
    show(Resumepageset, false);
    // Resumegame tests this flag, so once the offer is closed a late video reward revives nobody.
    Isresumepageopened = false;
}

void UIcontrol::Watchvideobuttonclicked() {
    AdvertLink* ads = AdvertLink::instance;
    // Without an ads layer the button does nothing and the offer stays open.
    if (!ads) return;
    rl::Ref<UIcontrol> self = this;
    ads->ShowRewarded([self] {
        if (UIcontrol* c = self.get()) c->Resumegame();
    });
}

void UIcontrol::Resumegame() {
    // The countdown may have run out while the video played: the failed page is up
    // then and the mission stays lost.
    if (!Isresumepageopened) {
        rl::logWarning("UIcontrol.Resumegame: the resume offer is no longer open; nothing revived");
        return;
    }
    HideResumepage();
    // Undoes the DisEngageallAgents call made when the offer opened.
    EnableEngageallAgents();
    float hitpoints = kResumeHitpoints;
    if (PlayerLink* player = PlayerLink::instance) {
        player->Revivenow(kResumeHitpoints);
        // The bar shows what the player reports after the revive; the constant is used only when
        // there is no player link.
        hitpoints = player->Hitpoints();
    }
    Showhealthbar(hitpoints);
    announce(PageType::InGame);
}

void UIcontrol::WatchvideGetReward() {
    AdvertLink* ads = AdvertLink::instance;
    if (!ads) return;
    rl::Ref<UIcontrol> self = this;
    ads->ShowRewarded([self] {
        if (UIcontrol* c = self.get()) c->_WatchvideGetReward();
    });
}

// Runs as the reward callback of WatchvideGetReward. It has no once-only check, so each call adds
// another 1000.
void UIcontrol::_WatchvideGetReward() {
    Upgradepage::Addcash(1000);
    CheckCash();
}

void UIcontrol::Gotohomenow() {
    // With no button text assigned, getText returns an empty string and the failed branch is
    // taken.
    const bool completed = getText(Nextbuttontext) == "NEXT";
    if (completed) {
        rl::logInfo("Exists in this...", Levelselected);
        rl::Ref<UIcontrol> self = this;
        auto continuation = [self] {
            if (UIcontrol* c = self.get()) {
                c->announce(PageType::LC);
                c->Gotohomewhenpopuclosed();
            }
        };
        if (AdvertLink* ads = AdvertLink::instance)
            ads->CheckUpgradeUnlockPopup(Levelselected, continuation);
        else
            continuation();
    } else {
        Gotohomewhenpopuclosed();
        announce(PageType::LF);
    }
}

void UIcontrol::Gotohomewhenpopuclosed() {
    if (!RandomLoadingtexts.empty())
        setText(Loadingtext, RandomLoadingtexts[std::size_t(rl::random::range(0, int(RandomLoadingtexts.size())))]);
    // Set before the loading page is activated, so the destination is in place for anything that
    // activation starts. An empty text list leaves the page's own wording.
    Loadinganim::Levelname = "Menu";
    show(Loadingset, true);
}

void UIcontrol::Showpauseset() {
    if (rl::World* w = world()) w->setTimeScale(0);
    show(Pauseset, true);
}

// Puts the time scale back to 1, not to a remembered value. Both ending pages call this first,
// even when no pause page is open, so they never start with time stopped by a pause.
void UIcontrol::Hidepauseset() {
    if (rl::World* w = world()) w->setTimeScale(1);
    show(Pauseset, false);
}

void UIcontrol::DisEngageallAgents() {
    const auto agents = AllAIagents;  // a soldier may leave the list while it is called
    for (const auto& agent : agents)
        if (rl::Component* c = agent.get()) rl::registry::call(c, kDisableallcomponentsId, rl::Arg::none());
}

void UIcontrol::EnableEngageallAgents() {
    const auto agents = AllAIagents;  // a soldier may leave the list while it is called
    for (const auto& agent : agents)
        if (rl::Component* c = agent.get()) rl::registry::call(c, kEnableallcomponentsId, rl::Arg::none());
}

void UIcontrol::Showmoregamesfunc() {
    if (AdvertLink* ads = AdvertLink::instance) ads->ShowMoreGames();
}
