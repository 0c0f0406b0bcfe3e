#pragma once
// The assault rifle's second ray firer. It sits on the same object as the
// raycastfire that the rifle tells to "fire" and answers the same message with
// `projectilecount` spread rays (up to 500 units, the default raycast layers)
// that only mark world geometry: a hit on an untagged object gets a "BulletShot"
// mark stuck to it. It deals no damage and sends no messages; the guns write
// their settings into raycastfire only, so this firer keeps its own.
//
// The marks are reused from a ring of kMarkCount, oldest first, so a long fight
// does not pile up objects; a mark whose wall was removed is made again.
#include <array>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

class RayCastFire_Assault : public rl::Component {
    RL_CLASS(RayCastFire_Assault, rl::Component)
public:
    static void bind(rl::ClassBuilder<RayCastFire_Assault>& b);

    /// Reach of the spread rays, units.
    static constexpr float kRange = 500;
    /// Marks on the walls at most; the oldest is moved to the next hit.
    static constexpr int kMarkCount = 40;
    /// Name of each mark.
    static constexpr const char* kMarkName = "BulletShot";

    static rl::Ref<RayCastFire_Assault> myScript;

    float force = 500, damage = 50, range = 100;  ///< not read
    int projectilecount = 1;
    float inaccuracy = 0.1f;                 ///< half-width of the spread, in units of the forward axis
    rl::GameObject* impactnormal = nullptr;  ///< the mark's template
    rl::GameObject* impactBlood = nullptr;   ///< not read
    rl::GameObject* BloodPart = nullptr;     ///< not read
    rl::GameObject* BloodPart2 = nullptr;    ///< not read
    float mf_Range = 0, mf_DamgeVal = 20;    ///< not read
    rl::RaycastHit hit;                      ///< the last ray's hit
    rl::RaycastHit Updatehit;                ///< not read
    int _mlayer = 1 << 11;                   ///< not read
    int mi_HeadShots = 0, mi_LungShots = 0, mi_BrainShots = 0, mi_HeartShots = 0;

    void awake() override;
    void fire();

    /// Spread rays cast so far.
    int raysCast() const { return m_rays; }

private:
    void mark(const rl::RaycastHit& h);
    std::array<rl::Ref<rl::GameObject>, kMarkCount> m_marks{};
    int m_next = 0;
    int m_rays = 0;
};
