/*
 * Turns each shot into ray casts and routes what they strike to damage, messages and pooled
 * effects. start fills the pools with switched-off copies, fire casts the rays through firebullet,
 * and handleHit picks one branch per hit. An effect is taken by finding a copy that is off, then
 * placed, then switched on, so being inactive is what marks a copy as free. The shooting flag is
 * static, raised by fire and lowered again by update.
 */
#include "player/raycastfire.h"

#include "enemies/Brainhitbox.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/Poolmanager.h"
#include "enemies/brain/Brainsight.h"
#include "game/Surface.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "player/Finalbullet.h"
#include "player/playercontroller.h"

rl::Ref<raycastfire> raycastfire::_instance;
bool raycastfire::IsShooting = false;

void raycastfire::bind(rl::ClassBuilder<raycastfire>& b) {
    b.field("projectilecount", &raycastfire::projectilecount);
    b.field("inaccuracy", &raycastfire::inaccuracy);
    b.field("force", &raycastfire::force);
    b.field("damage", &raycastfire::damage);
    b.field("range", &raycastfire::range);
    b.field("impactnormal", &raycastfire::impactnormal);
    b.field("impactnormalparticle", &raycastfire::impactnormalparticle);
    b.field("impactwood", &raycastfire::impactwood);
    b.field("impactmetal", &raycastfire::impactmetal);
    b.field("impactstone", &raycastfire::impactstone);
    b.field("BloodPart2", &raycastfire::BloodPart2);
    b.field("Damagevalue", &raycastfire::Damagevalue);
    b.method<&raycastfire::fire>("fire");
    b.method<&raycastfire::firebullet>("firebullet");
}

namespace {
const rl::NameId kCheckHeadShotId = rl::intern(hitvocab::kCheckHeadShot);
const rl::NameId kCheckHealthId = rl::intern(hitvocab::kCheckHealth);
}  // namespace

void raycastfire::awake() { _instance = this; }

// A null template leaves the pool empty, which later makes firstInactive return null and the
// caller skip the effect. Copies are switched off at once because an active copy counts as in use.
void raycastfire::fillPool(std::vector<rl::GameObject*>& pool, rl::GameObject* tpl) {
    pool.reserve(std::size_t(kPoolSize));
    if (!tpl) return;
    for (int i = 0; i < kPoolSize; ++i) {
        rl::GameObject* copy = world()->instantiate(tpl, rl::Vec3{}, rl::Quat{});
        if (!copy) continue;
        copy->setActive(false);
        pool.push_back(copy);
    }
}

void raycastfire::start() {
    fillPool(Allbulletshots, impactnormal);
    fillPool(Allbulletimpactparticle, impactnormalparticle);
    // Indices 0, 1 and 2 must follow the order of the surface kinds from Wood on, because
    // Poolimpactparticles subtracts Wood to find the pool.
    fillPool(Allsurfacebursts[0], impactwood);
    fillPool(Allsurfacebursts[1], impactmetal);
    fillPool(Allsurfacebursts[2], impactstone);
    fillPool(Allbloodparts, BloodPart2);
    if (playercontroller* body = playercontroller::Obj.get()) {
        _playercontrollerref = body;
        Damagevalue = body->Assignweapondamagevalue;
    }
    if (UIcontrol* u = UIcontrol::Obj.get()) _UIcontrolref = u;
}

// timeval starts at the game time of the shot and grows by each frame's delta: a shot at 20.0 s
// sets the limit to 21.5, and the flag drops on the first frame past it. A new shot restarts both
// values.
void raycastfire::update() {
    if (IsShooting && timeval != 0) {
        timeval += rl::Time::deltaTime();
        if (timeval > Maxtimeval) {
            IsShooting = false;
            timeval = 0;
        }
    }
}

void raycastfire::fire() {
    for (int i = 0; i < projectilecount; ++i) firebullet();
    IsShooting = true;
    // Soldiers within earshot hear the rifle.
    Brainsight::Makenoise(transform().position(), kShotNoiseRadius);
    timeval = rl::Time::time();
    Maxtimeval = timeval + kShootingSeconds;
}

// Falls back to the shared controller when start found none to keep.
bool raycastfire::finalBulletRunning() const {
    playercontroller* body = _playercontrollerref.get();
    if (!body) body = playercontroller::Obj.get();
    return body && body->Finalbulletnow;
}

void raycastfire::firebullet() {
    if (finalBulletRunning()) return;
    rl::Transform& t = transform();
    // The spread the gun hands over is drawn (it keeps the random sequence the
    // same) but the bullet flies straight down the sight line.
    (void)rl::random::range(-inaccuracy, inaccuracy);
    (void)rl::random::range(-inaccuracy, inaccuracy);
    // Counted before the cast, so rays that strike nothing are included, while hit keeps the last
    // real strike.
    ++m_rays;
    rl::RaycastHit h;
    if (!rl::Physics::raycast(t.position(), t.forward(), h, kRange, kRayLayers)) return;
    hit = h;
    handleHit(h);
}

