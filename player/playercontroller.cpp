/*
 * Turns camera yaw and stick or keyboard input into the player's movement, and answers for health,
 * death and the final-bullet state. Setup comes in two stages: awake publishes the player and
 * switches on the chosen gun, then start connects the HUD and mini-map. Each physics step derives
 * a horizontal basis from the camera, updates the vertical speed kept in moveDirection.y, moves
 * the capsule and feeds the weapon animator and sounds. lateUpdate then places the map camera and
 * icon over the body. IsDead and Finalbulletnow both make the player ignore further damage.
 */
#include "player/playercontroller.h"

#include <algorithm>
#include <cmath>

#include "menus/Upgradepage.h"
#include "mission/TutorialLink.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Render.h"
#include "platform/ui/Graphic.h"
#include "player/CameraControllesAssaults.h"
#include "player/Virtualjoystick.h"
#include "player/raycastfire.h"

// The ray firer owns the shooting flag (true for 1.5 s after each shot).
static bool shootingNow() { return raycastfire::IsShooting; }

rl::Ref<playercontroller> playercontroller::Obj;

void playercontroller::bind(rl::ClassBuilder<playercontroller>& b) {
    b.field("mycamera", &playercontroller::mycamera)
        .field("jumpHeight", &playercontroller::jumpHeight)
        .field("jumpinterval", &playercontroller::jumpinterval)
        .field("nextjump", &playercontroller::nextjump)
        .field("hitpoints", &playercontroller::hitpoints)
        .field("nextstep", &playercontroller::nextstep)
        .field("gravity", &playercontroller::gravity)
        .field("speed", &playercontroller::speed)
        .field("runspeed", &playercontroller::runspeed)
        .field("dampTime", &playercontroller::dampTime)
        .field("footSounds", &playercontroller::footSounds)
        .field("Jumpsounds", &playercontroller::Jumpsounds)
        .field("Hurtsounds", &playercontroller::Hurtsounds)
        .field("weaponRoot", &playercontroller::weaponRoot)
        .field("isenabled", &playercontroller::isenabled)
        .field("myAudioSource", &playercontroller::myAudioSource)
        .field("Hurtsoundsource", &playercontroller::Hurtsoundsource)
        .field("mb_AutoMove", &playercontroller::mb_AutoMove)
        .field("_Joystickinput", &playercontroller::_Joystickinput)
        .field("Lookobj", &playercontroller::Lookobj)
        .field("Playercamanim", &playercontroller::Playercamanim)
        .field("Allguns", &playercontroller::Allguns)
        .field("MapCamera", &playercontroller::MapCamera)
        .field("Mapset", &playercontroller::Mapset)
        .field("WeaponDamagevalues", &playercontroller::WeaponDamagevalues)
        .field("_walkspeed", &playercontroller::_walkspeed)
        .field("Finalset", &playercontroller::Finalset);
    // These methods can be looked up by their string names, so renaming one means changing its
    // string and whoever uses it. Revivenow is also reachable through PlayerLink.
    b.method<&playercontroller::DamagePlayer>("DamagePlayer")
        .method<&playercontroller::Enablefinalbulletnow>("Enablefinalbulletnow")
        .method<&playercontroller::Revivenow>("Revivenow");
}

void playercontroller::awake() {
    // Stays unparented so that the body's own rotation never mixes into the yaw that fixedUpdate
    // writes to it.
    reference = world()->createObject("reference");
    controller = getComponent<rl::CharacterController>();
    Obj = this;
    PlayerLink::instance = this;
    fillInAnimators();

    // One index selects from two parallel lists, Allguns and WeaponDamagevalues. Each list is
    // checked separately, so a short damage list still leaves the gun switched on.
    const int gun = Upgradepage::Gunindexvalue;
    if (gun >= 0 && gun < int(Allguns.size())) {
        if (rl::GameObject* g = Allguns[std::size_t(gun)])
            g->setActive(true);
        else
            rl::logError("playercontroller: Allguns[", gun,
                         "] is empty; give the player a gun object for every gun index");
    } else {
        rl::logError("playercontroller: gun index ", gun, " is outside Allguns (", Allguns.size(),
                     " entries); no gun is switched on. Add one gun object per gun index");
    }
    if (gun >= 0 && gun < int(WeaponDamagevalues.size())) {
        Assignweapondamagevalue = WeaponDamagevalues[std::size_t(gun)];
    } else {
        Assignweapondamagevalue = 0;
        rl::logError("playercontroller: gun index ", gun, " is outside WeaponDamagevalues (", WeaponDamagevalues.size(),
                     " entries); the gun does no damage. Add a damage value per gun index");
    }
}

