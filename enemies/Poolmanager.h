#pragma once
// The mission's pool of short-lived fight objects: enemy bullets, muzzle
// flashes, hit and metal-hit effects, grenades and explosions.
//
// A getter hands out a new copy of its template while its list is below the
// kind's limit (the copy comes out in its template's active state), and from
// then on the first inactive copy in list order, switched on. With every copy
// busy it returns nullptr. Objects come back by switching themselves off
// (Disableit, DestroyAfter or their own timer); the pool keeps no other
// bookkeeping. The lists reserve their limit up front, so once a kind has
// reached its limit no getter touches the heap.
#include <array>
#include <vector>

#include "platform/core/Registry.h"

class Poolmanager : public rl::Component {
    RL_CLASS(Poolmanager, rl::Component)
public:
    static void bind(rl::ClassBuilder<Poolmanager>& b);

    /// The kinds, in the order of `kLimits` and of the generic getter.
    enum Kind : int {
        Rifle = 0,
        Shotgun,
        Smg,
        Sniper,
        Muzzle,
        Hit,
        Metal,
        Grenade1,
        Grenade2,
        Explosion1,
        Explosion2,
        KindCount
    };
    /// Copies each kind may grow to.
    static constexpr std::array<int, KindCount> kLimits = {20, 20, 20, 20, 20, 10, 20, 10, 10, 10, 10};

    /// The pool of the current mission scene; set when it is created.
    static rl::Ref<Poolmanager> Obj;

    rl::GameObject* BulletRifle = nullptr;
    rl::GameObject* Bulletshotgun = nullptr;
    rl::GameObject* Bulletsmg = nullptr;
    rl::GameObject* Bulletsniper = nullptr;
    rl::GameObject* Muzzleflsheffect = nullptr;
    rl::GameObject* Hiteffect = nullptr;
    rl::GameObject* Metaleffect = nullptr;
    rl::GameObject* Granade1 = nullptr;
    rl::GameObject* Grande2 = nullptr;
    rl::GameObject* Expolosion1 = nullptr;
    rl::GameObject* Expolosion2 = nullptr;

    /// Weak references: a copy destroyed by someone else reads as null and is skipped.
    using List = std::vector<rl::Ref<rl::GameObject>>;
    List Bulletriflepool, Bulletshotgunpool, Bulletsmgpool, Bulletsniperpool, Muzzleeffectpool, Hiteffectpool,
        Granade1pool, Granade2pool, Explosion1pool, Explosion2pool, Metaleffectpool;

    void awake() override;

    rl::GameObject* Getriflebulletobj() { return Getobj(Rifle); }
    rl::GameObject* GetShotgunbulletobj() { return Getobj(Shotgun); }
    rl::GameObject* GetSmgbulletobj() { return Getobj(Smg); }
    rl::GameObject* GetSniperbulletobj() { return Getobj(Sniper); }
    rl::GameObject* GetMuzzleeffectobj() { return Getobj(Muzzle); }
    rl::GameObject* GetMetaleffectnow() { return Getobj(Metal); }
    rl::GameObject* GetHiteffectobj() { return Getobj(Hit); }
    rl::GameObject* GetGrande1obj() { return Getobj(Grenade1); }
    rl::GameObject* GetGrande2obj() { return Getobj(Grenade2); }
    rl::GameObject* GetExplosion1obj() { return Getobj(Explosion1); }
    rl::GameObject* GetExplosion2obj() { return Getobj(Explosion2); }

    /// The getter of `kind`; a kind outside 0..KindCount-1 is refused with an
    /// error line and gives nullptr.
    rl::GameObject* Getobj(int kind);
    /// The list and template of a kind (nullptr for a kind out of range).
    List* list(int kind);
    rl::GameObject* templateOf(int kind) const;

private:
    static const char* kindName(int kind);
};
