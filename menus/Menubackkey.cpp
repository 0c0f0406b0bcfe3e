/*
 * Routes the back key to the first shown page in a fixed order of priority.
 */
#include "menus/Menubackkey.h"

#include "menus/Daynightmodeselection.h"
#include "menus/Menupage.h"
#include "menus/Missionselectionpage.h"
#include "menus/Modeselectionpage.h"
#include "menus/Settingspage.h"
#include "menus/Upgradepage.h"
#include "platform/input/Input.h"

void Menubackkey::update() {
    // The loading-screen check lives here and not in Goback(), so a direct call to Goback() is not
    // held back by it.
    if (!rl::Input::backPressed()) return;
    if (Menupage* m = Menupage::Obj.get())
        if (m->Loadingset && m->Loadingset->activeInHierarchy()) return;
    Goback();
}

bool Menubackkey::Goback() {
    // The settings pop-up lies over the menu page, so it is asked first.
    Menupanel* pages[] = {Settingspage::Obj.get(), Daynightmodeselection::Obj.get(), Upgradepage::Obj.get(),
                          Modeselectionpage::Obj.get(), Missionselectionpage::Obj.get()};
    // Only the first shown page gets the step, and its answer is returned.
    for (Menupanel* p : pages)
        if (p && p->Isshown()) return p->Backkey();
    return false;
}
