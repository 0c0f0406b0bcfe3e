/*
 * Shows which missions are open and takes the player's pick on to the upgrade page. The stored
 * number of open missions drives the markers, the scroll position and the check on a click. It is
 * read from the store at each use, so the list follows progress made since the last opening. A
 * pick leaves the mission number and the menu flags in static members before the next page is
 * scheduled.
 */
#include "menus/Missionselectionpage.h"

#include <algorithm>

#include "menus/Menupage.h"
#include "menus/Upgradepage.h"
#include "mission/AdvertLink.h"
#include "mission/UIcontrol.h"
#include "platform/store/Prefs.h"

rl::Ref<Missionselectionpage> Missionselectionpage::Obj;

namespace {
int openMissions() { return rl::prefs::getInt(Upgradepage::Totalmissionsunlocked); }
void show(rl::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void Missionselectionpage::bind(rl::ClassBuilder<Missionselectionpage>& b) {
    b.field("Totallocks", &Missionselectionpage::Totallocks);
    b.field("Totalunlocks", &Missionselectionpage::Totalunlocks);
    b.field("_scrollrectref", &Missionselectionpage::_scrollrectref);
    b.field("Colorvalue", &Missionselectionpage::Colorvalue);
    b.method<&Missionselectionpage::Missionselectionup>("Missionselectionup");
    b.method<&Missionselectionpage::MissionselectionDown>("MissionselectionDown");
    b.method<&Missionselectionpage::Challengeclicked>("Challengeclicked");
    b.method<&Missionselectionpage::ShowUpgradepage>("ShowUpgradepage");
    b.method<&Missionselectionpage::ShowMenunow>("ShowMenunow");
    b.method<&Missionselectionpage::Showmodenow>("Showmodenow");
    b.method<&Missionselectionpage::CheckAllLevels>("CheckAllLevels");
}

void Missionselectionpage::awake() {
    Obj = this;
    gameObject()->setActive(false);
}

void Missionselectionpage::Missionselectionup() {
    if (Menupage* m = Menupage::Obj.get()) Menupage::Showbackground(m->Levelsbg);
    Menupage::BganimStatus(false, Colorvalue);
    openPanel();
    CheckAllLevels();
    Menupage::Menumusic(false);
    // Scrolled so the newest open mission is in view; the first few are in view anyway.
    const int open = openMissions();
    if (open > 3 && _scrollrectref) {
        // With 7 missions open the bar goes to 7 / 35 = 0.2, and a stored count above 35 is held
        // at 1. With 3 or fewer the bar is not moved here.
        m_scroll = std::min(1.0f, float(open) / float(kMissions));
        _scrollrectref->setValue(m_scroll);
    }
    if (AdvertLink* ads = AdvertLink::instance) ads->RunActions(PageType::LvlSelection, UIcontrol::Levelselected, 0);
}

void Missionselectionpage::update() {
    if (m_scroll < 0) return;
    if (_scrollrectref) _scrollrectref->setValue(m_scroll);
    // Back to none, so the value is set again once per opening and the player can scroll freely
    // from then on.
    m_scroll = -1;
}

void Missionselectionpage::MissionselectionDown() { closePanel(); }

void Missionselectionpage::CheckAllLevels() {
    if (Totalunlocks.size() < Totallocks.size())
        rl::logError("Missionselectionpage: ", Totallocks.size(), " lock markers but ", Totalunlocks.size(),
                     " open markers; the missions past the open markers show locked");
    for (std::size_t i = 0; i < Totallocks.size(); ++i) {
        rl::GameObject* unlock = i < Totalunlocks.size() ? Totalunlocks[i] : nullptr;
        // The mission is first put back to locked, then opened if its index is below the count:
        // with 3 open, indices 0 to 2 show open. A mission without an open marker keeps its lock.
        show(Totallocks[i], true);
        show(unlock, false);
        if (int(i) < openMissions() && unlock) {
            show(Totallocks[i], false);
            show(unlock, true);
        }
    }
}

void Missionselectionpage::Challengeclicked(int Number) {
    // Number is an index and the open missions are a count: with 5 open, 4 passes and selects
    // mission 5, while 5 is refused and only clicks.
    if (Number >= 0 && Number < openMissions()) {
        UIcontrol::Levelselected = Number + 1;
        // A mission taken from the list plays as the campaign made it: by day and
        // one way, whatever variant an earlier trip through the modes left set.
        Menupage::Nightmode = Menupage::Checkistwoway = false;
        // Menupage::start() reads this when the menu scene is loaded again and brings the list
        // back.
        Menupage::IsFromChallengespage = true;
        ShowUpgradepage();
        if (AdvertLink* ads = AdvertLink::instance) ads->ShowFakeLoading(false);
    }
    Menupage::Playbuttonsound();
}

void Missionselectionpage::ShowUpgradepage() {
    MissionselectionDown();
    later<&Upgradepage::Upgradeup>(Upgradepage::Obj.get(), kNextPageSeconds, "the upgrade page");
    Menupage::Playbuttonsound();
}

void Missionselectionpage::ShowMenunow() {
    MissionselectionDown();
    later<&Menupage::Menupageup>(Menupage::Obj.get(), kNextPageSeconds, "the menu page");
    Menupage::Playbuttonsound();
}

void Missionselectionpage::Showmodenow() { ShowMenunow(); }
