/*
 * Runs the reward popup from opening to payment. EnableDailyrewardpopup reads the session count
 * and calls Open, which shows the root and one look and hides the claim buttons; lateUpdate then
 * drives their timer. Both payment paths add cash through Upgradepage and end in hide().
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

namespace {
constexpr std::string_view kLookKey = "Dailyrewardpopup";  // the look shown next
}  // namespace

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
    Popuptype = services::storedLook(Rewardpopuptypes, kLookKey);
    hide();
}

void Dailyrewardscript::onDestroy() {
    // Obj may already point to a newer instance, which must stay registered.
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
    services::showLookInTurn(Rewardpopuptypes, Popuptype, kLookKey);
    m_buttons.hideAll(Allclaimsbuttons, false);
    // hide() does not clear this flag, so closing the popup leaves it set.
    if (AdManager* m = AdManager::instance.get()) m->Sessionpopupopened = true;
}

void Dailyrewardscript::lateUpdate() {
    // Popupopened alone is not enough: if Root is switched off without hide(), the button clock
    // must stand still.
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
    // The popup stays open until the callback runs, so the 1000 claim remains available meanwhile.
    // If the component is gone by then, nothing is paid.
    rl::Ref<Dailyrewardscript> self = this;
    ads->ShowRewarded([self] {
        if (Dailyrewardscript* d = self.get()) d->_Watchvideorewardbuttonfunction();
    });
}

void Dailyrewardscript::_Watchvideorewardbuttonfunction() {
    Upgradepage::Addcash(kVideoCash);
    hide();
}
