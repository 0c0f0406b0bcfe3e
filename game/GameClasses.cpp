#include "game/GameClasses.h"

#include "menus/Upgradepage.h"
#include "mission/DestroyAfter.h"
#include "mission/Disableit.h"
#include "mission/Enableobjectnow.h"
#include "mission/GameVar.h"
#include "mission/Levelshandler.h"
#include "mission/Loadinganim.h"
#include "mission/Setplayerposition.h"
#include "mission/UIcontrol.h"
#include "platform/core/Registry.h"
#include "services/AD_Wrapper.h"

namespace rl::game {

void registerClasses() {
    // Each game class is added here as it is written.
    rl::registerClass<Upgradepage>();
    rl::registerClass<UIcontrol>();
    rl::registerClass<GameVar>();
    rl::registerClass<Levelshandler>();
    rl::registerClass<Setplayerposition>();
    rl::registerClass<Disableit>();
    rl::registerClass<DestroyAfter>();
    rl::registerClass<Enableobjectnow>();
    rl::registerClass<Loadinganim>();
    rl::registerClass<AD_Wrapper>();
    rl::registerClass<ImageFillController>();
}

}  // namespace rl::game
