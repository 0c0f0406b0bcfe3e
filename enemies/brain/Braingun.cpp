/*
 * Runs a soldier's weapon on countdown clocks. Each update advances a pending grenade, then a
 * reload, then the shot clock, and calls Fireshot when the trigger is held and the clock has run
 * out. Fireshot lets the aim turn the muzzle, settles damage with a single ray, and then adds the
 * pooled bullets, sound, flash and noise. Shots, reloads and throws are announced as messages on
 * the soldier's own object, so this code needs no link to the animation.
 */
#include "enemies/brain/Braingun.h"

#include "enemies/Hitvocabulary.h"
#include "enemies/Poolmanager.h"
#include "enemies/brain/Brainaim.h"
#include "enemies/brain/Brainsight.h"
#include "enemies/brain/Enemygrenade.h"
#include "mission/Captions.h"
#include "mission/UIcontrol.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/playercontroller.h"

namespace {
// The reload and fired names must match the methods Brainanimdriver binds, or its reload pose and
// chest kick stop.
const rl::NameId kBraingunreloadId = rl::intern("Braingunreload");
const rl::NameId kBraingunfiredId = rl::intern("Braingunfired");
const rl::NameId kBraingunthrowId = rl::intern("Braingunthrow");
}  // namespace

void Braingun::bind(rl::ClassBuilder<Braingun>& b) {
    b.field("Bulletspawn", &Braingun::Bulletspawn);
    b.field("Flashspawn", &Braingun::Flashspawn);
    b.field("Grenadespawn", &Braingun::Grenadespawn);
    b.field("Firerate", &Braingun::Firerate);
    b.field("Volley", &Braingun::Volley);
    b.field("Volleypause", &Braingun::Volleypause);
    b.field("Magazine", &Braingun::Magazine);
    b.field("Reloadtime", &Braingun::Reloadtime);
    b.field("Pellets", &Braingun::Pellets);
    b.field("Inaccuracy", &Braingun::Inaccuracy);
    b.field("Bulletindex", &Braingun::Bulletindex);
    b.field("Playerdamage", &Braingun::Playerdamage);
    b.field("Friendlytag", &Braingun::Friendlytag);
    b.field("Hasmuzzleflash", &Braingun::Hasmuzzleflash);
    b.field("Grenadedelay", &Braingun::Grenadedelay);
    b.field("Firesound", &Braingun::Firesound);
    b.field("Reloadsound", &Braingun::Reloadsound);
    b.field("Firevolume", &Braingun::Firevolume);
    b.field("Source", &Braingun::Source);
    b.field("Grenadekind", &Braingun::Grenadekind);
    b.method<&Braingun::Setbulletindex>("Setbulletindex");
    b.method<&Braingun::Fireshot>("Fireshot");
    b.method<&Braingun::Reload>("Reload");
}

namespace {
/// What an enemy's hit-scan can meet: the world and the player's hit capsule,
/// never a soldier's hit boxes (its own or a comrade's).
constexpr std::uint32_t kShotLayers =
    rl::kDefaultRaycastLayers & ~(rl::layerBit(hitvocab::kHitBoxLayer) | rl::layerBit(hitvocab::kMinimapLayer) |
                                  rl::layerBit(9) | rl::layerBit(hitvocab::kEnemyLayer));
constexpr float kShotRange = 1000;
/// A soldier's rifle shot is heard this far, units.
constexpr float kShotNoise = 45;
}  // namespace

// A bad index keeps the old one. The bound field can still be set without this check, which is why
// pooledBullet has a default case.
void Braingun::Setbulletindex(int i) {
    if (i < 0 || i > 3) {
        rl::logError("Braingun: bullet index ", i, " is outside 0..3 (rifle, shotgun, smg, sniper); kept ",
                     Bulletindex);
        return;
    }
    Bulletindex = i;
}

