// The upgrade page: one gun at a time as a turning model, its figures and price,
// the player's cash, buying, and play, which loads the mission behind the
// loading screen.
#include <algorithm>

#include "menus/Daynightmodeselection.h"
#include "menus/Menupage.h"
#include "menus/Missionselectionpage.h"
#include "menus/Modeselectionpage.h"
#include "menus/Upgradepage.h"
#include "mission/AdvertLink.h"
#include "mission/Loadinganim.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Render.h"
#include "platform/store/Prefs.h"

// Set by awake() to the page object itself, so the handle is empty until the page has been
// created.
rl::Ref<Upgradepage> Upgradepage::Obj;

namespace {
// Takes null, so a scene reference left unset is skipped and the rest of the page still works.
void show(rl::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
void setText(rl::Text* t, int value) {
    if (t) t->setText(std::to_string(value));
}
}  // namespace

// The strings are plain text that the compiler can't check against the members: renaming a member
// here leaves its registered name as it was.
void Upgradepage::bind(rl::ClassBuilder<Upgradepage>& b) {
    b.field("Upgradecam", &Upgradepage::Upgradecam);
    b.field("Gunview", &Upgradepage::Gunview);
    b.field("Allweapons", &Upgradepage::Allweapons);
    b.field("Allguns", &Upgradepage::Allguns);
    b.field("Gunanim", &Upgradepage::Gunanim);
    b.field("Bikescosts", &Upgradepage::Bikescosts);
    b.field("UpgradeWeapons", &Upgradepage::UpgradeWeapons);
    b.field("Gunnames", &Upgradepage::Gunnames);
    b.field("Gunnametext", &Upgradepage::Gunnametext);
    b.field("_Pricetext", &Upgradepage::_Pricetext);
    b.field("Availablecahtext", &Upgradepage::Availablecahtext);
    b.field("Assignpower", &Upgradepage::Assignpower);
    b.field("Assigndamage", &Upgradepage::Assigndamage);
    b.field("Assignbullets", &Upgradepage::Assignbullets);
    b.field("Buytbutton", &Upgradepage::Buytbutton);
    b.field("Playbutton", &Upgradepage::Playbutton);
    b.field("Previousbutton", &Upgradepage::Previousbutton);
    b.field("Nextbutton", &Upgradepage::Nextbutton);
    b.field("col", &Upgradepage::col);
    b.field("Colorvalue", &Upgradepage::Colorvalue);
    b.field("Upgradeset", &Upgradepage::Upgradeset);
    b.field("Handanimobj", &Upgradepage::Handanimobj);
    b.field("UpgradeweaponPopuponj", &Upgradepage::UpgradeweaponPopuponj);
    b.field("Upgradecamera", &Upgradepage::Upgradecamera);
    b.field("Loadingset", &Upgradepage::Loadingset);
    b.field("Loadingtext", &Upgradepage::Loadingtext);
    b.field("Randomloadingtexts", &Upgradepage::Randomloadingtexts);
    b.method<&Upgradepage::Upgradeup>("Upgradeup");
    b.method<&Upgradepage::UpgradeDown>("UpgradeDown");
    b.method<&Upgradepage::Nextbuttonclicked>("Nextbuttonclicked");
    b.method<&Upgradepage::Prevbuttonclicked>("Prevbuttonclicked");
    b.method<&Upgradepage::Purchasegunnow>("Purchasegunnow");
    b.method<&Upgradepage::Playbuttonclicked>("Playbuttonclicked");
    b.method<&Upgradepage::Backbuttonclicked>("Backbuttonclicked");
    b.method<&Upgradepage::ShowMenunow>("ShowMenunow");
    b.method<&Upgradepage::CloseUpgradeWeaponPopup>("CloseUpgradeWeaponPopup");
    b.method<&Upgradepage::CheckGuns>("CheckGuns");
    b.method<&Upgradepage::CheckCashfunc>("CheckCashfunc");
}

// Prepares the page and then switches its own object off, so it stays hidden until Upgradeup()
// opens it.
void Upgradepage::awake() {
    Obj = this;
    Initializedata();
    // The gun camera draws into a picture of its own that the page shows.
    if (rl::Camera* cam = Upgradecam ? Upgradecam->getComponent<rl::Camera>() : nullptr) {
        // A target already set on the camera is kept; either way Gunview gets the same texture, so
        // the picture on the page is what this camera draws.
        if (!cam->targetTexture) cam->targetTexture = rl::Texture::renderTarget(kGunViewWidth, kGunViewHeight);
        if (Gunview) Gunview->texture = cam->targetTexture;
    }
    if (Upgradecam) Upgradecam->setActive(false);
    gameObject()->setActive(false);
}

// Opens the page: picks the gun to show, fills in its figures and the cash, then sets up the
// background, music and hand. If no gun is unlocked, Gunindexvalue keeps its earlier value. With
// guns 0 and 2 unlocked out of four, the loop ends on 2.
void Upgradepage::Upgradeup() {
    show(Allweapons, true);
    openPanel();
    show(Upgradecam, true);
    // Opens on the unlocked gun with the highest index.
    for (int i = 0; i < int(Allguns.size()); ++i)
        if (!checkGunlockstats(i)) Gunindexvalue = i;
    CheckGuns();
    CheckCashfunc();
    if (Menupage* m = Menupage::Obj.get()) Menupage::Showbackground(m->Upgradebg);
    Menupage::Hidebackground();
    Menupage::BganimStatus(false, Colorvalue);
    Menupage::Menumusic(false);
    show(Upgradeset, true);
    show(Handanimobj, false);
    // Showhandanim is a one-time request, cleared below so that the next opening is an ordinary
    // one. The index changes here after the first CheckGuns(), hence the second call.
    if (Showhandanim) {
        // After the third mission: the last gun, with a hand pointing at its price.
        Gunindexvalue = int(Allguns.size()) - 1;
        CheckGuns();
        show(Handanimobj, true);
        // The hand points at a price, and a gun already unlocked shows the play button instead of
        // the buy button.
        if (!checkGunlockstats(Gunindexvalue)) show(Handanimobj, false);
        Showhandanim = false;
    }
    if (AdvertLink* ads = AdvertLink::instance) ads->RunActions(PageType::Upgrade, UIcontrol::Levelselected, 0);
}

// Only the models and the panel are dealt with here; the gun camera, the background and Upgradeset
// are put away in Disablenow().
void Upgradepage::UpgradeDown() {
    show(Allweapons, false);
    closePanel();
}

void Upgradepage::Disablenow() {
    show(Upgradecam, false);
    Menupanel::Disablenow();
    Menupage::Showbackground(nullptr);
    show(Upgradeset, false);
}

// Redraws everything that depends on Gunindexvalue, so whatever changes the index or unlocks a gun
// has to call this afterwards. With no guns it returns early and leaves the page as it was.
void Upgradepage::CheckGuns() {
    const int count = gunCount();
    if (count == 0) return;
    // An index outside the list falls back to the first gun: 7 with five guns becomes 0.
    if (Gunindexvalue < 0 || Gunindexvalue >= count) {
        rl::logError("Upgradepage: gun ", Gunindexvalue, " is not one of the ", count, " guns; showing gun 0");
        Gunindexvalue = 0;
    }
    const int g = Gunindexvalue;
    // Both go off first and one comes back on, so a locked gun offers buying and an unlocked one
    // offers play, never both.
    show(Buytbutton, false);
    show(Playbutton, false);
    if (!checkGunlockstats(g)) {
        show(Playbutton, true);
    } else {
        show(Buytbutton, true);
        // This index is not checked against Bikescosts, so gunCount() must not exceed its size.
        // The price text is left alone for an unlocked gun.
        setText(_Pricetext, Bikescosts[std::size_t(g)]);
    }
    // A gun beyond the end of this table keeps the figures of the gun shown before it.
    if (g < int(UpgradeWeapons.size())) {
        const Weapons& w = UpgradeWeapons[std::size_t(g)];
        setText(Assigndamage, w.Damage);
        setText(Assignpower, w.Powervalue);
        setText(Assignbullets, w.Bullets);
    }
    if (Gunnametext && g < int(Gunnames.size())) Gunnametext->setText(Gunnames[std::size_t(g)]);
    // The step buttons dim at the ends of the list; they still work there.
    if (Previousbutton) {
        // Full opacity is restored to both buttons before dimming, since an earlier call may have
        // left one at half. With five guns, gun 0 dims the previous button and gun 4 the next; a
        // single gun dims both.
        col = Previousbutton->color;
        col.a = 1;
        Previousbutton->color = col;
        if (Nextbutton) Nextbutton->color = col;
        if (g <= 0) Previousbutton->color.a = 0.5f;
        if (g >= count - 1 && Nextbutton) Nextbutton->color.a = 0.5f;
    }
    // All models go off before one goes on, so no earlier gun stays in view.
    for (rl::GameObject* gun : Allguns) show(gun, false);
    if (g < int(Allguns.size())) show(Allguns[std::size_t(g)], true);
}

// Kept apart from CheckGuns() because stepping between guns does not change the cash; opening the
// page and buying call both.
void Upgradepage::CheckCashfunc() { setText(Availablecahtext, CheckCash()); }

// At the last gun the index stays put, yet the redraw, the sound and the turn still run.
void Upgradepage::Nextbuttonclicked() {
    if (Gunindexvalue < gunCount() - 1) ++Gunindexvalue;
    CheckGuns();
    Menupage::Playbuttonsound();
    if (Gunanim) Gunanim->setTrigger("Rotateonce");
}

void Upgradepage::Prevbuttonclicked() {
    // The hand goes away only on a real step back, because it belongs to the last gun.
    if (Gunindexvalue > 0) {
        --Gunindexvalue;
        show(Handanimobj, false);
    }
    CheckGuns();
    Menupage::Playbuttonsound();
    if (Gunanim) Gunanim->setTrigger("Rotateonce");
}

void Upgradepage::Purchasegunnow() {
    const int g = Gunindexvalue;
    // The index is checked before the price is looked up. Cash equal to the price is enough to
    // buy.
    if (g >= 0 && g < gunCount()) {
        const int price = Bikescosts[std::size_t(g)];
        // A gun already owned is never paid for twice (a second tap before the
        // buttons swap); the unlock and the payment land together or not at all.
        if (checkGunlockstats(g) && CheckCash() >= price) {
            rl::prefs::batch([&] {
                Unlockbikenow(g);
                Deductcash(price);
            });
            rl::logInfo("Upgradepage: gun ", g, " bought for ", price);
        }
    }
    // Runs whether or not the purchase went through; after a successful one it swaps the buy
    // button for play.
    CheckGuns();
    CheckCashfunc();
    if (UpgradeweaponPopuponj && UpgradeweaponPopuponj->activeInHierarchy()) CloseUpgradeWeaponPopup();
    Menupage::Playbuttonsound();
    show(Handanimobj, false);
}

// Upgradecamera is a different object from Upgradecam, so closing the pop-up leaves the page's gun
// view running.
void Upgradepage::CloseUpgradeWeaponPopup() {
    show(UpgradeweaponPopuponj, false);
    show(Upgradecamera, false);
}

// A locked gun stops here with the page still open. Otherwise the page object is switched off
// directly, without going through UpgradeDown().
void Upgradepage::Playbuttonclicked() {
    if (checkGunlockstats(Gunindexvalue)) {
        rl::logWarning("Upgradepage: gun ", Gunindexvalue, " is locked; buy it before playing");
        return;
    }
    show(Upgradecam, false);
    gameObject()->setActive(false);
    // An empty list leaves the text as it is, since there would be no entry to draw.
    if (Loadingtext && !Randomloadingtexts.empty())
        Loadingtext->setText(Randomloadingtexts[std::size_t(rl::random::range(0, int(Randomloadingtexts.size())))]);
    // Set before Loadingset goes on, so whatever starts with that object already finds the name.
    Loadinganim::Levelname = "Ingame";
    show(Loadingset, true);
    Menupage::Playbuttonsound();
    // False asks for no interstitial when the loading overlay ends.
    if (AdvertLink* ads = AdvertLink::instance) ads->ShowFakeLoading(false);
}

// Closes this page and opens the one the player came from after kNextPageSeconds. The three tests
// are not chained, so there is a single destination only while at most one flag is set. With none
// set just the sound plays; Backkey() sends that case to ShowMenunow().
void Upgradepage::Backbuttonclicked() {
    if (Menupage::IsFromChallengespage) {
        UpgradeDown();
        later<&Missionselectionpage::Missionselectionup>(Missionselectionpage::Obj.get(), kNextPageSeconds,
                                                         "the mission selection");
    }
    if (Menupage::IsFromDayNightmodepage) {
        UpgradeDown();
        later<&Daynightmodeselection::Daynightpopup>(Daynightmodeselection::Obj.get(), kNextPageSeconds,
                                                     "the day-and-night pop-up");
    }
    if (Menupage::IsMultiplayer) {
        UpgradeDown();
        later<&Modeselectionpage::Modeselectionup>(Modeselectionpage::Obj.get(), kNextPageSeconds,
                                                   "the mode selection");
    }
    Menupage::Playbuttonsound();
}

void Upgradepage::ShowMenunow() {
    UpgradeDown();
    later<&Menupage::Menupageup>(Menupage::Obj.get(), kNextPageSeconds, "the menu page");
    Menupage::Playbuttonsound();
}

// The flags tested here must match those in Backbuttonclicked(): a new origin added to only one of
// them would leave the key without a page to return to.
bool Upgradepage::Backkey() {
    if (Menupage::IsFromChallengespage || Menupage::IsFromDayNightmodepage || Menupage::IsMultiplayer)
        Backbuttonclicked();
    else
        ShowMenunow();
    return true;
}
