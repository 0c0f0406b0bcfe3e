#include "StandIns.h"

#include "mission/DestroyAfter.h"
#include "mission/Disableit.h"
#include "mission/Enableobjectnow.h"
#include "mission/GameVar.h"
#include "mission/Levelshandler.h"
#include "mission/Setplayerposition.h"

namespace rltest {

int FakeSpawner::created = 0;

void registerStandIns() {
    rl::registerClass<FakePlayer>();
    rl::registerClass<FakeSpawner>();
    rl::registerClass<FakeAgent>();
    rl::registerClass<Levelshandler>();
    rl::registerClass<Setplayerposition>();
    rl::registerClass<Disableit>();
    rl::registerClass<DestroyAfter>();
    rl::registerClass<Enableobjectnow>();
    rl::registerClass<GameVar>();
}

}  // namespace rltest
