/*
 * Gives the mission one place to configure, freeze, thaw and unregister a soldier. On waking it
 * looks up the brain parts on the same object and hands the gun and the core their bullet index
 * and a pointer back to itself. On start it joins the list kept by UIcontrol, and it leaves that
 * list when its map icon is hidden. Freezing and thawing go through one helper that tolerates
 * missing parts.
 */
#include "enemies/AIproperties.h"

#include <algorithm>

#include "enemies/Braincore.h"
#include "enemies/Brainhealth.h"
#include "enemies/CheckMapobject.h"
#include "enemies/brain/Brainaim.h"
#include "enemies/brain/Brainanimdriver.h"
#include "enemies/brain/Braincover.h"
#include "enemies/brain/Braingun.h"
#include "enemies/brain/Brainsight.h"
#include "enemies/brain/Brainsound.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"

// awake reads the bullet type, the grenade kind and AIanim, so values set through these fields
// must be in place before it runs.
void AIproperties::bind(rl::ClassBuilder<AIproperties>& b) {
    b.field("_Currentbullettype", &AIproperties::_Currentbullettype);
    b.field("_currentgranade", &AIproperties::_currentgranade);
    b.field("AIanim", &AIproperties::AIanim);
    b.field("Guneffects", &AIproperties::Guneffects);
    b.method<&AIproperties::Disableallcomponents>("Disableallcomponents");
    b.method<&AIproperties::Enableallcomponents>("Enableallcomponents");
    b.method<&AIproperties::Disablemapicon>("Disablemapicon");
    b.method<&AIproperties::SetPatrolbehaviournow>("SetPatrolbehaviournow");
}

// The enum order differs from the pool order: Smg is 1 but maps to 2, Sniper 2 to 3, and Shotgun 3
// to 1. An unknown type is logged and treated as a rifle.
int AIproperties::Bulletindexof(int bullettype) {
    switch (bullettype) {
        case Rifle:
            return 0;
        case Smg:
            return 2;
        case Sniper:
            return 3;
        case Shotgun:
            return 1;
        default:
            rl::logError("AIproperties: bullet type ", bullettype,
                         " is not 0 (rifle), 1 (smg), 2 (sniper) or 3 (shotgun); rifle bullets shown");
            return 0;
    }
}

void AIproperties::awake() {
    Core = getComponent<Braincore>();
    Aim = getComponent<Brainaim>();
    Sound = getComponent<Brainsound>();
    Cover = getComponent<Braincover>();
    Gun = getComponent<Braingun>();
    Animdriver = getComponent<Brainanimdriver>();
    Sight = getComponent<Brainsight>();
    Health = getComponent<Brainhealth>();
    // A lookup happens only when no animator was assigned, so an assigned one wins.
    if (!AIanim) AIanim = getComponent<rl::Animator>();
    const int index = Bulletindexof(_Currentbullettype);
    if (Gun) {
        Gun->Setbulletindex(index);
        Gun->Properties = this;
        Gun->Grenadekind = _currentgranade == Granade2 ? 1 : 0;
    }
    if (Core) {
        Core->Setbulletindex(index);
        Core->Properties = this;
        if (UIcontrol::Levelselected == 1) Core->Setpassive(true);
    }
}

void AIproperties::start() {
    if (UIcontrol* u = UIcontrol::Obj.get()) u->AllAIagents.push_back(this);
}

// Health is left out of the list, so freezing a soldier does not switch its health component off.
void AIproperties::enableParts(bool on) {
    rl::Component* parts[] = {Core, Aim, Sound, Cover, Gun, Animdriver, Sight};
    for (rl::Component* c : parts)
        if (c) c->setEnabled(on);
    if (AIanim) AIanim->setEnabled(on);
}

void AIproperties::Disableallcomponents() {
    enableParts(false);
    if (Guneffects) Guneffects->setActive(false);
}

void AIproperties::Enableallcomponents() {
    // A soldier that died meanwhile stays down.
    if (Health && Health->Isdead()) return;
    enableParts(true);
}

void AIproperties::Disablemapicon() {
    if (CheckMapobject* m = getComponent<CheckMapobject>()) m->Hideicon();
    if (Guneffects) Guneffects->setActive(false);
    if (UIcontrol* u = UIcontrol::Obj.get()) {
        auto& list = u->AllAIagents;
        // Empty references are dropped along with this soldier's own entry, so the list is also
        // pruned of objects that are gone.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const rl::Ref<rl::Component>& r) { return r.get() == this || !r.get(); }),
                   list.end());
    }
}

void AIproperties::SetPatrolbehaviournow() {
    if (!Core) return;
    Core->Endoverridingbehaviour();
    Core->Setidlebehaviour(Braincore::Patrol);
    Core->Endoverridingbehaviour();
    Core->Rebuilddefaultbehaviours();
}