void playercontroller::start() {
    // Cached here, while ui() covers calls made before start or after this reference has gone.
    _UIcontrolref = UIcontrol::Obj.get();
    fillInAnimators();  // again: references may have been set after creation
    // The map camera and icon follow the player by position only.
    if (MapCamera) MapCamera->transform().setParent(nullptr, true);
    if (Mapset) Mapset->transform().setParent(nullptr, true);
    wireMiniMap();
}

// Joins the map camera to the HUD through a shared render texture. Without a map camera nothing is
// made; without a HUD panel the camera still gets its texture.
void playercontroller::wireMiniMap() {
    rl::Camera* cam = MapCamera ? MapCamera->getComponent<rl::Camera>() : nullptr;
    if (!cam) return;
    // A texture the scene already gave the camera is kept, and it is the one handed to the HUD
    // below.
    if (!cam->targetTexture) cam->targetTexture = rl::Texture::renderTarget(kMapTextureSize, kMapTextureSize);
    // The HUD's mini-map panel shows the map camera's picture in its first empty raw image.
    UIcontrol* u = ui();
    if (!u || !u->Mapset) return;
    std::vector<rl::RawImage*> pictures;
    u->Mapset->getComponentsInChildren(pictures, true);
    // Images that already have a texture are skipped, so a panel's frame or background keeps its
    // picture.
    for (rl::RawImage* r : pictures)
        if (!r->texture) {
            r->texture = cam->targetTexture;
            return;
        }
}

void playercontroller::onDestroy() {
    // The helper object has no parent that would take it along, so it is destroyed here with the
    // body.
    if (reference && world()) world()->destroy(reference);
    reference = nullptr;
}

// Can return null when neither reference holds a HUD, so callers test the result.
UIcontrol* playercontroller::ui() const {
    if (UIcontrol* u = _UIcontrolref.get()) return u;
    return UIcontrol::Obj.get();
}

void playercontroller::playFootstep() {
    if (!myAudioSource || footSounds.empty()) return;
    myAudioSource->setClip(footSounds[std::size_t(rl::random::range(0, int(footSounds.size())))]);
    // For a random value from 0 to 1 the pitch runs from 0.98 to 1.08, which keeps repeated clips
    // from sounding identical.
    myAudioSource->setPitch(0.98f + 0.1f * rl::random::value());
    myAudioSource->play();
}

