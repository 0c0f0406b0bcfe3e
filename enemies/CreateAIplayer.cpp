/*
 * Turns a spawn point into a configured soldier in two steps. Creation makes the model and fetches
 * the mission's health; start hands that health, the behaviour and the squad link to the soldier's
 * brain, then raises the mission's kill target. The link reads the soldier the leader's spawner
 * made, so that spawner must have been through awake before this one's start.
 */
#include "enemies/CreateAIplayer.h"

#include <string>

#include "enemies/AIproperties.h"
#include "enemies/Braincore.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/scene/Resources.h"

void CreateAIplayer::bind(rl::ClassBuilder<CreateAIplayer>& b) {
    b.field("AIplayerIndexvalue", &CreateAIplayer::AIplayerIndexvalue);
    b.field("Healthvalue", &CreateAIplayer::Healthvalue);
    b.field("Patrolingnode", &CreateAIplayer::Patrolingnode);
    b.field("Currentplayertype", &CreateAIplayer::Currentplayertype);
    b.field("Squadleader", &CreateAIplayer::Squadleader);
    b.field("Chosenmodel", &CreateAIplayer::Chosenmodel);
}

void CreateAIplayer::awake() {
    if (Chosenmodel >= 1 && Chosenmodel <= 5) {
        AIplayerIndexvalue = Chosenmodel;
    } else {
        // Zero is the ordinary "any" and stays silent; a value such as 7 or -1 is logged, then
        // treated the same way.
        if (Chosenmodel != 0)
            rl::logWarning("CreateAIplayer \"", name(), "\": Chosenmodel ", Chosenmodel,
                           " is no model (1..5, or 0 for any); one is picked at random");
        // The end value 6 is excluded, which leaves models 1 to 5.
        AIplayerIndexvalue = rl::random::range(1, 6);
    }
    rl::GameObject* model = rl::resources::load("AIplayer" + std::to_string(AIplayerIndexvalue));
    if (model && world())
        obj = world()->instantiate(model, transform().position(), transform().rotation(), transform().parent());
    // Named after its spawner, so each soldier of a level set has a name of its own.
    if (obj) obj->setName(name() + " soldier");
    // The mission's health replaces whatever the scene set in Healthvalue; start passes it on.
    if (UIcontrol* u = UIcontrol::Obj.get())
        Healthvalue = u->Levelhealth();
    else
        rl::logError("CreateAIplayer \"", name(), "\": no mission controller; the soldier keeps health ", Healthvalue);
}

void CreateAIplayer::start() {
    AIproperties* props = obj ? obj->getComponent<AIproperties>() : nullptr;
    // Leaving here also skips the count below, so a spawner that made no soldier adds nothing to
    // the target.
    if (!props) return;
    Braincore* core = props->Core;
    if (core) {
        core->Sethealth(float(Healthvalue));
        if (Patrolingnode) core->Setfirstpatrolpoint(&Patrolingnode->transform());
        if (Currentplayertype == Followplayer) {
            core->Setsoldiertype(Braincore::Charging);
            core->Setidlebehaviour(Patrolingnode ? Braincore::Patrol : Braincore::Wander);
            core->Setcoverfinder(Braincore::Advancetowardstarget, 20, 5, 10, 999);
            if (UIcontrol::Levelselected == 1) props->SetPatrolbehaviournow();
        } else {
            core->Setsoldiertype(Braincore::Coverseeking);
            core->Setidlebehaviour(Patrolingnode ? Braincore::Patrol : Braincore::Search);
            // Differs from the charging call only in the last number, 20 against 999.
            core->Setcoverfinder(Braincore::Advancetowardstarget, 20, 5, 10, 20);
        }
    }
    // A spawner naming itself, or a leader whose soldier was not made, leaves this soldier without
    // a squad.
    if (core && Squadleader && Squadleader != this && Squadleader->obj)
        if (Braincore* leader = Squadleader->obj->getComponent<Braincore>(); leader && leader != core) {
            // Both directions are set together: the leader's list and the follower's pointer back.
            leader->Squadmembers.push_back(core);
            core->Leader = leader;
        }
    // Outside the brain check, so a soldier with AIproperties but no Core still counts.
    UIcontrol::Leveltarget += 1;
    // The counter shows the target from the mission's first frame.
    if (UIcontrol* u = UIcontrol::Obj.get()) u->Settarget();
}
