/*
 * Hands out reusable copies of the fight objects, growing each kind's list on demand. The named
 * getters pass their kind to Getobj, which finds the list through list() and, while the list still
 * grows, the template through templateOf(). The same kind number also indexes kLimits and the
 * names table, so a new kind needs an entry in all of these. awake publishes the pool in `Obj` and
 * reserves the lists, so it has to run before the first getter is used.
 */
#include "enemies/Poolmanager.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

rl::Ref<Poolmanager> Poolmanager::Obj;

void Poolmanager::bind(rl::ClassBuilder<Poolmanager>& b) {
    b.field("BulletRifle", &Poolmanager::BulletRifle);
    b.field("Bulletshotgun", &Poolmanager::Bulletshotgun);
    b.field("Bulletsmg", &Poolmanager::Bulletsmg);
    b.field("Bulletsniper", &Poolmanager::Bulletsniper);
    b.field("Muzzleflsheffect", &Poolmanager::Muzzleflsheffect);
    b.field("Hiteffect", &Poolmanager::Hiteffect);
    b.field("Metaleffect", &Poolmanager::Metaleffect);
    b.field("Granade1", &Poolmanager::Granade1);
    b.field("Grande2", &Poolmanager::Grande2);
    b.field("Expolosion1", &Poolmanager::Expolosion1);
    b.field("Expolosion2", &Poolmanager::Expolosion2);
    b.field("Bulletriflepool", &Poolmanager::Bulletriflepool);
    b.field("Bulletshotgunpool", &Poolmanager::Bulletshotgunpool);
    b.field("Bulletsmgpool", &Poolmanager::Bulletsmgpool);
    b.field("Bulletsniperpool", &Poolmanager::Bulletsniperpool);
    b.field("Muzzleeffectpool", &Poolmanager::Muzzleeffectpool);
    b.field("Hiteffectpool", &Poolmanager::Hiteffectpool);
    b.field("Granade1pool", &Poolmanager::Granade1pool);
    b.field("Granade2pool", &Poolmanager::Granade2pool);
    b.field("Explosion1pool", &Poolmanager::Explosion1pool);
    b.field("Explosion2pool", &Poolmanager::Explosion2pool);
    b.field("Metaleffectpool", &Poolmanager::Metaleffectpool);
    b.method<&Poolmanager::Getriflebulletobj>("Getriflebulletobj");
    b.method<&Poolmanager::GetShotgunbulletobj>("GetShotgunbulletobj");
    b.method<&Poolmanager::GetSmgbulletobj>("GetSmgbulletobj");
    b.method<&Poolmanager::GetSniperbulletobj>("GetSniperbulletobj");
    b.method<&Poolmanager::GetMuzzleeffectobj>("GetMuzzleeffectobj");
    b.method<&Poolmanager::GetMetaleffectnow>("GetMetaleffectnow");
    b.method<&Poolmanager::GetHiteffectobj>("GetHiteffectobj");
    b.method("GetGrande1obj", &Poolmanager::GetGrande1obj);
    b.method("GetGrande2obj", &Poolmanager::GetGrande2obj);
    b.method("GetExplosion1obj", &Poolmanager::GetExplosion1obj);
    b.method("GetExplosion2obj", &Poolmanager::GetExplosion2obj);
}

void Poolmanager::awake() {
    // The pool created last takes over the static reference, so a new scene's pool replaces the
    // one before it.
    Obj = this;
    // list(k) cannot be null here because k stays below KindCount. The rifle list, for example,
    // gets room for 20 references, so the 20 additions Getobj may make do not move its elements.
    for (int k = 0; k < KindCount; ++k) list(k)->reserve(std::size_t(kLimits[std::size_t(k)]));
}

// Gives the text for error lines. The names must stay in the order of Kind, because the number is
// the index: 4 gives "muzzle flash", and a number outside the range gives "?".
const char* Poolmanager::kindName(int kind) {
    static const char* names[KindCount] = {"rifle bullet", "shotgun bullet", "smg bullet",   "sniper bullet",
                                           "muzzle flash", "hit effect",     "metal effect", "grenade 1",
                                           "grenade 2",    "explosion 1",    "explosion 2"};
    return kind >= 0 && kind < KindCount ? names[kind] : "?";
}

// The lists are separate members declared in a different order from Kind (Metaleffectpool comes
// last but is kind 6), so the mapping is spelled out. Getobj relies on the null for an unknown
// kind.
Poolmanager::List* Poolmanager::list(int kind) {
    switch (kind) {
        case Rifle:
            return &Bulletriflepool;
        case Shotgun:
            return &Bulletshotgunpool;
        case Smg:
            return &Bulletsmgpool;
        case Sniper:
            return &Bulletsniperpool;
        case Muzzle:
            return &Muzzleeffectpool;
        case Hit:
            return &Hiteffectpool;
        case Metal:
            return &Metaleffectpool;
        case Grenade1:
            return &Granade1pool;
        case Grenade2:
            return &Granade2pool;
        case Explosion1:
            return &Explosion1pool;
        case Explosion2:
            return &Explosion2pool;
        default:
            return nullptr;
    }
}

// Null means either an unknown kind or a template left unset. Getobj has already ruled out the
// first when it asks, so it reports the second.
rl::GameObject* Poolmanager::templateOf(int kind) const {
    switch (kind) {
        case Rifle:
            return BulletRifle;
        case Shotgun:
            return Bulletshotgun;
        case Smg:
            return Bulletsmg;
        case Sniper:
            return Bulletsniper;
        case Muzzle:
            return Muzzleflsheffect;
        case Hit:
            return Hiteffect;
        case Metal:
            return Metaleffect;
        case Grenade1:
            return Granade1;
        case Grenade2:
            return Grande2;
        case Explosion1:
            return Expolosion1;
        case Explosion2:
            return Expolosion2;
        default:
            return nullptr;
    }
}

rl::GameObject* Poolmanager::Getobj(int kind) {
    List* items = list(kind);
    // This test must stay ahead of the kLimits lookup below, which does not check its index.
    if (!items) {
        rl::logError("Poolmanager: no pool of kind ", kind, " (kinds are 0 to ", int(KindCount) - 1,
                     "); nothing handed out");
        return nullptr;
    }
    const int limit = kLimits[std::size_t(kind)];
    // Growth comes before reuse. With the limit of 10 for grenade 1, the first ten successful
    // calls each make a copy, even if an earlier one is already switched off; the eleventh is the
    // first to search the list.
    if (int(items->size()) < limit) {
        rl::GameObject* tpl = templateOf(kind);
        if (!tpl || !world()) {
            rl::logError("Poolmanager: the ", kindName(kind), " template is not set; set it on the pool object");
            return nullptr;
        }
        rl::GameObject* copy = world()->instantiate(tpl);
        // A failed copy adds no entry, so the next call tries to grow the list again.
        if (copy) items->emplace_back(copy);
        return copy;
    }
    for (const rl::Ref<rl::GameObject>& r : *items) {
        rl::GameObject* o = r.get();
        // A destroyed copy is passed over but keeps its entry, so it still counts towards the
        // limit and is not replaced.
        if (o && !o->destroyed() && !o->activeSelf()) {
            o->setActive(true);
            return o;
        }
    }
    // No copy is free. This is not logged, so callers must be ready for null.
    return nullptr;
}
