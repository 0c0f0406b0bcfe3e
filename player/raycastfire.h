#pragma once
// The ray firer: a point in front of the player's view that the active gun
// tells to "fire". Each "fire" casts `projectilecount` straight rays along the
// firer's forward axis (1000 units, the default raycast layers) and hands each
// hit on by what it struck, tested in this order:
//   collider tagged "Head"       -> "CheckHeadShot" upward from the hit object, blood
//   collider on layer 10         -> sparks ("Helicopter" objects) or blood, then "CheckHealth"
//   object tagged "HitBox"       -> blood, hit-box damage 2 × Damagevalue with force 50,
//                                   the final-bullet positions; "NeckHead" counts one head shot
// Hits on a soldier (head, body on layer 10, hit box) leave the positions the
// final-bullet camera flies to, before the hit is delivered (the kill it may
// cause shows that camera).
//   object tagged "Untagged"     -> bullet hole and a burst from the firer's own pools: the
//                                   burst (and its sound) of what the object is made of
//                                   (its Surface: dirt, wood, metal or stone)
// Every "fire" also sets the class-wide shooting flag for 1.5 s (even while the
// final bullet flies, when no ray is cast). Empty effect pools only skip the
// effect; messages and damage are always delivered.
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"

class UIcontrol;
class playercontroller;

class raycastfire : public rl::Component {
    RL_CLASS(raycastfire, rl::Component)
public:
    static void bind(rl::ClassBuilder<raycastfire>& b);

    /// Reach of the bullet ray, units.
    static constexpr float kRange = 1000;
    /// Units within which soldiers hear a shot of the player's rifle.
    static constexpr float kShotNoiseRadius = 110;
    /// Everything the engine casts against except the player's own hit capsule (layer 13).
    static constexpr std::uint32_t kRayLayers = rl::kDefaultRaycastLayers & ~(1u << 13);
    /// Seconds of game time the shooting flag stays up after a shot.
    static constexpr float kShootingSeconds = 1.5f;
    /// Copies in each of the firer's effect pools (holes, dust, blood).
    static constexpr int kPoolSize = 10;
    /// Hit-box hits: damage is this many times the gun's damage, pushed with this force.
    static constexpr float kHitBoxDamageFactor = 2;
    static constexpr float kHitBoxForce = 50;

    static rl::Ref<raycastfire> _instance;
    /// A shot was fired within the last 1.5 s of game time (slows the player body).
    static bool IsShooting;

    int projectilecount = 1;
    float inaccuracy = 0.1f;                         ///< written by the gun; the ray goes straight regardless
    float force = 500, damage = 50, range = 100;     ///< written by the gun, not used by the ray
    rl::GameObject* impactnormal = nullptr;          ///< bullet hole template
    rl::GameObject* impactnormalparticle = nullptr;  ///< dust burst template (dirt, and any surface without its own)
    rl::GameObject* impactwood = nullptr;            ///< splinter burst template
    rl::GameObject* impactmetal = nullptr;           ///< spark burst template
    rl::GameObject* impactstone = nullptr;           ///< chip burst template
    rl::GameObject* BloodPart2 = nullptr;            ///< blood burst template
    std::vector<rl::GameObject*> Allbulletshots;
    std::vector<rl::GameObject*> Allbulletimpactparticle;
    /// Blood bursts are pooled like holes and dust, so a long fight never allocates.
    std::vector<rl::GameObject*> Allbloodparts;
    /// The bursts of strikes on wood, metal and stone (empty where no template is given).
    std::vector<rl::GameObject*> Allsurfacebursts[3];
    int Damagevalue = 10;
    rl::Ref<UIcontrol> _UIcontrolref;
    rl::Ref<playercontroller> _playercontrollerref;
    double timeval = 0, Maxtimeval = 0;
    rl::RaycastHit hit;
    int mi_HeadShots = 0, mi_LungShots = 0, mi_BrainShots = 0, mi_HeartShots = 0;

    void awake() override;
    void start() override;
    void update() override;

    void fire();
    void firebullet();
    rl::GameObject* Poolimpactobjs() { return firstInactive(Allbulletshots); }
    rl::GameObject* Poolimpactparticles() { return firstInactive(Allbulletimpactparticle); }
    /// A burst for a strike on `surface` (a rl::game::SurfaceKind): its own pool's,
    /// or the dust's when it has none.
    rl::GameObject* Poolimpactparticles(int surface);
    rl::GameObject* Poolbloodparts() { return firstInactive(Allbloodparts); }
    /// Organ counters by the hit object's tag and name; true when one was raised.
    bool ShowBulletFire(const rl::RaycastHit& _hit);

    /// Handles one hit as a ray would (tests and the final bullet use it too).
    void handleHit(const rl::RaycastHit& h);
    int raysCast() const { return m_rays; }

private:
    static rl::GameObject* firstInactive(const std::vector<rl::GameObject*>& pool);
    void fillPool(std::vector<rl::GameObject*>& pool, rl::GameObject* tpl);
    static void placeOnSurface(rl::GameObject* o, const rl::RaycastHit& h);
    void blood(const rl::RaycastHit& h);
    /// The final-bullet positions: the bullet steers to the point the ray struck
    /// (on the body part's surface, so its flight ends there), `soldier`'s root is the victim.
    void recordFinal(const rl::RaycastHit& h, rl::GameObject* soldier);
    bool finalBulletRunning() const;
    int m_rays = 0;
};