void Braingun::start() {
    // This and the tag below replace whatever was set through the bound fields before start.
    Playerdamage = UIcontrol::Levelselected <= 5 ? 0.1f : 0.5f;
    Friendlytag = std::string(hitvocab::kHitBox);
    m_ammo = Magazine;
    // The flashes of a volley overlap (a few at once at the fastest rates); with the
    // ones back in the pool sent away (Fireshot) the muzzle never holds more than this.
    if (rl::Transform* at = Flashspawn ? Flashspawn : Bulletspawn)
        at->reserveChildren(at->childCount() + int(m_flashes.size()));
}

// Lets the soldier fire at once when switched on. Ammo, volley count and a running reload carry
// over.
void Braingun::onEnable() { m_shotClock = 0; }

Brainaim* Braingun::aim() { return gameObject()->getComponent<Brainaim>(); }

void Braingun::Reload() {
    // A second call during a reload would otherwise restart the timer. The rounds arrive only when
    // update runs the timer out.
    if (m_reloadLeft > 0 || m_ammo == Magazine) return;
    m_reloadLeft = Reloadtime;
    // The first volley after a reload is a full one.
    m_inVolley = 0;
    if (Source && Reloadsound) Source->playOneShot(Reloadsound, 0.8f);
    gameObject()->sendMessage(kBraingunreloadId);
}

void Braingun::update() {
    const float dt = rl::Time::deltaTime();
    // Ticks before the reload's early return, so a throw still finishes while the gun reloads. A
    // negative value means no throw is pending.
    if (m_grenadeLeft >= 0) {
        m_grenadeLeft -= dt;
        if (m_grenadeLeft < 0) release();
    }
    if (m_reloadLeft > 0) {
        m_reloadLeft -= dt;
        if (m_reloadLeft <= 0) {
            m_reloadLeft = 0;
            m_ammo = Magazine;
        }
        // The shot clock stands still for the whole reload, including the frame that fills the
        // magazine.
        return;
    }
    m_shotClock -= dt;
    if (!m_trigger || m_shotClock > 0) return;
    // With 30 rounds and volleys of 7, four volleys use 28, the fifth stops after 2, and the
    // reload starts here.
    if (m_ammo <= 0) {
        Reload();
        return;
    }
    Fireshot();
    if (++m_inVolley >= Volley) {
        m_inVolley = 0;
        // With the defaults the gap after a volley is 0.36 to 0.585 s plus 0.09 s for the shot
        // itself.
        m_shotClock += Volleypause * rl::random::range(0.8f, 1.3f) + 1.0f / Firerate;
    } else {
        // Adding instead of assigning carries a small overshoot into the next interval, which
        // keeps the average rate at Firerate.
        m_shotClock += 1.0f / Firerate;
    }
    // The clock also runs down while the trigger is released. Without this floor, a long idle
    // spell would be paid back as one shot per frame.
    if (m_shotClock < 0) m_shotClock = 0;
}

// Null without a pool, in which case the shot still hits and sounds but shows no bullet.
rl::GameObject* Braingun::pooledBullet() {
    Poolmanager* pool = Poolmanager::Obj.get();
    if (!pool) return nullptr;
    switch (Bulletindex) {
        case 0:
            return m_lastBullet = pool->Getriflebulletobj();
        case 1:
            return m_lastBullet = pool->GetShotgunbulletobj();
        case 2:
            return m_lastBullet = pool->GetSmgbulletobj();
        case 3:
            return m_lastBullet = pool->GetSniperbulletobj();
        default:
            return m_lastBullet;
    }
}