void playercontroller::fixedUpdate() {
    const float dt = rl::Time::deltaTime();
    const float now = float(rl::Time::time());

    // Only yaw is taken: with the camera's pitch included, looking up or down would tilt the
    // walking direction.
    const float yaw = mycamera ? mycamera->transform().eulerAngles().y : transform().eulerAngles().y;
    if (reference) {
        reference->transform().setEulerAngles({0, yaw, 0});
        forward = reference->transform().forward();
    } else {
        forward = rl::fromEuler(0, yaw, 0) * rl::Vec3::forward();
    }
    // Forward turned a quarter to the right in the ground plane: forward (0, 0, 1) gives right (1,
    // 0, 0), and (1, 0, 0) gives (0, 0, -1).
    right = {forward.z, 0, -forward.x};

    if (_Joystickinput) {
        hor = _Joystickinput->Horizontal();
        ver = _Joystickinput->Vertical();
    } else {
        // No on-screen stick in this scene: the keyboard axes still walk the body.
        hor = rl::Input::getAxis("Horizontal");
        ver = rl::Input::getAxis("Vertical");
    }
    // A stick still held when the player dies walks the body no more.
    if (!TutorialLink::open(Tutorialcontrol::Joystick)) hor = ver = 0;
    // May be null, so each use below is guarded and walking, jumping and sounds work without an
    // animator.
    animator = weaponRoot ? weaponRoot->getComponent<rl::Animator>() : nullptr;
    targetDirection = right * hor + forward * ver;

    if (isenabled && controller) {
        controller->setEnabled(true);
        // Velocity and ground contact are read before this step's move, so they describe the
        // result of the previous one.
        const rl::Vec3 v = controller->velocity();
        const bool grounded = controller->isGrounded();
        if (animator) animator->setBool("grounded", grounded);
        const float c = std::sqrt(v.x * v.x + v.z * v.z);
        stepinterval = c > 0 ? 3 / c : INFINITY;

        if (shootingNow() || UIcontrol::CheckCrouch) {
            // Feeding 0 lets the built-in controller settle from Walk to Idle, whose threshold is
            // 1, even though the body may still move at kSlowSpeed.
            if (animator) animator->setFloat("speed", 0, dampTime, 1);
            speed = kSlowSpeed;
        } else {
            if (animator) animator->setFloat("speed", c, dampTime, 0.2f);
            speed = runspeed;
        }

        if (grounded) {
            // The space bar reaches here through the jump button's handler, which
            // also stands a crouching player up and waits for the tutorial.
            const bool asked = UIcontrol::CheckJump && TutorialLink::open(Tutorialcontrol::Jump);
            // A request during the lock-out is not stored; it counts only if CheckJump is still
            // set once the time has passed.
            if (asked && now > nextjump) {
                nextjump = now + jumpinterval;
                moveDirection.y = jumpHeight;
                m_jumpShown = true;
                if (animator) animator->setBool("jump", true);
                if (myAudioSource && Jumpsounds.size() > 1 && Jumpsounds[1]) myAudioSource->playOneShot(Jumpsounds[1]);
            } else {
                // The jump flag is set only at take-off, so walking off an edge and landing plays
                // no landing sound.
                const bool wasJumping = animator ? animator->getBool("jump") : m_jumpShown;
                if (wasJumping && Hurtsoundsource && !Jumpsounds.empty() && Jumpsounds[0])
                    Hurtsoundsource->playOneShot(Jumpsounds[0]);
                m_jumpShown = false;
                if (animator) animator->setBool("jump", false);
            }
            // Footsteps follow the distance walked: the first as the body sets off,
            // then one every kStride units, so a slow start (keys ramping up) does
            // not schedule the next step seconds away.
            if (c >= kWalkingSpeed) {
                m_walked += c * dt;
                // m_setOff stays set until a step really plays, so a first step held back by a
                // busy source is still owed.
                const bool due = m_setOff || m_walked >= kStride;
                if (due && myAudioSource && !myAudioSource->isPlaying() && now > nextstep) {
                    nextstep = now;
                    // Carries the surplus over: a step played at 3.1 units leaves 0.1 towards the
                    // next. The cap limits the debt built up while the source was busy: 7.5 units
                    // would leave 4.5, cut to 3, so just one more step is due at once.
                    m_walked = m_setOff ? 0 : std::min(m_walked - kStride, kStride);
                    m_setOff = false;
                    playFootstep();
                }
            } else {
                // Standing still rearms the immediate first step and drops any partial stride.
                m_setOff = true;
                m_walked = 0;
            }
        } else {
            // With the default jump speed of 2 and gravity of 20, the rise ends after about 0.1 s.
            moveDirection.y -= gravity * dt;
            // Pushed forward on every airborne step, so the last one before touchdown sets the
            // final value.
            nextjump = now + jumpinterval;  // the lock-out runs from the landing
        }

        // x and z are replaced each step, in the air too, so steering acts at once and there is no
        // sideways momentum; y is left alone because it carries the jump and fall.
        moveDirection.x = targetDirection.x * speed;
        moveDirection.z = targetDirection.z * speed;
        if (controller->enabled()) controller->move(moveDirection * dt);
    }

    if (!mb_AutoMove) {
        // Between steps the capsule is off: it is in the physics world only while it moves.
        if (controller) controller->setEnabled(false);
        return;
    }
    if (controller) controller->setEnabled(true);
    // From the default 6 this reaches 8 in about 0.44 s. It drives only the animation and step
    // timing, not the body's movement.
    if (_walkspeed < 8) _walkspeed += dt * 4.5f;
    if (animator) animator->setFloat("speed", _walkspeed, dampTime, 0.4f);
    if (_walkspeed >= 0.5f && myAudioSource && !myAudioSource->isPlaying() && now > nextstep) {
        // Here steps are timed, as no distance is covered: at speed 8 one falls due every 0.375 s.
        stepinterval = 3 / _walkspeed;
        nextstep = now + stepinterval;
        playFootstep();
    }
}

