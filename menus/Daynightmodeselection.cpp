/*
 * Turns the choice of day or night and one way or two ways into two static flags of Menupage, then
 * leads on to the upgrade page. Both choice handlers write both flags, so nothing of an earlier
 * choice survives, and end in Showupgradenow(). Going on and going back both close this page,
 * schedule the next one and play the click.
 */
#include "menus/Daynightmodeselection.h"

#include "menus/Menupage.h"
#include "menus/Modeselectionpage.h"
#include "menus/Upgradepage.h"

rl::Ref<Daynightmodeselection> Daynightmodeselection::Obj;

void Daynightmodeselection::bind(rl::ClassBuilder<Daynightmodeselection>& b) {
    b.field("Daymodeoneway", &Daynightmodeselection::Daymodeoneway);
    b.field("Daymodetwoway", &Daynightmodeselection::Daymodetwoway);
    b.field("Nightmodeoneway", &Daynightmodeselection::Nightmodeoneway);
    b.field("Nightmodetwoway", &Daynightmodeselection::Nightmodetwoway);
    b.method<&Daynightmodeselection::Daynightpopup>("Daynightpopup");
    b.method<&Daynightmodeselection::DaynightpopDown>("DaynightpopDown");
    b.method<&Daynightmodeselection::Onewayclicked>("Onewayclicked");
    b.method<&Daynightmodeselection::Twowayclicked>("Twowayclicked");
    b.method<&Daynightmodeselection::Showupgradenow>("Showupgradenow");
    b.method<&Daynightmodeselection::Showmodespage>("Showmodespage");
}

void Daynightmodeselection::awake() {
    Obj = this;
    gameObject()->setActive(false);
}

void Daynightmodeselection::Daynightpopup() {
    openPanel();
    for (rl::GameObject* b : {Daymodeoneway, Daymodetwoway, Nightmodeoneway, Nightmodetwoway})
        if (b) b->setActive(true);
}

void Daynightmodeselection::DaynightpopDown() { closePanel(); }

void Daynightmodeselection::Onewayclicked(int status) {
    // Any status other than 0 counts as night, not just 1.
    Menupage::Nightmode = status != 0;
    Menupage::Checkistwoway = false;
    Showupgradenow();
}

void Daynightmodeselection::Twowayclicked(int status) {
    Menupage::Nightmode = status != 0;
    Menupage::Checkistwoway = true;
    Showupgradenow();
}

void Daynightmodeselection::Showupgradenow() {
    // Opening the mode selection clears this flag, so it is set on the way out of this pop-up.
    Menupage::IsFromDayNightmodepage = true;
    DaynightpopDown();
    // The next page opens 0.5 s into the one-second close, so both are on for about half a second.
    later<&Upgradepage::Upgradeup>(Upgradepage::Obj.get(), kNextPageSeconds, "the upgrade page");
    Menupage::Playbuttonsound();
}

void Daynightmodeselection::Showmodespage() {
    DaynightpopDown();
    later<&Modeselectionpage::Modeselectionup>(Modeselectionpage::Obj.get(), kNextPageSeconds, "the mode selection");
    Menupage::Playbuttonsound();
}