// With every copy showing, the result is null and the strike goes without that effect; no copy is
// reused early and none is added.
rl::GameObject* raycastfire::firstInactive(const std::vector<rl::GameObject*>& pool) {
    for (rl::GameObject* o : pool)
        if (o && !o->destroyed() && !o->activeSelf()) return o;
    return nullptr;
}

// The kind equal to Wood gives index 0 and the next two give 1 and 2; other kinds use dust. A
// surface pool that has copies but none free returns null and does not fall back to dust.
rl::GameObject* raycastfire::Poolimpactparticles(int surface) {
    const int own = surface - int(rl::game::SurfaceKind::Wood);
    if (own >= 0 && own < 3 && !Allsurfacebursts[own].empty()) return firstInactive(Allsurfacebursts[own]);
    return Poolimpactparticles();
}

// Turns the effect's up axis onto the surface normal; on a level floor, normal (0, 1, 0), that is
// no rotation at all.
void raycastfire::placeOnSurface(rl::GameObject* o, const rl::RaycastHit& h) {
    o->transform().setPositionAndRotation(h.point, rl::fromToRotation(rl::Vec3::up(), h.normal));
}

void raycastfire::blood(const rl::RaycastHit& h) {
    if (rl::GameObject* b = Poolbloodparts()) {
        placeOnSurface(b, h);
        b->setActive(true);
    }
}

void raycastfire::recordFinal(const rl::RaycastHit& h, rl::GameObject* soldier) {
    rl::Transform& t = transform();
    Finalbullet::Finalcharacterpos = soldier->transform().root()->position();
    Finalbullet::Finalcampos = t.localPosition();
    Finalbullet::Finalcamrot = t.localEulerAngles();
    Finalbullet::Finalbullethitpos = h.point;
}

void raycastfire::handleHit(const rl::RaycastHit& h) {
    if (!h.collider || !h.object) return;
    rl::GameObject* own = h.collider->gameObject();
    rl::GameObject* obj = h.object;

    // Tested before the layer, since a head collider on the enemy layer would otherwise be handled
    // as a body hit.
    if (own->compareTag(hitvocab::kHead)) {
        recordFinal(h, obj);
        obj->sendMessageUpwards(kCheckHeadShotId, rl::Arg::none());
        blood(h);
        return;
    }
    if (own->layer() == hitvocab::kEnemyLayer) {
        if (!obj->compareTag(hitvocab::kHelicopter)) {
            recordFinal(h, obj);
            blood(h);
        } else if (Poolmanager* pool = Poolmanager::Obj.get()) {
            if (rl::GameObject* sparks = pool->GetMetaleffectnow()) {
                placeOnSurface(sparks, h);
                sparks->setActive(true);
            }
        }
        obj->sendMessageUpwards(kCheckHealthId, rl::Arg::none());
        return;
    }
    if (obj->compareTag(hitvocab::kHitBox)) {
        blood(h);
        rl::Transform& t = transform();
        recordFinal(h, obj);
        // A Damagevalue of 10 delivers 20 here, pushed along the firer's forward axis.
        if (Brainhitbox* box = obj->getComponent<Brainhitbox>())
            box->Hitdamage(kHitBoxDamageFactor * float(Damagevalue), kHitBoxForce, t.forward());
        // The rename at the end makes this test fail next time, so one head is counted once
        // however often it is struck.
        if (obj->name() == hitvocab::kNeckHead) {
            if (UIcontrol* u = UIcontrol::Obj.get(); u && u->Headshotobj) u->Headshotobj->setActive(true);
            UIcontrol::Noofheadshots += 1;
            obj->setName(std::string(hitvocab::kNeckHeadCounted));
        }
        return;
    }
    // An object that was never tagged carries the engine's default (empty) tag.
    if (obj->tagId() == rl::kNoName || obj->compareTag(hitvocab::kUntagged)) {
        if (rl::GameObject* hole = Poolimpactobjs()) {
            placeOnSurface(hole, h);
            hole->setActive(true);
        }
        if (rl::GameObject* dust = Poolimpactparticles(int(rl::game::Surface::of(obj)))) {
            placeOnSurface(dust, h);
            dust->setActive(true);
        }
    }
}

// The first match wins, so one hit raises at most one counter: a tag containing "_Head" counts as
// a head shot even if the name contains "Heart". The searches are case-sensitive.
bool raycastfire::ShowBulletFire(const rl::RaycastHit& _hit) {
    if (!_hit.object) return false;
    const std::string& tag = _hit.object->tag();
    const std::string& nm = _hit.object->name();
    if (tag.find("_Head") != std::string::npos) {
        ++mi_HeadShots;
        return true;
    }
    if (nm.find("_Brain") != std::string::npos) {
        ++mi_BrainShots;
        return true;
    }
    if (nm.find("Heart") != std::string::npos) {
        ++mi_HeartShots;
        return true;
    }
    if (nm.find("Lungs") != std::string::npos) {
        ++mi_LungShots;
        return true;
    }
    return false;
}
