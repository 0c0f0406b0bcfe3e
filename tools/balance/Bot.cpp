#include "tools/balance/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ScriptUi.h"
#include "enemies/AIplayercontrol.h"
#include "enemies/Brainhealth.h"
#include "enemies/Choppergun.h"
#include "enemies/Hitvocabulary.h"
#include "enemies/Practicetarget.h"
#include "game/ProceduralTerrain.h"
#include "mission/PlayerLink.h"
#include "mission/TutorialLink.h"
#include "mission/UIcontrol.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/Nav.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/CameraControllesAssaults.h"
#include "player/GenericShooter_Assault.h"
#include "player/genericShooter.h"

namespace balance {

using rl::Vec2;
using rl::Vec3;

namespace {

constexpr float kDeg = 57.29578f;

// Where the look finger goes down: open sky and ground, clear of every button.
// The second and third are tried when a spot turns out to be covered.
constexpr Vec2 kFingerSpots[] = {{640, 420}, {820, 300}, {460, 300}};
// Pixels the finger may travel from where it went down before it is lifted and put
// down again (a player's thumb runs out of screen too).
constexpr float kFingerReach = 260;
// Seconds the view takes to close most of the way to the look angles (it eases at
// four per second).
constexpr float kViewLag = 0.25f;

float wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

bool underRoot(const rl::GameObject* o, const rl::GameObject* root) {
    for (const rl::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

// The yaw and pitch (degrees) of a world direction in the look controller's frame.
void anglesOf(const rl::Transform& cam, Vec3 dir, float& yaw, float& pitch) {
    if (const rl::Transform* p = cam.parent()) dir = p->inverseTransformDirection(dir);
    const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    yaw = std::atan2(dir.x, dir.z) * kDeg;
    pitch = std::atan2(dir.y, flat) * kDeg;
}

// The gun in the player's hands: an assault rifle or a sniper rifle.
genericShooter* activeGun() {
    genericShooter* a = GenericShooter_Assault::myScript.get();
    if (a && a->gameObject()->activeInHierarchy()) return a;
    genericShooter* s = genericShooter::myScript.get();
    if (s && s->gameObject()->activeInHierarchy()) return s;
    return a ? a : s;
}

}  // namespace

bool skillByName(const std::string& name, Skill& out) {
    // Reaction times of a casual phone player, a practised one and a sharp one; the
    // aim error is what a thumb leaves on a target at the moment of the tap.
    if (name == "low") {
        out = {"low", 1.0f, 0.22f, 24, 0.1f, 0.1f, false};
    } else if (name == "middle") {
        out = {"middle", 0.6f, 0.12f, 40, 0.3f, 0.06f, true};
    } else if (name == "high") {
        out = {"high", 0.35f, 0.05f, 60, 0.6f, 0.04f, true};
    } else {
        return false;
    }
    return true;
}

Bot::Bot(rl::World& world, const Skill& skill, std::uint64_t seed) : m_world(world), m_skill(skill), m_rng(seed) {}

void Bot::pressKey(int key) {
    const rl::Key k = rl::Key(key);
    rl::Input::injectKeyDown(k);
    m_keysToRelease.push_back(key);
}

bool Bot::pressUi(const char* name) {
    rl::GameObject* o = m_world.find(name);
    if (!o) return false;
    Vec2 centre;
    std::string err;
    if (!rl::app::uiquery::screenCentre(o, centre, err)) return false;
    liftFinger();
    rl::Input::injectTouchDown(0, centre);
    m_uiRelease = centre;
    m_uiReleasePending = true;
    return true;
}

void Bot::letGoOfKeys() {
    setWalking(false);
    if (m_backing) rl::Input::injectKeyUp(rl::Key::S);
    m_backing = false;
}

void Bot::setWalking(bool on) {
    if (on == m_walking) return;
    if (on)
        rl::Input::injectKeyDown(rl::Key::W);
    else
        rl::Input::injectKeyUp(rl::Key::W);
    m_walking = on;
}

void Bot::liftFinger() {
    if (!m_fingerDown) return;
    rl::Input::injectTouchUp(1, m_fingerPos);
    m_fingerDown = false;
}

float Bot::enemyHealthSum() const {
    float sum = 0;
    for (const Enemy& e : m_enemies) sum += std::max(0.0f, e.health);
    return sum;
}

void Bot::scanEnemies() {
    m_enemies.clear();
    auto partsOf = [](rl::GameObject* root, Enemy& e) {
        std::vector<rl::Collider*> cols;
        root->getComponentsInChildren<rl::Collider>(cols);
        for (rl::Collider* c : cols) {
            rl::GameObject* o = c->gameObject();
            const int layer = o->layer();
            if (layer != hitvocab::kEnemyLayer && layer != hitvocab::kHitBoxLayer) continue;
            if (o->name() == hitvocab::kNeckHead || o->tag() == hitvocab::kHead)
                e.head = c;
            else if (o->name() == "Chest" || o->tag() == hitvocab::kHelicopter || !e.body)
                e.body = c;
        }
    };
    for (Brainhealth* h : m_world.findObjectsOfType<Brainhealth>()) {
        if (h->Isdead() || h->getComponentInParent<Practicetarget>()) continue;
        Enemy e{h->gameObject(), nullptr, nullptr, h->health};
        partsOf(e.root, e);
        if (e.body || e.head) m_enemies.push_back(e);
    }
    for (AIplayercontrol* s : m_world.findObjectsOfType<AIplayercontrol>()) {
        if (s->Healthvalue <= 0 || s->getComponentInParent<Practicetarget>()) continue;
        Enemy e{s->gameObject(), nullptr, nullptr, float(s->Healthvalue), true};
        partsOf(e.root, e);
        if (e.body || e.head) m_enemies.push_back(e);
    }
    for (Choppergun* c : m_world.findObjectsOfType<Choppergun>()) {
        if (c->Isdead) continue;
        Enemy e{c->gameObject(), nullptr, nullptr, float(c->Health), false, true};
        partsOf(e.root, e);
        e.head = nullptr;  // a helicopter is hit anywhere
        if (e.body) m_enemies.push_back(e);
    }
}

bool Bot::visible(const Enemy& e, rl::Collider* part, Vec3 eye) const {
    if (!part || !part->enabled() || !part->gameObject()->activeInHierarchy()) return false;
    const Vec3 to = part->bounds().center - eye;
    const float d = to.length();
    if (d < 0.5f || d > 900) return false;
    constexpr std::uint32_t mask = rl::layerBit(hitvocab::kDefaultLayer) | rl::layerBit(hitvocab::kEnemyLayer) |
                                   rl::layerBit(hitvocab::kHitBoxLayer);
    rl::RaycastHit hit;
    if (!rl::Physics::raycast(eye, to / d, hit, d + 1, mask)) return false;
    const rl::GameObject* o = hit.collider ? hit.collider->gameObject() : hit.object;
    return underRoot(o, e.root);
}

bool Bot::turnToward(float yaw, float pitch, float settle) {
    if (!m_look) return false;
    // What the drag did since the last frame: the measured gain follows the zoom.
    const float dx = m_look->rotationX - m_lastRotX, dy = m_look->rotationY - m_lastRotY;
    if (std::abs(m_pendingPixels) > 3 && std::abs(dx) > 1e-5f) {
        const float g = dx / m_pendingPixels;
        if (g > 0) m_gain = 0.5f * m_gain + 0.5f * g;
        m_pendingPixels = m_pendingPixelsY = 0;
        m_stuckFrames = 0;
    } else if (std::abs(m_pendingPixelsY) > 3 && std::abs(dy) > 1e-5f) {
        m_pendingPixels = m_pendingPixelsY = 0;
        m_stuckFrames = 0;
    } else if (std::abs(m_pendingPixels) + std::abs(m_pendingPixelsY) > 3 && ++m_stuckFrames > 20) {
        // The finger turns nothing: it went down on something that keeps it.
        liftFinger();
        m_fingerSpot = (m_fingerSpot + 1) % int(std::size(kFingerSpots));
        m_pendingPixels = m_pendingPixelsY = 0;
        m_stuckFrames = 0;
    }
    m_lastRotX = m_look->rotationX;
    m_lastRotY = m_look->rotationY;

    // A moving soldier: the view eases toward the look angles (a quarter second's
    // lag), so the finger leads him by what he moves in that time.
    const float vyaw = wrap180(yaw - m_prevYaw) * 60, vpitch = (pitch - m_prevPitch) * 60;
    const bool sameMark = std::abs(wrap180(yaw - m_prevYaw)) < 1 && std::abs(pitch - m_prevPitch) < 1;
    m_leadYaw = sameMark ? m_leadYaw + (vyaw * kViewLag - m_leadYaw) * 0.2f : 0;
    m_leadPitch = sameMark ? m_leadPitch + (vpitch * kViewLag - m_leadPitch) * 0.2f : 0;
    m_prevYaw = yaw;
    m_prevPitch = pitch;
    const float ex = wrap180(yaw + m_leadYaw - m_look->rotationX), ey = pitch + m_leadPitch - m_look->rotationY;
    if (std::abs(ex) > 0.002f || std::abs(ey) > 0.002f) {
        if (!m_fingerDown) {
            m_fingerStart = m_fingerPos = kFingerSpots[m_fingerSpot];
            rl::Input::injectTouchDown(1, m_fingerPos);
            m_fingerDown = true;
            m_lastRotX = m_look->rotationX;
            m_lastRotY = m_look->rotationY;
        } else if ((m_fingerPos - m_fingerStart).length() > kFingerReach) {
            liftFinger();
        } else {
            // Most of the way each frame, never faster than the hand.
            const float lim = m_skill.turnPixels;
            const float px = std::clamp(ex / m_gain * 0.6f, -lim, lim);
            const float py = std::clamp(ey / m_gain * 0.6f, -lim, lim);
            m_fingerPos += Vec2{px, py};
            m_pendingPixels += px;
            m_pendingPixelsY += py;
            rl::Input::injectTouchMove(1, m_fingerPos);
        }
    }
    // Is the view itself (which eases toward the look angles) there yet?
    float vy, vp;
    anglesOf(m_look->transform(), m_look->transform().forward(), vy, vp);
    return std::abs(wrap180(yaw - vy)) < settle && std::abs(pitch - vp) < settle;
}

MissionResult Bot::result() const {
    if (m_finished) return m_result;
    MissionResult r = m_result;
    r.target = UIcontrol::Leveltarget;
    r.kills = UIcontrol::Noofenemieskilled;
    r.headShots = UIcontrol::Noofheadshots;
    if (UIcontrol* ui = UIcontrol::Obj.get()) r.deaths = ui->Resumecount;
    return r;
}

void Bot::beforeFrame(double t) {
    for (int k : m_keysToRelease) rl::Input::injectKeyUp(rl::Key(k));
    m_keysToRelease.clear();
    if (m_uiReleasePending) {
        rl::Input::injectTouchUp(0, m_uiRelease);
        m_uiReleasePending = false;
        return;
    }
    if (m_sideDown && (t >= m_sideUntil || m_finished)) {
        rl::Input::injectKeyUp(rl::Key(m_sideKey));
        m_sideDown = false;
    }
    if (m_finished) return;
    if (!m_look) m_look = m_world.findObjectOfType<CameraControllesAssaults>();
    if (m_startTime < 0) m_startTime = t;
    UIcontrol* ui = UIcontrol::Obj.get();
    if (!ui || !m_look) return;

    if (ui->Levelcompleteset && ui->Levelcompleteset->activeInHierarchy()) {
        liftFinger();
        letGoOfKeys();
        m_finished = true;
        m_result.target = UIcontrol::Leveltarget;
        m_result.kills = UIcontrol::Noofenemieskilled;
        m_result.won = UIcontrol::Leveltarget > 0 && UIcontrol::Noofenemieskilled >= UIcontrol::Leveltarget;
        m_result.headShots = UIcontrol::Noofheadshots;
        m_result.deaths = ui->Resumecount;
        m_result.seconds = t - m_startTime;
        return;
    }
    if (ui->Resumepageset && ui->Resumepageset->activeInHierarchy()) {
        // Dead: watch the video for the resume, as a player would.
        liftFinger();
        letGoOfKeys();
        if (!m_resumePressed && pressUi("Watchvideo")) m_resumePressed = true;
        return;
    }
    m_resumePressed = false;
    if (TutorialLink::instance && TutorialLink::instance->Step() < 8) return tutorialStep(t);
    combat(t);
}

void Bot::tutorialStep(double t) {
    // The tutorial opens one control at a time; each hint is followed as it comes.
    TutorialLink* tut = TutorialLink::instance;
    const int step = tut->Step();
    if (step == 0) {
        turnToward(m_look->rotationX + 4, m_look->rotationY, 0.1f);
        return;
    }
    liftFinger();
    if (t < m_nextAction) return;
    switch (step) {
        case 1:
            pressUi("Joystick");
            m_nextAction = t + 3.5;
            break;
        case 2:
            pressKey(int(rl::Key::F));
            m_nextAction = t + 0.6;
            break;
        case 3:
        case 4:
            pressKey(int(rl::Key::Z));
            m_nextAction = t + 1.2;
            break;
        case 5:
            pressKey(int(rl::Key::Space));
            m_nextAction = t + 1.8;
            break;
        default:  // 6 crouches, 7 stands up
            pressKey(int(rl::Key::C));
            m_nextAction = t + 0.6;
            break;
    }
}

void Bot::combat(double t) {
    genericShooter* gun = activeGun();
    PlayerLink* body = PlayerLink::instance;
    if (!gun || !body || body->Hitpoints() <= 0) {
        liftFinger();
        letGoOfKeys();
        return;
    }
    if (t >= m_nextScan) {
        scanEnemies();
        m_nextScan = t + 0.2;
    }
    const Vec3 eye = m_look->transform().position();

    // Keep the target while it stands in the open; else the nearest one that does. The
    // guards by the spawn points only fire for show: the ones who shoot back come first.
    const Enemy* target = nullptr;
    bool threatInSight = false;
    for (const Enemy& e : m_enemies)
        if (!e.scripted && (visible(e, e.body, eye) || visible(e, e.head, eye))) threatInSight = true;
    for (const Enemy& e : m_enemies)
        if (e.root == m_target && (!e.scripted || !threatInSight) &&
            (visible(e, e.body, eye) || visible(e, e.head, eye)))
            target = &e;
    if (!target) {
        float best = 1e9f;
        for (const Enemy& e : m_enemies) {
            if (!visible(e, e.body, eye) && !visible(e, e.head, eye)) continue;
            if (e.scripted && threatInSight) continue;
            const float d = ((e.body ? e.body : e.head)->bounds().center - eye).length();
            if (d < best) best = d, target = &e;
        }
        if (target) {
            m_target = target->root;
            m_seenAt = t;
            m_aimHead = std::uniform_real_distribution<float>(0, 1)(m_rng) < m_skill.headShare;
            std::normal_distribution<float> n(0, m_skill.aimError);
            m_errYaw = n(m_rng);
            m_errPitch = n(m_rng);
        }
    }

    const bool hurtLately = t - m_lastHurt < 1.5;
    const bool crouched = UIcontrol::CheckCrouch;
    if (!target) {
        if (m_trace && t >= m_nextTrace) {
            m_nextTrace = t + 1;
            const Vec3 me = body->Playerposition();
            std::printf("  %.1f s: nothing in sight from %.0f %.0f %.0f%s; %zu enemies alive:", t, me.x, me.y, me.z,
                        m_walking ? " walking" : "", m_enemies.size());
            for (const Enemy& e : m_enemies) {
                const Vec3 at = (e.body ? e.body : e.head)->bounds().center;
                std::printf(" %s at %.0f %.0f %.0f;", e.root->name().c_str(), at.x, at.y, at.z);
            }
            std::printf("\n");
        }
        m_target = nullptr;
        // Nothing in sight: stand to look over the cover again.
        if (crouched && t >= m_nextAction) {
            pressKey(int(rl::Key::C));
            m_nextAction = t + 0.5;
            m_noDuckUntil = t + 4;
            return;
        }
        if (m_backing) rl::Input::injectKeyUp(rl::Key::S);
        m_backing = false;
        if (m_lastSeen < 0) m_lastSeen = t;
        // Out of sight for a while: walk toward the nearest one still alive, a few
        // steps at a time, looking out after each.
        const Enemy* near = nullptr;
        float best = 1e9f;
        for (const Enemy& e : m_enemies) {
            const float d = (e.root->transform().position() - eye).length();
            if (d < best) best = d, near = &e;
        }
        if (near && t - m_lastSeen > 6) {
            // The mini-map shows where he is: walk the way the ground allows, corner by
            // corner of the navigation mesh's path, else straight at him.
            const Vec3 me = body->Playerposition();
            const Vec3 goal = near->root->transform().position();
            if (t >= m_nextPath) {
                m_path.clear();
                if (rl::NavSystem* nav = rl::NavSystem::of(m_world)) nav->mesh().calculatePath(me, goal, m_path);
                m_nextPath = t + 2;
            }
            Vec3 aimAt = goal;
            for (const Vec3& corner : m_path) {
                const Vec3 d = corner - me;
                if (std::sqrt(d.x * d.x + d.z * d.z) > 2.5f) {
                    aimAt = corner;
                    break;
                }
            }
            // A helicopter hovers at a fixed offset from the player: walking at it only
            // drives it further out behind the ridge; walking away brings it over the
            // valley and into sight.
            if (near->helicopter) aimAt = Vec3{2 * me.x - goal.x, me.y, 2 * me.z - goal.z};
            float yaw, pitch;
            anglesOf(m_look->transform(), Vec3{aimAt.x - me.x, 0, aimAt.z - me.z}, yaw, pitch);
            const bool facing = turnToward(yaw, 0, 3);
            const bool walk = facing && std::fmod(t - m_lastSeen, 4.0) < 3.0;
            setWalking(walk);
            // Walked into something: a few steps to the side, alternately left and right.
            if (t >= m_nextStuckCheck) {
                if (m_walking && (me - m_stuckFrom).length() < 1.0f && t >= m_sideUntil) {
                    m_sideKey = m_sideKey == int(rl::Key::D) ? int(rl::Key::A) : int(rl::Key::D);
                    m_sideUntil = t + 2.5;
                    rl::Input::injectKeyDown(rl::Key(m_sideKey));
                    m_sideDown = true;
                }
                m_stuckFrom = me;
                m_nextStuckCheck = t + 1.5;
            }
        } else {
            liftFinger();
            setWalking(false);
        }
        return;
    }
    m_lastSeen = -1;
    setWalking(false);
    // A careful player fights from cover: crouched while the soldier can still be
    // seen from there; when he cannot, up for a few seconds to shoot, ducking
    // between shots while bullets come in.
    if (m_skill.takesCover && t >= m_nextAction) {
        const bool gunBusy = gun->isreloading || gun->timefire > 0.3f;
        const bool wantCrouch = crouched || t >= m_noDuckUntil || (gunBusy && hurtLately);
        if (wantCrouch != crouched) {
            pressKey(int(rl::Key::C));
            m_nextAction = t + 0.5;
            return;
        }
    }
    if (t - m_seenAt < m_skill.reaction) return;
    if (!UIcontrol::Enablezoom && t >= m_nextAction) {
        pressKey(int(rl::Key::Z));
        m_nextAction = t + 0.4;
    }

    const bool aimHead = m_aimHead || target->scripted;
    // A guard falls to a head shot (ten body hits otherwise): aimed at the head.
    rl::Collider* part = aimHead && visible(*target, target->head, eye) ? target->head : target->body;
    if (!visible(*target, part, eye)) part = target->head ? target->head : target->body;
    float yaw, pitch;
    anglesOf(m_look->transform(), part->bounds().center - eye, yaw, pitch);
    // Too steep for the look (a helicopter overhead): back away to bring it lower.
    const float highest = m_look->_maxYAngle - 0.2f;
    const bool tooSteep = pitch > highest - 1;
    if (tooSteep != m_backing) {
        if (tooSteep)
            rl::Input::injectKeyDown(rl::Key::S);
        else
            rl::Input::injectKeyUp(rl::Key::S);
        m_backing = tooSteep;
    }
    // The trigger is pulled once the view rests within the skill's tolerance or a
    // third of the part's own size, whichever is larger.
    const float dist = std::max((part->bounds().center - eye).length(), 1.0f);
    const float size = std::min(part->bounds().extents.x, part->bounds().extents.y) / dist * kDeg;
    const bool onTarget =
        turnToward(yaw + m_errYaw, std::min(pitch, highest) + m_errPitch, std::max(m_skill.settle, size / 3));
    const bool ready = !gun->isreloading && gun->canfire && gun->currentammo > 0 && gun->timefire <= 0;
    if (m_trace && t >= m_nextTrace) {
        m_nextTrace = t + 1;
        std::printf(
            "  %.1f s: %s at %.0f m, look %.2f %.2f want %.2f %.2f gain %.4f, %s%s%s hp %.0f ammo %d+%d shots %d hits "
            "%d\n",
            t, target->root->name().c_str(), (part->bounds().center - eye).length(), m_look->rotationX,
            m_look->rotationY, yaw + m_errYaw, pitch + m_errPitch, m_gain, onTarget ? "on target " : "",
            ready ? "ready " : "", UIcontrol::Enablezoom ? "zoomed" : "", body->Hitpoints(), gun->currentammo,
            gun->ammo, m_result.shots, m_result.hits);
    }
    if (onTarget && ready && UIcontrol::Enablezoom && t - m_lastShot > 0.1 && m_keysToRelease.empty()) {
        pressKey(int(rl::Key::F));
        m_lastShot = t;
        m_ammoBefore = gun->currentammo;
        m_healthBeforeShot = enemyHealthSum();
        m_killsBeforeShot = UIcontrol::Noofenemieskilled;
    }
}

void Bot::afterFrame(double t) {
    if (PlayerLink* body = PlayerLink::instance) {
        const float hp = body->Hitpoints();
        if (m_lastHitpoints >= 0 && hp < m_lastHitpoints) {
            m_result.damageTaken += m_lastHitpoints - hp;
            m_lastHurt = t;
        }
        m_lastHitpoints = hp;
    }
    genericShooter* gun = activeGun();
    if (m_ammoBefore >= 0 && gun && gun->currentammo < m_ammoBefore) {
        // The trigger pull became a shot: judge it once its bullet has landed.
        ++m_result.shots;
        m_ammoBefore = -1;
        m_shotCheckAt = t + 0.3;
        std::normal_distribution<float> n(0, m_skill.aimError);
        m_errYaw = n(m_rng);
        m_errPitch = n(m_rng);
        m_aimHead = std::uniform_real_distribution<float>(0, 1)(m_rng) < m_skill.headShare;
    } else if (m_ammoBefore >= 0 && t - m_lastShot > 0.5) {
        m_ammoBefore = -1;  // the pull fired nothing (the gun was not ready after all)
    }
    if (m_shotCheckAt >= 0 && t >= m_shotCheckAt) {
        m_shotCheckAt = -1;
        scanEnemies();
        if (UIcontrol::Noofenemieskilled > m_killsBeforeShot || enemyHealthSum() < m_healthBeforeShot - 0.01f)
            ++m_result.hits;
    }
    if (m_trace && t >= m_nextGroundCheck) {
        // A soldier whose feet are well under the ground below it is out of every
        // line of fire: name it, with where it is and where the ground is.
        m_nextGroundCheck = t + 1;
        scanEnemies();
        constexpr std::uint32_t ground = rl::layerBit(hitvocab::kDefaultLayer);
        for (const Enemy& e : m_enemies) {
            const Vec3 at = e.root->transform().position();
            // The terrain itself, not a roof over the soldier's head.
            for (const rl::RaycastHit& hit : rl::Physics::raycastAll(at + Vec3{0, 60, 0}, {0, -1, 0}, 120, ground)) {
                const rl::GameObject* o = hit.collider ? hit.collider->gameObject() : hit.object;
                if (!o || !o->getComponent<rl::game::ProceduralTerrain>()) continue;
                if (at.y < hit.point.y - 1.5f)
                    std::printf("  %.1f s: %s is %.1f m under the ground at %.1f %.1f %.1f (ground at y %.1f)\n", t,
                                e.root->name().c_str(), hit.point.y - at.y, at.x, at.y, at.z, hit.point.y);
                break;
            }
        }
    }
}

}  // namespace balance
