/*
 * Runs the daily reward popup from opening to payout. EnableDailyrewardpopup leads to Open, which
 * shows one look variant, hides the claim buttons and saves the variant for next time; lateUpdate
 * then drives the button clock. Both payouts go through Upgradepage::Addcash and end in hide, the
 * larger one from the callback of a rewarded video.
 */
#include "services/Dailyrewardscript.h"

#include "menus/Upgradepage.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "services/AD_Wrapper.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

rl::Ref<Dailyrewardscript> Dailyrewardscript::Obj;

void Dailyrewardscript::bind(rl::ClassBuilder<Dailyrewardscript>& b) {
    b.field("Root", &Dailyrewardscript::Root);
    b.field("Rewardpopuptypes", &Dailyrewardscript::Rewardpopuptypes);
    b.field("Allclaimsbuttons", &Dailyrewardscript::Allclaimsbuttons);
    b.method<&Dailyrewardscript::EnableDailyrewardpopup>("EnableDailyrewardpopup");
    b.method<&Dailyrewardscript::ClaimRewardbuttonfunction>("ClaimRewardbuttonfunction");
    b.method<&Dailyrewardscript::Watchvideorewardbuttonfunction>("Watchvideorewardbuttonfunction");
}

void Dailyrewardscript::awake() {
    Obj = this;
    Popuptype = rl::prefs::getInt("Dailyrewardpopup", 0);
    // The stored index may not fit the current list of variants, so anything out of range falls
    // back to the first.
    if (Popuptype < 0 || Popuptype >= int(Rewardpopuptypes.size())) Popuptype = 0;
    for (rl::GameObject* v : Rewardpopuptypes) services::show(v, false);
    hide();
}

void Dailyrewardscript::onDestroy() {
    if (Obj.get() == this) Obj = nullptr;
}

void Dailyrewardscript::hide() {
    services::show(Root, false);
    Popupopened = false;
}

void Dailyrewardscript::EnableDailyrewardpopup() {
    Sessioncount = rl::prefs::getInt("SessionCount");
    Open();
}

void Dailyrewardscript::Open() {
    services::show(Root, true);
    Popupopened = true;
    rl::logInfo("DailyReward popuptype=", Popuptype);
    const int variants = int(Rewardpopuptypes.size());
    if (Popuptype < 0 || Popuptype >= variants) Popuptype = 0;
    for (rl::GameObject* v : Rewardpopuptypes) services::show(v, false);
    if (variants > 0) {
        rl::GameObject* v = Rewardpopuptypes[std::size_t(Popuptype)];
        services::show(v, true);
        services::panelEntrance(v);
    }
    // The scale can be left alone here because enableAll sets it back to 1 before the buttons grow
    // in.
    m_buttons.hideAll(Allclaimsbuttons, false);
    // Stepped after the variant is on screen and saved at once, so three variants show as 0, 1, 2,
    // 0. From here on Popuptype names the next variant, not the visible one. The guard avoids a
    // modulo by zero when the list is empty.
    if (variants > 0) Popuptype = (Popuptype + 1) % variants;
    rl::prefs::setInt("Dailyrewardpopup", Popuptype);
    if (AdManager* m = AdManager::instance.get()) m->Sessionpopupopened = true;
}

void Dailyrewardscript::lateUpdate() {
    // Both conditions are needed to count: if something else hides Root, the clock stands still
    // although Popupopened is still true.
    if (Popupopened && services::shown(Root)) m_buttons.tick(Allclaimsbuttons, rl::Time::deltaTime());
}

void Dailyrewardscript::EnableAllcalimsbuttons() { services::ClaimButtons::enableAll(Allclaimsbuttons); }

void Dailyrewardscript::ClaimRewardbuttonfunction() {
    Upgradepage::Addcash(kClaimCash);
    hide();
}

void Dailyrewardscript::Watchvideorewardbuttonfunction() {
    AD_Wrapper* ads = AD_Wrapper::instance.get();
    if (!ads) return;
    // The video may outlast this object, so the callback pays through a checked Ref and does
    // nothing when that comes back null.
    rl::Ref<Dailyrewardscript> self = this;
    ads->ShowRewarded([self] {
        if (Dailyrewardscript* d = self.get()) d->_Watchvideorewardbuttonfunction();
    });
}

void Dailyrewardscript::_Watchvideorewardbuttonfunction() {
    Upgradepage::Addcash(kVideoCash);
    hide();
}
