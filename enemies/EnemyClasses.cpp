// The enemy classes: spawned soldiers and their combat brain, the pooled fight
// objects, explosions and map markers.
#include "enemies/EnemyClasses.h"

#include "enemies/AIplayercontrol.h"
#include "enemies/AIproperties.h"
#include "enemies/CheckAIplayeralert.h"
#include "enemies/CheckMapobject.h"
#include "enemies/Checkexplosion.h"
#include "enemies/Choppergun.h"
#include "enemies/CreateAIplayer.h"
#include "enemies/Ikweight.h"
#include "enemies/Playerhitbody.h"
#include "enemies/SetChoppersetup.h"
#include "enemies/SquadMemberSetter.h"
#include "enemies/brain/Brainaim.h"
#include "enemies/brain/Brainanimdriver.h"
#include "enemies/brain/Brainbody.h"
#include "enemies/brain/Braincover.h"
#include "enemies/brain/Braingun.h"
#include "enemies/brain/Brainnavbake.h"
#include "enemies/brain/Brainsight.h"
#include "enemies/brain/Brainsound.h"
#include "enemies/brain/Enemybullet.h"
#include "enemies/brain/Enemygrenade.h"

// Hands the classes to the registry by type alone, one call for each, and creates no objects. A
// class added here also needs its header among the includes above, since the call names the type.
void registerEnemyClasses() {
    rl::registerClass<Brainsight>();
    rl::registerClass<Brainbody>();
    // Coverpoint, like Enemyexplosion below, has no header of its own name above; its declaration
    // arrives through one of the other includes.
    rl::registerClass<Coverpoint>();
    rl::registerClass<Braincover>();
    rl::registerClass<Brainaim>();
    rl::registerClass<Braingun>();
    rl::registerClass<Brainanimdriver>();
    rl::registerClass<Brainsound>();
    rl::registerClass<Brainnavbake>();
    rl::registerClass<Enemybullet>();
    rl::registerClass<Enemygrenade>();
    rl::registerClass<Enemyexplosion>();
    rl::registerClass<AIplayercontrol>();
    rl::registerClass<AIproperties>();
    rl::registerClass<CreateAIplayer>();
    rl::registerClass<CheckMapobject>();
    rl::registerClass<Checkexplosion>();
    rl::registerClass<CheckAIplayeralert>();
    rl::registerClass<SquadMemberSetter>();
    rl::registerClass<Ikweight>();
    rl::registerClass<Playerhitbody>();
    // The spawner and the helicopter are separate entries: SetChoppersetup makes the helicopter
    // from a resource, then looks for a Choppergun on it to set its health.
    rl::registerClass<SetChoppersetup>();
    rl::registerClass<Choppergun>();
}
