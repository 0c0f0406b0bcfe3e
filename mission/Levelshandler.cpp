/*
 * Turns the one-based mission number into an index, activates that level set alone and, if mission
 * 1's enemy group is still off, puts its waiting kills on the counter.
 */
#include "mission/Levelshandler.h"

#include "mission/UIcontrol.h"

rl::Ref<Levelshandler> Levelshandler::Obj;

void Levelshandler::start() {
    Obj = this;
    for (rl::GameObject* level : Alllevels)
        if (level) level->setActive(false);
    const int index = UIcontrol::Levelselected - 1;
    // Mission 1 gives index 0; mission 0 gives -1 and is refused here, before the cast to size_t.
    if (index < 0 || index >= int(Alllevels.size())) {
        rl::logError("Levelshandler: mission ", UIcontrol::Levelselected, " has no level set (", Alllevels.size(),
                     " sets in Alllevels); no level switched on");
        return;
    }
    if (rl::GameObject* level = Alllevels[std::size_t(index)]) {
        level->setActive(true);
        if (index == 0 && Level1players && !Level1players->activeInHierarchy()) {
            UIcontrol::Waitingtarget = Level1playerstarget;
            if (UIcontrol* u = UIcontrol::Obj.get()) u->Settarget();
        }
    } else
        rl::logError("Levelshandler: Alllevels entry ", index, " is empty; fill it in the mission scene");
}
