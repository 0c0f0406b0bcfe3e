#include "enemies/brain/Brainsight.h"

#include <algorithm>

#include "enemies/Hitvocabulary.h"
#include "mission/UIcontrol.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "player/playercontroller.h"

std::array<Brainsight::Noise, Brainsight::kNoiseSlots> Brainsight::s_noises{};
std::uint32_t Brainsight::s_noiseSerial = 0;

void Brainsight::bind(rl::ClassBuilder<Brainsight>& b) {
    b.field("Eye", &Brainsight::Eye);
    b.field("Sightdistance", &Brainsight::Sightdistance);
    b.field("Sightangle", &Brainsight::Sightangle);
    b.field("Alertsightangle", &Brainsight::Alertsightangle);
    b.field("Hearingscale", &Brainsight::Hearingscale);
    b.field("Memoryspan", &Brainsight::Memoryspan);
    b.field("Lookinterval", &Brainsight::Lookinterval);
    b.field("Noticetime", &Brainsight::Noticetime);
    b.field("Noticerate", &Brainsight::Noticerate);
    b.method<&Brainsight::Becomeaware>("Becomeaware");
}

namespace {
/// What blocks a soldier's view: level geometry and props. Hit boxes, map icons,
/// the player's own capsule and ignore-raycast objects do not.
constexpr std::uint32_t kViewBlockers =
    rl::kDefaultRaycastLayers &
    ~(rl::layerBit(hitvocab::kHitBoxLayer) | rl::layerBit(hitvocab::kMinimapLayer) |
      rl::layerBit(hitvocab::kPlayerHitLayer) | rl::layerBit(9) | rl::layerBit(hitvocab::kEnemyLayer));
}  // namespace

void Brainsight::Makenoise(rl::Vec3 position, float radius) { Makenoise(position, radius, position); }

void Brainsight::Makenoise(rl::Vec3 position, float radius, rl::Vec3 about) {
    Noise& n = s_noises[s_noiseSerial % kNoiseSlots];
    n.position = position;
    n.about = about;
    n.radius = radius;
    n.serial = ++s_noiseSerial;
}

void Brainsight::Clearnoises() {
    s_noises = {};
    s_noiseSerial = 0;
}

void Brainsight::start() {
    // Staggered so a squad does not cast all its rays in one frame.
    m_lookTimer = rl::random::range(0.0f, Lookinterval);
    // Noises made before this soldier started count as already heard.
    m_heardSerial = s_noiseSerial;
}

rl::Transform& Brainsight::eye() { return Eye ? *Eye : transform(); }

bool Brainsight::Targetpoint(rl::Vec3& out) const {
    playercontroller* p = playercontroller::Obj.get();
    if (!p || p->IsDead) return false;
    out = p->Lookobj ? p->Lookobj->transform().position() : p->transform().position() + rl::Vec3{0, 1.4f, 0};
    // A crouching player's head and chest are lower by as much as the eye.
    if (UIcontrol::CheckCrouch) out.y -= playercontroller::kEyeHeight - playercontroller::kCrouchEyeHeight;
    return true;
}

bool Brainsight::Knowstarget() const {
    const double now = rl::Time::time();
    return m_aware && (now - m_lastSeen < Memoryspan || now - m_lastHeard < Memoryspan);
}

float Brainsight::Sinceseen() const { return float(rl::Time::time() - m_lastSeen); }

void Brainsight::Becomeaware() {
    m_aware = true;
    rl::Vec3 t;
    if (Targetpoint(t)) {
        m_lastKnown = t;
        m_lastHeard = rl::Time::time();
    }
}

void Brainsight::Share(rl::Vec3 lastKnown) {
    // A soldier that sees the player keeps its own fresher position.
    if (m_canSee) return;
    m_aware = true;
    m_lastKnown = lastKnown;
    m_lastHeard = rl::Time::time();
}

void Brainsight::update() {
    const float dt = rl::Time::deltaTime();
    if (m_canSee) m_viewTime += dt;
    m_lookTimer -= dt;
    if (m_lookTimer > 0) return;
    m_lookTimer += Lookinterval;
    Looknow(Lookinterval);
    listen();
}

void Brainsight::Looknow(float seconds) {
    const bool was = m_canSee;
    bool inView = false;
    float dist = 0;
    rl::Vec3 target;
    if (Targetpoint(target)) {
        rl::Transform& e = eye();
        const rl::Vec3 from = e.position();
        const rl::Vec3 to = target - from;
        dist = to.length();
        // The cone is flat: soldiers below a ridge still see up to it.
        rl::Vec3 flatTo{to.x, 0, to.z}, flatFwd = e.forward();
        flatFwd.y = 0;
        const float cone = m_aware ? Alertsightangle : Sightangle;
        inView = dist <= Sightdistance && dist > 0.01f && rl::angle(flatFwd, flatTo) <= cone &&
                 !rl::Physics::linecast(from, target, kViewBlockers);
    }
    // A calm soldier needs the player in view for a while to make them out; a
    // figure that slips out of view is forgotten as fast.
    m_noticing = inView ? m_noticing + seconds : std::max(0.0f, m_noticing - seconds);
    m_canSee = inView && (m_aware || m_noticing >= Noticetime + dist / std::max(Noticerate, 1.0f));
    if (m_canSee) {
        m_aware = true;
        m_lastKnown = target;
        m_lastSeen = rl::Time::time();
    }
    if (!m_canSee || !was) m_viewTime = 0;
}

void Brainsight::listen() {
    if (m_heardSerial == s_noiseSerial) return;
    const rl::Vec3 here = transform().position();
    for (const Noise& n : s_noises) {
        if (n.serial <= m_heardSerial || n.serial == 0) continue;
        if (rl::distance(here, n.position) <= n.radius * Hearingscale) {
            m_aware = true;
            // A sound gives the player away roughly where it tells of.
            if (!m_canSee) {
                m_lastKnown = n.about + rl::Vec3{rl::random::range(-4.0f, 4.0f), 0, rl::random::range(-4.0f, 4.0f)};
                m_lastHeard = rl::Time::time();
            }
        }
    }
    m_heardSerial = s_noiseSerial;
}
