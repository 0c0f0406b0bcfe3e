/*
 * Branches to the mission list, the day-and-night pop-up or a random variant, or goes back to the
 * menu page. Opening the page clears the flags that tell how the player reached the upgrade page,
 * and the path taken sets its own later. Each way out schedules the next page, starts this page's
 * close and plays the click.
 */
#include "menus/Modeselectionpage.h"

#include "menus/Daynightmodeselection.h"
#include "menus/Menupage.h"
#include "menus/Missionselectionpage.h"
#include "menus/Upgradepage.h"
#include "platform/core/Random.h"

rl::Ref<Modeselectionpage> Modeselectionpage::Obj;

void Modeselectionpage::bind(rl::ClassBuilder<Modeselectionpage>& b) {
    b.method<&Modeselectionpage::Modeselectionup>("Modeselectionup");
    b.method<&Modeselectionpage::ModeselectionDown>("ModeselectionDown");
    b.method<&Modeselectionpage::ShowChallengeselection>("ShowChallengeselection");
    b.method<&Modeselectionpage::ShowDayNightmodeselection>("ShowDayNightmodeselection");
    b.method<&Modeselectionpage::Multiplayerbuttonclick>("Multiplayerbuttonclick");
    b.method<&Modeselectionpage::ShowMenunow>("ShowMenunow");
}

void Modeselectionpage::awake() {
    Obj = this;
    gameObject()->setActive(false);
}

void Modeselectionpage::Modeselectionup() {
    openPanel();
    // Every path from here sets its own origin again.
    Menupage::IsFromDayNightmodepage = false;
    // The night and two-way flags are not reset here; the handlers that pick a mission or a
    // variant write both.
    Menupage::Missionmode = false;
    Menupage::IsMultiplayer = false;
    Menupage::IsFromChallengespage = false;
}

void Modeselectionpage::ModeselectionDown() { closePanel(); }

void Modeselectionpage::ShowChallengeselection() {
    later<&Missionselectionpage::Missionselectionup>(Missionselectionpage::Obj.get(), kNextPageSeconds,
                                                     "the mission selection");
    ModeselectionDown();
    Menupage::Playbuttonsound();
}

void Modeselectionpage::ShowDayNightmodeselection() {
    later<&Daynightmodeselection::Daynightpopup>(Daynightmodeselection::Obj.get(), kNextPageSeconds,
                                                 "the day-and-night pop-up");
    ModeselectionDown();
    Menupage::Playbuttonsound();
}

void Modeselectionpage::Multiplayerbuttonclick() {
    // Both flags start out false because the draws below can only turn them on.
    Menupage::Checkistwoway = false;
    Menupage::Nightmode = false;
    // The upper bound is left out, so a runs from 1 to 99 and b from 1 to 9: a = 40 stays day and
    // 41 is night, b = 4 stays one way and 5 is two ways.
    const int a = rl::random::range(1, 100);
    const int b = rl::random::range(1, 10);
    if (a > 40) Menupage::Nightmode = true;
    if (b > 4) Menupage::Checkistwoway = true;
    Menupage::IsMultiplayer = true;
    later<&Upgradepage::Upgradeup>(Upgradepage::Obj.get(), kNextPageSeconds, "the upgrade page");
    ModeselectionDown();
    Menupage::Playbuttonsound();
}

void Modeselectionpage::ShowMenunow() {
    ModeselectionDown();
    later<&Menupage::Menupageup>(Menupage::Obj.get(), kNextPageSeconds, "the menu page");
    Menupage::Playbuttonsound();
}