void Braingun::Fireshot() {
    if (!Bulletspawn) return;
    // Neither ammo nor reload is checked here. A direct call on an empty magazine counts below
    // zero, which update still treats as empty.
    --m_ammo;
    ++m_shots;
    Brainaim* a = aim();
    // Must come before the position and rotation are read, since it turns the muzzle. Without a
    // Brainaim the shot follows the muzzle as it stands.
    if (a) a->Aimshot(*Bulletspawn);
    const rl::Vec3 origin = Bulletspawn->position();
    const rl::Quat aimRot = Bulletspawn->rotation();
    rl::RaycastHit h;
    if (rl::Physics::raycast(origin, Bulletspawn->forward(), h, kShotRange, kShotLayers) && h.collider &&
        h.collider->gameObject()->compareTag(hitvocab::kPlayer)) {
        rl::GameObject* o = h.collider->gameObject();
        // The tagged collider may sit on a child object, so the controller is looked up through
        // its parents.
        playercontroller* body = o->getComponentInParent<playercontroller>();
        if (body) {
            body->DamagePlayer(Playerdamage);
            ++m_playerHits;
        }
    }
    // The ray above runs once per shot whatever Pellets is, so more pellets do not multiply its
    // damage. Spread is applied in the muzzle's frame, around the aimed direction.
    for (int i = 0; i < Pellets; ++i) {
        const rl::Quat spread =
            rl::fromEuler(rl::random::range(-Inaccuracy, Inaccuracy), rl::random::range(-Inaccuracy, Inaccuracy), 0);
        if (rl::GameObject* b = pooledBullet()) {
            // Placed before it is activated, so it never appears where its last flight ended.
            b->transform().setPositionAndRotation(origin, aimRot * spread);
            b->setActive(true);
        }
    }
    if (Source && Firesound) Source->playOneShot(Firesound, Firevolume * rl::random::range(0.85f, 1.0f));
    Captions::Heard("Gunfire", origin);
    gameObject()->sendMessage(kBraingunfiredId);
    if (Hasmuzzleflash)
        if (Poolmanager* pool = Poolmanager::Obj.get())
            if (rl::GameObject* f = pool->GetMuzzleeffectobj()) {
                rl::Transform* at = Flashspawn ? Flashspawn : Bulletspawn;
                // Flashes of earlier shots that are back in the pool leave the muzzle:
                // otherwise idle flashes gather under every muzzle that used them, and
                // each muzzle's child list keeps growing through the fight.
                for (rl::Ref<rl::GameObject>& r : m_flashes)
                    if (rl::GameObject* old = r.get();
                        old && old != f && !old->activeSelf() && old->transform().parent() == at)
                        old->transform().setParent(nullptr, true);
                // A ring of six: the seventh flash overwrites the first slot.
                m_flashes[m_flashNext++ % m_flashes.size()] = f;
                f->transform().setParent(at, false);
                f->transform().setLocalPosition({});
                f->transform().setLocalRotation({});
                f->setActive(true);
            }
    // Comrades who hear it learn where the fight is: at what this soldier fires at.
    if (a)
        Brainsight::Makenoise(origin, kShotNoise, a->Aimpoint());
    else
        Brainsight::Makenoise(origin, kShotNoise);
}

bool Braingun::Throwgrenade(rl::Vec3 target) {
    // One grenade at a time, or a second call would overwrite the target and timer of the one in
    // hand.
    if (m_grenade.get()) return false;
    Poolmanager* pool = Poolmanager::Obj.get();
    // All refusals that need no grenade come before one is taken from the pool.
    if (!pool || !Properties.get() || Grenadekind < 0 || !Grenadespawn) return false;
    rl::GameObject* g = Grenadekind == 1 ? pool->GetGrande2obj() : pool->GetGrande1obj();
    if (!g) return false;
    g->transform().setParent(Grenadespawn, false);
    g->transform().setLocalPosition({});
    g->transform().setLocalRotation({});
    g->setActive(true);
    if (Enemygrenade* eg = g->getComponent<Enemygrenade>()) eg->Hold();
    m_grenade = g;
    // Fixed now: the throw goes to this point even if the enemy moves during the delay.
    m_grenadeTarget = target;
    m_grenadeLeft = Grenadedelay;
    gameObject()->sendMessage(kBraingunthrowId);
    return true;
}

void Braingun::release() {
    rl::GameObject* g = m_grenade.get();
    // Cleared before the checks, so a grenade that has vanished or been switched off is forgotten
    // and the next throw is not blocked.
    m_grenade = nullptr;
    m_grenadeLeft = -1;
    if (!g || !g->activeInHierarchy()) return;
    if (Enemygrenade* eg = g->getComponent<Enemygrenade>()) eg->Throw(m_grenadeTarget);
}
