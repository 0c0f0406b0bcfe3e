// The body's two animators, built in code: the weapon root's walk bob (read by
// "grounded", "speed" and "jump") and the camera rig's crouch and shake.
// A scene may give either animator a controller of its own; the body fills in
// these only where none is set.
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "player/playercontroller.h"

namespace {

std::shared_ptr<rl::AnimationClip> clip(const char* name, bool loop) {
    auto c = std::make_shared<rl::AnimationClip>(name);
    c->setLoop(loop);
    return c;
}

std::shared_ptr<rl::AnimatorController> buildWeaponRoot() {
    const std::string bob = playercontroller::kBobPath;
    // Breathing: a slow sink and tilt, 3 s a cycle.
    auto idle = clip("weapon_idle", true);
    idle->addPositionKey(bob, 0, {0, 0, 0});
    idle->addPositionKey(bob, 1.5f, {0, -0.004f, 0});
    idle->addPositionKey(bob, 3, {0, 0, 0});
    idle->addEulerKey(bob, 0, {0, 0, 0});
    idle->addEulerKey(bob, 1.5f, {0.3f, 0, 0});
    idle->addEulerKey(bob, 3, {0, 0, 0});
    // Walking: a figure-of-eight sway, one step each half of a 0.7 s cycle.
    auto walk = clip("weapon_walk", true);
    const float t[] = {0, 0.175f, 0.35f, 0.525f, 0.7f};
    const rl::Vec3 p[] = {{0, 0, 0}, {0.012f, -0.01f, 0}, {0, 0, 0}, {-0.012f, -0.01f, 0}, {0, 0, 0}};
    const float roll[] = {0, 1, 0, -1, 0};
    for (int i = 0; i < 5; ++i) {
        walk->addPositionKey(bob, t[i], p[i]);
        walk->addEulerKey(bob, t[i], {0, 0, roll[i]});
    }
    // In the air the gun dips and tips up a little.
    auto air = clip("weapon_air", false);
    air->addPositionKey(bob, 0, {0, 0, 0});
    air->addPositionKey(bob, 0.2f, {0, -0.03f, 0});
    air->addEulerKey(bob, 0, {0, 0, 0});
    air->addEulerKey(bob, 0.2f, {-3, 0, 0});

    auto c = std::make_shared<rl::AnimatorController>();
    c->addBool("grounded", true);
    c->addFloat("speed", 0);
    c->addBool("jump", false);
    c->addBool("twohanded", true);  // set by the gun; the bob looks the same either way
    rl::AnimatorLayer& base = c->addLayer("Base");
    base.addState("Idle", idle);
    base.addState("Walk", walk);
    base.addState("Air", air);
    base.addTransition("Idle", "Walk").when(rl::ConditionMode::Greater, "speed", 1).fade(0.25f);
    base.addTransition("Walk", "Idle").when(rl::ConditionMode::Less, "speed", 1).fade(0.25f);
    base.addTransition("Any", "Air").when(rl::ConditionMode::If, "jump").fade(0.1f);
    base.addTransition("Air", "Idle")
        .when(rl::ConditionMode::IfNot, "jump")
        .when(rl::ConditionMode::If, "grounded")
        .fade(0.15f);
    return c;
}

std::shared_ptr<rl::AnimatorController> buildCameraRig() {
    const std::string crouch = playercontroller::kCrouchPath;
    const std::string shake = playercontroller::kCrouchPath + std::string("/") + playercontroller::kShakePath;
    auto standing = clip("camera_stand", true);
    standing->addPositionKey(crouch, 0, {0, playercontroller::kEyeHeight, 0});
    standing->setLength(1);
    auto crouched = clip("camera_crouch", true);
    crouched->addPositionKey(crouch, 0, {0, playercontroller::kCrouchEyeHeight, 0});
    crouched->setLength(1);
    auto still = clip("camera_still", true);
    still->addPositionKey(shake, 0, {0, 0, 0});
    still->setLength(1);
    // A blast nearby: a quick, dying jolt.
    auto jolt = clip("camera_shake", false);
    const float amp[] = {0, 0.06f, -0.05f, 0.035f, -0.02f, 0.01f, 0};
    for (int i = 0; i < 7; ++i) jolt->addPositionKey(shake, 0.06f * float(i), {amp[i], -amp[i] * 0.7f, 0});

    auto c = std::make_shared<rl::AnimatorController>();
    c->addTrigger("Crouchmode");
    c->addTrigger("Normalmode");
    c->addTrigger("Shake");
    rl::AnimatorLayer& pose = c->addLayer("Pose");
    pose.addState("Standing", standing);
    pose.addState("Crouched", crouched);
    pose.addTransition("Any", "Crouched").when(rl::ConditionMode::Trigger, "Crouchmode").fade(0.25f);
    pose.addTransition("Any", "Standing").when(rl::ConditionMode::Trigger, "Normalmode").fade(0.25f);
    rl::AnimatorLayer& fx = c->addLayer("Shake");
    fx.addState("Still", still);
    fx.addState("Shake", jolt);
    auto& again = fx.addTransition("Any", "Shake").when(rl::ConditionMode::Trigger, "Shake").fade(0.02f);
    again.canTransitionToSelf = true;
    fx.addTransition("Shake", "Still").withExitTime(1).fade(0.05f);
    return c;
}

}  // namespace

std::shared_ptr<rl::AnimatorController> playercontroller::weaponRootController() {
    static const std::shared_ptr<rl::AnimatorController> c = buildWeaponRoot();
    return c;
}

std::shared_ptr<rl::AnimatorController> playercontroller::cameraRigController() {
    static const std::shared_ptr<rl::AnimatorController> c = buildCameraRig();
    return c;
}

void playercontroller::fillInAnimators() {
    if (weaponRoot)
        if (auto* a = weaponRoot->getComponent<rl::Animator>(); a && !a->controller())
            a->setController(weaponRootController());
    if (Playercamanim && !Playercamanim->controller()) Playercamanim->setController(cameraRigController());
}
