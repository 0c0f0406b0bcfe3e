/*
 * Runs the menu page and gives the other pages their shared picture, tint, music, click and fade.
 * The static helpers find the page through Obj, which awake() sets, and return quietly without it,
 * so callers need no check of their own. start() settles which page the player sees first. The
 * handlers that lead to another page schedule it and click, and those that leave this page also
 * start its close.
 */
#include "menus/Menupage.h"

#include "menus/Missionselectionpage.h"
#include "menus/Modeselectionpage.h"
#include "menus/Settingspage.h"
#include "menus/Upgradepage.h"
#include "mission/AdvertLink.h"

rl::Ref<Menupage> Menupage::Obj;
bool Menupage::Isstarted = false;
bool Menupage::Checkistwoway = false;
bool Menupage::Missionmode = false;
bool Menupage::Nightmode = false;
bool Menupage::IsMultiplayer = false;
bool Menupage::IsFromChallengespage = false;
bool Menupage::IsFromDayNightmodepage = false;

void Menupage::bind(rl::ClassBuilder<Menupage>& b) {
    b.field("Bganim", &Menupage::Bganim);
    b.field("Fadeobj", &Menupage::Fadeobj);
    b.field("AudiosourceMenu", &Menupage::AudiosourceMenu);
    b.field("Selectionaudiosource", &Menupage::Selectionaudiosource);
    b.field("Bgimage", &Menupage::Bgimage);
    b.field("Normlabg", &Menupage::Normlabg);
    b.field("Levelsbg", &Menupage::Levelsbg);
    b.field("Upgradebg", &Menupage::Upgradebg);
    b.field("Loadingset", &Menupage::Loadingset);
    b.field("Butttonsound", &Menupage::Butttonsound);
    b.field("Colorvalue", &Menupage::Colorvalue);
    b.method<&Menupage::Menupageup>("Menupageup");
    b.method<&Menupage::MenupageDown>("MenupageDown");
    b.method<&Menupage::ShowChallengespage>("ShowChallengespage");
    b.method<&Menupage::ShowModesnow>("ShowModesnow");
    b.method<&Menupage::ShowUpgradenow>("ShowUpgradenow");
    b.method<&Menupage::ShowSettingsnow>("ShowSettingsnow");
}

void Menupage::Showfadeobj() {
    if (Menupage* m = Obj.get())
        if (m->Fadeobj) {
            // Switched off and on again, so its own hiding starts over.
            m->Fadeobj->setActive(false);
            m->Fadeobj->setActive(true);
        }
}

void Menupage::Playbuttonsound() {
    if (Menupage* m = Obj.get())
        if (m->Butttonsound) m->Butttonsound->play();
}

void Menupage::BganimStatus(bool status, rl::Color colorvalue) {
    Menupage* m = Obj.get();
    // Without an animator the tint is not applied either, since the image is looked up on the
    // animator's object.
    if (!m || !m->Bganim) return;
    m->Bganim->setEnabled(status);
    if (auto* img = m->Bganim->getComponent<rl::Image>()) img->color = colorvalue;
}

void Menupage::Menumusic(bool menu) {
    Menupage* m = Obj.get();
    if (!m) return;
    // The two mutes are opposites: true silences the selection loop, false the menu loop. Neither
    // is stopped, so a loop comes back at the point it has reached, not at its beginning.
    if (m->AudiosourceMenu) m->AudiosourceMenu->mute = !menu;
    if (m->Selectionaudiosource) m->Selectionaudiosource->mute = menu;
}

void Menupage::Showbackground(const std::shared_ptr<rl::Sprite>& picture) {
    Menupage* m = Obj.get();
    if (!m || !m->Bgimage) return;
    if (picture) m->Bgimage->sprite = picture;
    // Also runs for a null picture, so a background hidden earlier comes back with its last
    // picture.
    m->Bgimage->setEnabled(true);
}

void Menupage::Hidebackground() {
    if (Menupage* m = Obj.get())
        if (m->Bgimage) m->Bgimage->setEnabled(false);
}

void Menupage::awake() {
    // The page registers itself but does not switch itself off as the pages opened from it do,
    // because the scene starts on it.
    Obj = this;
    Upgradepage::Initializedata();
}

void Menupage::start() {
    Showbackground(Normlabg);
    // The first start since launch only sets the flag. On a later one the mission list reopens if
    // IsFromChallengespage still stands from the last pick there; opening the mode selection
    // clears it.
    if (!Isstarted) {
        Isstarted = true;
    } else if (IsFromChallengespage) {
        // Back from a mission chosen on the mission list: the list again.
        ShowChallengespage();
    }
    if (AudiosourceMenu && !AudiosourceMenu->isPlaying()) AudiosourceMenu->play();
    if (Selectionaudiosource && !Selectionaudiosource->isPlaying()) Selectionaudiosource->play();
    if (Loadingset) Loadingset->setActive(false);
    Menumusic(true);
    if (AdvertLink* ads = AdvertLink::instance) ads->RunActions(PageType::Menu, 1, 0);
}

void Menupage::Menupageup() {
    openPanel();
    Showbackground(Normlabg);
    BganimStatus(true, Colorvalue);
    Menumusic(true);
}

void Menupage::MenupageDown() { closePanel(); }

void Menupage::ShowChallengespage() {
    // The timed call is made on the page to open, not on this one, so it does not depend on this
    // page staying on.
    later<&Missionselectionpage::Missionselectionup>(Missionselectionpage::Obj.get(), kNextPageSeconds,
                                                     "the mission selection");
    MenupageDown();
    Playbuttonsound();
}

void Menupage::ShowModesnow() {
    later<&Modeselectionpage::Modeselectionup>(Modeselectionpage::Obj.get(), kNextPageSeconds, "the mode selection");
    MenupageDown();
    Playbuttonsound();
}

void Menupage::ShowUpgradenow() {
    later<&Upgradepage::Upgradeup>(Upgradepage::Obj.get(), kNextPageSeconds, "the upgrade page");
    MenupageDown();
    Playbuttonsound();
}

void Menupage::ShowSettingsnow() {
    later<&Settingspage::Settingsup>(Settingspage::Obj.get(), 0, "the settings pop-up");
    Playbuttonsound();
}
