#pragma once
// The game's handle on a spawned soldier: its bullet and grenade kinds, the
// parts of its combat brain, and the mission's registry of soldiers (freeze and
// unfreeze with the resume offer and the failed page, unregister at death).
#include "platform/core/Registry.h"

namespace rl {
class Animator;
}
class Braincore;
class Brainaim;
class Brainsound;
class Braincover;
class Braingun;
class Brainanimdriver;
class Brainsight;
class Brainhealth;

class AIproperties : public rl::Component {
    RL_CLASS(AIproperties, rl::Component)
public:
    static void bind(rl::ClassBuilder<AIproperties>& b);

    enum Bullettype : int { Rifle = 0, Smg = 1, Sniper = 2, Shotgun = 3 };
    enum Granadetype : int { Granade1 = 0, Granade2 = 1 };

    int _Currentbullettype = Rifle;
    int _currentgranade = Granade1;
    rl::Animator* AIanim = nullptr;
    Braincore* Core = nullptr;
    Brainaim* Aim = nullptr;
    Brainsound* Sound = nullptr;
    Braincover* Cover = nullptr;
    Braingun* Gun = nullptr;
    Brainanimdriver* Animdriver = nullptr;
    Brainsight* Sight = nullptr;
    Brainhealth* Health = nullptr;
    rl::GameObject* Guneffects = nullptr;

    /// Pooled bullet index of a bullet type: rifle 0, smg 2, sniper 3, shotgun 1.
    static int Bulletindexof(int bullettype);

    void awake() override;
    void start() override;
    void Disableallcomponents();
    void Enableallcomponents();
    void Disablemapicon();
    void SetPatrolbehaviournow();

private:
    void enableParts(bool on);
};
