/*
 * Offers a locked gun in return for a rewarded video. Open picks the gun, shows the popup's next
 * look and hides the claim buttons, which lateUpdate ticks while the popup is up. The callback
 * given to ShowRewarded unlocks the gun kept in Upgradeindex and closes the popup; a close by
 * either route reports to the advert manager.
 */
#include "services/Watchvideoupgradescript.h"

#include "menus/Upgradepage.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "services/AD_Wrapper.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

rl::Ref<Watchvideoupgradescript> Watchvideoupgradescript::Obj;

namespace {
constexpr std::string_view kLookKey = "Watchvideoupgradepopup";  // the look shown next
}  // namespace

void Watchvideoupgradescript::bind(rl::ClassBuilder<Watchvideoupgradescript>& b) {
    b.field("Root", &Watchvideoupgradescript::Root);
    b.field("Allweaponsimgs", &Watchvideoupgradescript::Allweaponsimgs);
    b.field("Allgunimagesinpopup", &Watchvideoupgradescript::Allgunimagesinpopup);
    b.field("Rewardpopuptypes", &Watchvideoupgradescript::Rewardpopuptypes);
    b.field("Allclaimsbuttons", &Watchvideoupgradescript::Allclaimsbuttons);
    b.field("Unlockindexes", &Watchvideoupgradescript::Unlockindexes);
    b.method<&Watchvideoupgradescript::EnableWatchvideoupgradepopup>("EnableWatchvideoupgradepopup");
    b.method<&Watchvideoupgradescript::Closebuttonfunction>("Closebuttonfunction");
    b.method<&Watchvideoupgradescript::WatchvideoUpgradebuttonfunction>("WatchvideoUpgradebuttonfunction");
}

void Watchvideoupgradescript::awake() {
    Obj = this;
    // storedLook also hides all the looks, whatever the scene had active.
    Popuptype = services::storedLook(Rewardpopuptypes, kLookKey);
    services::show(Root, false);
}

void Watchvideoupgradescript::onDestroy() {
    // The check keeps an old object, destroyed late, from clearing a newer one's registration.
    if (Obj.get() == this) Obj = nullptr;
}

bool Watchvideoupgradescript::Open(Watchvideopopuptype) {
    Upgradeindex = -1;
    // With the default 4, 7, 10 and gun 4 owned, the loop stops at i = 1: Upgradeindex becomes 7
    // and the picture is Allweaponsimgs[1].
    for (std::size_t i = 0; i < Unlockindexes.size(); ++i) {
        if (!Upgradepage::checkGunlockstats(Unlockindexes[i])) continue;
        Upgradeindex = Unlockindexes[i];
        if (!Allgunimagesinpopup.empty() && Allgunimagesinpopup[0] && i < Allweaponsimgs.size())
            Allgunimagesinpopup[0]->sprite = Allweaponsimgs[i];
        break;
    }
    // Nothing has been shown yet, so no close will follow to tell the advert manager; the caller
    // has to act on the false.
    if (Upgradeindex < 0) return false;
    services::show(Root, true);
    Popupopened = true;
    services::showLookInTurn(Rewardpopuptypes, Popuptype, kLookKey);
    m_buttons.hideAll(Allclaimsbuttons, true);
    if (AdManager* m = AdManager::instance.get()) m->Sessionpopupopened = true;
    return true;
}

void Watchvideoupgradescript::EnableWatchvideoupgradepopup() { Open(Watchvideopopuptype::Sessionbased); }

void Watchvideoupgradescript::lateUpdate() {
    if (Popupopened && services::shown(Root)) m_buttons.tick(Allclaimsbuttons, rl::Time::deltaTime());
}

void Watchvideoupgradescript::EnableAllcalimsbuttons() { services::ClaimButtons::enableAll(Allclaimsbuttons); }

void Watchvideoupgradescript::WatchvideoUpgradebuttonfunction() {
    AD_Wrapper* ads = AD_Wrapper::instance.get();
    if (!ads) return;
    // The object may be gone when the video ends, so the callback holds a reference and asks it
    // again.
    rl::Ref<Watchvideoupgradescript> self = this;
    ads->ShowRewarded([self] {
        if (Watchvideoupgradescript* w = self.get()) w->_WatchvideoUpgradebuttonfunction();
    });
}

void Watchvideoupgradescript::_WatchvideoUpgradebuttonfunction() {
    // Unlocking comes before closing, so whatever the advert manager runs next finds the gun
    // owned.
    Upgradepage::Unlockbikenow(Upgradeindex);
    Closebuttonfunction();
}

void Watchvideoupgradescript::Closebuttonfunction() {
    services::show(Root, false);
    Popupopened = false;
    if (AdManager* m = AdManager::instance.get()) m->UpgradeUnlockPopupCheckDone();
}
