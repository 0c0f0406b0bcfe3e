#include "enemies/Braincore.h"

#include "enemies/Brainhealth.h"
#include "enemies/Brainhitbox.h"
#include "platform/core/Log.h"

void Braincore::bind(rl::ClassBuilder<Braincore>& b) {
    b.field("Type", &Braincore::Type);
    b.field("Idle", &Braincore::Idle);
    b.field("Firstpatrolpoint", &Braincore::Firstpatrolpoint);
    b.field("Coverseek", &Braincore::Coverseek);
    b.field("Covermaxdistance", &Braincore::Covermaxdistance);
    b.field("Coverminprogress", &Braincore::Coverminprogress);
    b.field("Coverkeepaway", &Braincore::Coverkeepaway);
    b.field("Coverlimit", &Braincore::Coverlimit);
    b.field("Bulletindex", &Braincore::Bulletindex);
    b.field("Passive", &Braincore::Passive);
    b.field("Properties", &Braincore::Properties);
    b.field("Squadmembers", &Braincore::Squadmembers);
    b.method<&Braincore::Setsoldiertype>("Setsoldiertype");
    b.method<&Braincore::Setidlebehaviour>("Setidlebehaviour");
    b.method<&Braincore::Sethealth>("Sethealth");
    b.method<&Braincore::Setbulletindex>("Setbulletindex");
    b.method<&Braincore::Setpassive>("Setpassive");
    b.method<&Braincore::Endoverridingbehaviour>("Endoverridingbehaviour");
    b.method<&Braincore::Rebuilddefaultbehaviours>("Rebuilddefaultbehaviours");
    b.method<&Braincore::Enableparts>("Enableparts");
    b.method<&Braincore::Enableallparts>("Enableallparts");
    b.method<&Braincore::Disableallparts>("Disableallparts");
}

void Braincore::Setsoldiertype(int t) {
    if (t != Charging && t != Coverseeking) {
        rl::logError("Braincore: soldier type ", t, " is neither 0 (charging) nor 1 (cover seeking); kept ", Type);
        return;
    }
    Type = t;
}

void Braincore::Setidlebehaviour(int b) {
    if (b < Patrol || b > Search) {
        rl::logError("Braincore: idle behaviour ", b, " is not 0 (patrol), 1 (wander) or 2 (search); kept ", Idle);
        return;
    }
    Idle = b;
    m_overriding = true;  // takes effect once the overriding behaviour ends
}

void Braincore::Setcoverfinder(int method, float maxDistance, float minProgress, float keepAway, float limit) {
    Coverseek = method;
    Covermaxdistance = maxDistance;
    Coverminprogress = minProgress;
    Coverkeepaway = keepAway;
    Coverlimit = limit;
}

void Braincore::Sethealth(float h) {
    if (Brainhealth* hp = health()) hp->Sethealth(h);
}

void Braincore::Setbulletindex(int i) {
    if (i < 0 || i > 3) {
        rl::logError("Braincore: bullet index ", i, " is outside 0..3 (rifle, shotgun, smg, sniper); kept ",
                     Bulletindex);
        return;
    }
    Bulletindex = i;
}

Brainhealth* Braincore::health() const { return gameObject()->getComponentInChildren<Brainhealth>(true); }

void Braincore::Enableparts(bool on) {
    rl::GameObject* root = gameObject();
    setEnabled(on);
    if (Brainhealth* hp = health(); hp && !(on && hp->Isdead())) hp->setEnabled(on);
    std::vector<Brainhitbox*> boxes;
    root->getComponentsInChildren<Brainhitbox>(boxes, true);
    for (Brainhitbox* b : boxes) b->setEnabled(on);
}