// Runs after movement, so the map follows this frame's position. The camera's height is a world
// height: with the player at y = 5 it hangs 65 units above, not 70.
void playercontroller::lateUpdate() {
    const float yaw = mycamera ? mycamera->transform().eulerAngles().y : transform().eulerAngles().y;
    const rl::Vec3 p = transform().position();
    const rl::Quat down = rl::fromEuler(90, yaw, 0);
    if (MapCamera) MapCamera->transform().setPositionAndRotation({p.x, kMapCameraHeight, p.z}, down);
    if (Mapset) Mapset->transform().setPositionAndRotation(p, down);
}

void playercontroller::DamagePlayer(float damage) {
    // Stops further hits on a dead player from registering the same death again.
    if (IsDead || Finalbulletnow) return;
    UIcontrol* u = ui();
    hitpoints -= damage;
    if (hitpoints <= 0) {
        // Set before Registerdeath, so damage arriving during that call is already ignored.
        IsDead = true;
        rl::logInfo("Dead now...");
        // Counts the death: the first two offer the resume page, the third fails the mission.
        if (u) u->Registerdeath();
    }
    if (u) u->Showplayerhealth(hitpoints);
    // A hit that lands while the source is busy stays silent instead of restarting the clip.
    if (Hurtsoundsource && !Hurtsoundsource->isPlaying() && !Hurtsounds.empty()) {
        Hurtsoundsource->setClip(Hurtsounds[std::size_t(rl::random::range(0, int(Hurtsounds.size())))]);
        Hurtsoundsource->play();
    }
}

// Clearing IsDead lets DamagePlayer act again. Position and HUD are untouched; moving the player
// is Placeplayer's job.
void playercontroller::Revivenow(float hp) {
    IsDead = false;
    hitpoints = hp;
}

void playercontroller::Placeplayer(rl::Vec3 position) {
    transform().setPosition(position);
    // Without this, the fall speed from the old spot would carry on at the new one.
    moveDirection.y = 0;
}

rl::Vec3 playercontroller::Playerposition() const { return transform().position(); }

void playercontroller::Enablefinalbulletnow() {
    if (Finalbulletnow) return;
    // The look script is reached by two routes: the shared handle gets its ignore flag, and the
    // component on mycamera, if there is one, is disabled.
    if (CameraControllesAssaults* look = CameraControllesAssaults::myScript.get()) look->Ignorenow = true;
    if (mycamera)
        if (auto* look = mycamera->getComponent<CameraControllesAssaults>()) look->setEnabled(false);
    if (UIcontrol* u = ui()) {
        // Scaling to zero hides the controls while their objects stay active.
        if (u->Allcontrols) u->Allcontrols->transform().setLocalScale(rl::Vec3::zero());
        if (u->Mapset) u->Mapset->setActive(false);
    }
    // Nothing here clears this flag, so later calls return at the top and the player takes no more
    // damage.
    Finalbulletnow = true;
    if (Finalset) Finalset->setActive(true);
}
