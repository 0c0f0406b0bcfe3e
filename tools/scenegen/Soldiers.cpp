// Soldiers: the five soldier prefabs (resources/AIplayer1..5.json) with their
// animator controller (anim/soldier.controller.json), and in every level set the
// spawners by the mission's enemy count and mix, the patrol points, the
// navigation-mesh bake and the enemy group.
//
// A soldier is an articulated humanoid standing on its feet at its origin, +Z
// forward: hips, chest with webbing, neck-and-head with a helmet, two arms, two
// legs, a rifle held across the chest with grip points for the hands. Every body
// part that carries weight is a hit box (tag "HitBox", its own layer) with a
// kinematic rigid body and a joint to its parent, which becomes the ragdoll.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Ids.h"
#include "Sections.h"
#include "enemies/Hitvocabulary.h"
#include "tables/Tables.h"

namespace {

using Kind = tables::SoldierKind;  // a row of content/tables/soldiers.json

/// AIproperties' bullet types: 0 rifle, 1 smg, 2 sniper, 3 shotgun.
int bulletType(const Kind& k) {
    // A type that matches none of the three names, "rifle" included, falls through to 0.
    return k.bullet == "smg" ? 1 : k.bullet == "sniper" ? 2 : k.bullet == "shotgun" ? 3 : 0;
}

/// A drawn part: a child holding the renderer at an offset from its bone.
void part(sg::Node& bone, const std::string& name, const std::string& shape, float x, float y, float z,
          sg::json scale = nullptr) {
    // The offset is in the bone's own space, so the part follows the bone when it is animated or
    // falls as a ragdoll. The part gets no collider; hits land on the bone's box.
    sg::Node& n = bone.child(name).pos(x, y, z);
    // The default nullptr becomes a JSON null, which leaves the node without a scale field. A
    // given scale must have three numbers, as the helmet's (1, 0.72, 1.08) does.
    if (!scale.is_null()) n.scale(scale[0].get<float>(), scale[1].get<float>(), scale[2].get<float>());
    n.add("MeshRenderer").set("mesh", shape);
}

// Shared between bone, which appends, and buildBody, which copies the list into its Rig and clears
// it. Bodies must therefore be built one after another, never interleaved.
std::vector<std::string> s_bodies;  // bones made since the last body was finished

/// A weight-bearing bone: hit box, kinematic body and (below the hips) a joint to its parent.
sg::Node& bone(sg::Node& parent, const std::string& name, float x, float y, float z, float mass, sg::json boxCenter,
               sg::json boxSize, float multiplier, const std::string& healthId, const std::string& parentBody) {
    // The id is left to default to the parent's id plus the name. The names thus form the same
    // chain as the clip paths further down.
    sg::Node& b = parent.child(name).pos(x, y, z);
    s_bodies.push_back(b.id());
    // An empty health id selects the scripted soldier: the bone goes on the enemy layer, and only
    // the head gets a tag, found by comparing the bone's name with the shared vocabulary.
    if (healthId.empty()) {
        b.layer(hitvocab::kEnemyLayer);
        if (name == hitvocab::kNeckHead) b.tag(std::string(hitvocab::kHead));
    } else {
        b.layer(hitvocab::kHitBoxLayer).tag(std::string(hitvocab::kHitBox));
    }
    b.add("BoxCollider").set("center", boxCenter).set("size", boxSize);
    // Kinematic bodies follow the animation and are not pushed by physics; the masses and drags
    // matter once the body is released as a ragdoll.
    b.add("Rigidbody").set("mass", mass).set("isKinematic", true).set("drag", 0.2f).set("angularDrag", 0.8f);
    // The hips pass an empty parent and so get no joint. They are the free root of the ragdoll,
    // and the other bones hang from them directly or through a chain.
    if (!parentBody.empty())
        b.add("CharacterJoint")
            .ref("connectedBody", parentBody, "Rigidbody")
            .set("anchor", sg::vec(0, 0, 0))
            .set("lowTwistLimit", -20)
            .set("highTwistLimit", 20)
            .set("swing1Limit", 40)
            .set("swing2Limit", 30);
    // The multiplier reaches the output only here, so for a scripted soldier the values passed by
    // buildBody have no effect.
    if (!healthId.empty())
        b.add("Brainhitbox").set("damageMultiplier", multiplier).ref("health", healthId, "Brainhealth");
    return b;
}

void writeFile(const std::filesystem::path& p, const sg::json& j) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << j.dump(1) << "\n";
}

// ---- clips ----

using Keys = std::vector<std::array<float, 4>>;  // t, x, y, z degrees
// Each key is written as time, x, y, z. The path is relative to the animated object, so it starts
// at "Hips" and not at the soldier's id.
sg::json curve(const std::string& path, const Keys& euler) {
    sg::json k = sg::json::array();
    for (auto& e : euler) k.push_back(sg::json::array({e[0], e[1], e[2], e[3]}));
    return {{"path", path}, {"euler", k}};
}
sg::json posCurve(const std::string& path, const Keys& pos) {
    sg::json k = sg::json::array();
    for (auto& e : pos) k.push_back(sg::json::array({e[0], e[1], e[2], e[3]}));
    return {{"path", path}, {"position", k}};
}

// These paths must spell the bone names buildBody uses, since the clips and the humanBones tables
// both find the joints through them. The longer ones are built from the shorter ones, so the order
// of definition matters.
const std::string kHips = "Hips", kChest = "Hips/Chest", kHead = "Hips/Chest/NeckHead";
const std::string kLUA = "Hips/Chest/LeftUpperArm", kLLA = kLUA + "/LeftLowerArm";
const std::string kRUA = "Hips/Chest/RightUpperArm", kRLA = kRUA + "/RightLowerArm";
const std::string kLUL = "Hips/LeftUpperLeg", kLLL = kLUL + "/LeftLowerLeg", kLF = kLLL + "/LeftFoot";
const std::string kRUL = "Hips/RightUpperLeg", kRLL = kRUL + "/RightLowerLeg", kRF = kRLL + "/RightFoot";

/// Legs stepping: thigh swing ±`swing` degrees, knee bend up to `knee`, over `len` seconds.
void legs(sg::json& curves, float len, float swing, float knee) {
    // The legs run half a cycle apart. With the walk's values (1 s, 24, 38) the left thigh goes
    // from -24 at 0 to 24 at 0.5 s with its knee bent to 38 at 0.25 s; the right knee reaches 38
    // at 0.75 s. Each last key repeats the first, so the loop closes without a jump.
    const float h = len / 2, q = len / 4;
    curves.push_back(curve(kLUL, {{0, -swing, 0, 0}, {h, swing, 0, 0}, {len, -swing, 0, 0}}));
    curves.push_back(curve(kRUL, {{0, swing, 0, 0}, {h, -swing, 0, 0}, {len, swing, 0, 0}}));
    curves.push_back(curve(kLLL, {{0, 5, 0, 0}, {q, knee, 0, 0}, {h, 5, 0, 0}, {h + q, 12, 0, 0}, {len, 5, 0, 0}}));
    curves.push_back(curve(kRLL, {{0, 5, 0, 0}, {q, 12, 0, 0}, {h, 5, 0, 0}, {h + q, knee, 0, 0}, {len, 5, 0, 0}}));
    // The hips rise 0.04 twice per cycle, as the legs pass each other. The position replaces the
    // bone's own, so the base value 0.95 has to agree with the hips' height in buildBody.
    curves.push_back(posCurve(
        kHips, {{0, 0, 0.95f, 0}, {q, 0, 0.99f, 0}, {h, 0, 0.95f, 0}, {h + q, 0, 0.99f, 0}, {len, 0, 0.95f, 0}}));
}

sg::json clip(const std::string& name, float len, bool loop, sg::json curves) {
    return {{"name", name}, {"length", len}, {"loop", loop}, {"wrapMode", loop ? "loop" : "once"}, {"curves", curves}};
}

// The controller for the prefabs that carry the combat brain. It declares no parameters and no
// transitions, only named states, and scriptedController looks the same states up by name to
// borrow their clips.
sg::json controller() {
    sg::json states = sg::json::array();
    auto state = [&](const std::string& n, sg::json c) {
        // The clip is nested inside its state, so a state taken from this list brings its whole
        // animation with it.
        states.push_back({{"name", n}, {"clip", c}, {"loop", true}});
    };
    {
        sg::json c = sg::json::array();
        c.push_back(curve(kChest, {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 0}}));
        c.push_back(curve(kHead, {{0, 0, -8, 0}, {1, 0, 8, 0}, {2, 0, -8, 0}}));
        state("Idle", clip("idle", 2, true, c));
    }
    {
        sg::json c = sg::json::array();
        c.push_back(curve(kChest, {{0, 0, 0, 0}, {1, 1, 0, 0}}));
        state("Aim", clip("aim", 1, true, c));
    }
    {
        sg::json c = sg::json::array();
        legs(c, 1.0f, 24, 38);
        c.push_back(curve(kChest, {{0, 3, 0, 0}, {1, 3, 0, 0}}));
        state("Walk", clip("walk", 1.0f, true, c));
    }
    {
        sg::json c = sg::json::array();
        legs(c, 1.1f, 18, 30);
        state("Walkaim", clip("walkaim", 1.1f, true, c));
    }
    {
        sg::json c = sg::json::array();
        legs(c, 0.62f, 42, 75);
        c.push_back(curve(kChest, {{0, 14, 0, 0}, {0.62f, 14, 0, 0}}));
        state("Run", clip("run", 0.62f, true, c));
    }
    {
        sg::json c = sg::json::array();
        // The hips drop from 0.95 to 0.56 while the left thigh turns -80 and the knee 105, leaving
        // the shin at 25 degrees. The left ankle then sits at 0.56 - 0.08 - 0.43 cos 80 - 0.42 cos
        // 25, about 0.025, against 0.02 when standing, so the foot stays on the ground. Changing
        // one of these angles or the height alone would sink or lift it.
        c.push_back(posCurve(kHips, {{0, 0, 0.56f, -0.1f}, {1, 0, 0.56f, -0.1f}}));
        c.push_back(curve(kLUL, {{0, -80, 0, 0}, {1, -80, 0, 0}}));
        c.push_back(curve(kRUL, {{0, -30, 0, 0}, {1, -30, 0, 0}}));
        c.push_back(curve(kLLL, {{0, 105, 0, 0}, {1, 105, 0, 0}}));
        c.push_back(curve(kRLL, {{0, 118, 0, 0}, {1, 118, 0, 0}}));
        c.push_back(curve(kRF, {{0, -40, 0, 0}, {1, -40, 0, 0}}));
        c.push_back(curve(kChest, {{0, 18, 0, 0}, {1, 20, 0, 0}}));
        state("Crouch", clip("crouch", 1, true, c));
    }
    {
        sg::json c = sg::json::array();
        // The left arm swings away until 0.5 s, comes back slightly past its hold at 0.9 s and
        // settles by 1.4 s, while the right arm keeps still. First and last keys agree in each
        // curve, so repeats join smoothly.
        c.push_back(curve(kLUA, {{0, -50, 0, 10}, {0.5f, -20, 0, 25}, {0.9f, -55, 0, 10}, {1.4f, -50, 0, 10}}));
        c.push_back(curve(kLLA, {{0, -60, 0, 0}, {0.5f, -20, 0, 0}, {0.9f, -70, 0, 0}, {1.4f, -60, 0, 0}}));
        c.push_back(curve(kRUA, {{0, -40, 0, -10}, {1.4f, -40, 0, -10}}));
        c.push_back(curve(kRLA, {{0, -70, 0, 0}, {1.4f, -70, 0, 0}}));
        c.push_back(curve(kChest, {{0, 8, 0, 0}, {0.7f, 14, 0, 0}, {1.4f, 8, 0, 0}}));
        c.push_back(curve(kHead, {{0, 20, 0, 0}, {1.4f, 20, 0, 0}}));
        state("Reload", clip("reload", 1.4f, true, c));
    }
    {
        sg::json c = sg::json::array();
        // The jolt is at full strength in the first key and fades to the neutral pose within 0.35
        // s, so the flinch shows at once.
        c.push_back(curve(kChest, {{0, -18, 0, 6}, {0.35f, 0, 0, 0}}));
        c.push_back(curve(kHead, {{0, -15, 0, 0}, {0.35f, 0, 0, 0}}));
        state("Hit", clip("hit", 0.35f, false, c));
    }
    sg::json layer = {{"name", "Base"},         {"weight", 1},      {"ikPass", true},
                      {"defaultState", "Idle"}, {"states", states}, {"transitions", sg::json::array()}};
    return {{"parameters", sg::json::array()}, {"layers", sg::json::array({layer})}};
}

/// The scripted soldier's controller: one state per trigger its state machine
/// sets, reached from any state; the crouch tells the soldier when it is down.
sg::json scriptedController() {
    // Taken as a copy, so the states can be changed here without touching what controller returns.
    const sg::json base = controller()["layers"][0]["states"];
    auto clipOf = [&](const std::string& n) {
        for (const auto& st : base)
            if (st["name"] == n) return st["clip"];
        // An unknown name gives a null clip and no message; the right-hand names in the table
        // below must match state names in controller.
        return sg::json();
    };
    // Trigger and state name on the left, the state whose clip it borrows on the right. Several
    // share one clip: Shoot2, Standtosit, Sit and Sithit all show the crouch.
    const std::pair<const char*, const char*> map[] = {
        {"Idle1", "Idle"}, {"Idle2", "Aim"},     {"Walk", "Walk"},         {"Run", "Run"},
        {"Shoot1", "Aim"}, {"Shoot2", "Crouch"}, {"ShootingIdle1", "Aim"}, {"Standtosit", "Crouch"},
        {"Sit", "Crouch"}, {"Sithit", "Crouch"}, {"Standhit", "Hit"},
    };
    sg::json params = sg::json::array(), states = sg::json::array(), transitions = sg::json::array();
    for (auto [trigger, clipName] : map) {
        params.push_back({{"name", trigger}, {"type", "trigger"}});
        sg::json c = clipOf(clipName);
        // The event is added to this state's own copy of the crouch clip, at 0.3 s of its 1 s. Sit
        // and the other states that borrow the same clip do not call the function.
        if (std::string(trigger) == "Standtosit")
            c["events"] = sg::json::array({{{"time", 0.3}, {"function", "Enablesitnow"}}});
        states.push_back({{"name", trigger}, {"clip", c}, {"loop", true}});
        // Since the source is any state, the target itself would count as a source too;
        // canTransitionToSelf is off so that a repeated trigger does not restart the state it is
        // already in.
        transitions.push_back({{"from", "Any"},
                               {"to", trigger},
                               {"duration", 0.2},
                               {"hasExitTime", false},
                               {"canTransitionToSelf", false},
                               {"conditions", sg::json::array({{{"mode", "trigger"}, {"parameter", trigger}}})}});
    }
    sg::json layer = {{"name", "Base"},          {"weight", 1},      {"ikPass", true},
                      {"defaultState", "Idle1"}, {"states", states}, {"transitions", transitions}};
    return {{"parameters", params}, {"layers", sg::json::array({layer})}};
}

// ---- the prefab ----

struct Rig {
    // These are ids and not node pointers, because the callers write them into reference fields.
    std::string eye, grip, guard, muzzle, effects, throwHand, icon, chest, rifle;
    std::vector<std::string> bodies;  ///< objects carrying the ragdoll's rigid bodies
};

/// The humanoid under `root`. With a health part's id its bones are hit boxes of
/// the combat brain (tag "HitBox", their own layer); with none they are a
/// scripted soldier's hit colliders (the enemy layer, the head tagged "Head").
Rig buildBody(sg::Node& root, const Kind& k, const std::string& healthId) {
    const std::string uni = k.uniform, tro = k.trousers, hel = k.helmet, web = k.webbing, skin = k.skin;

    // The height comes from the leg below: 0.08 to the hip joint, 0.43 of thigh and 0.42 of shin
    // leave the ankle 0.02 above the origin. Changing a leg length means changing this height and
    // the hip curves as well.
    sg::Node& hips =
        bone(root, "Hips", 0, 0.95f, 0, 12, sg::vec(0, 0.02f, 0), sg::vec(0.36f, 0.24f, 0.22f), 0.9f, healthId, "");
    part(hips, "Pelvis", sg::boxShape(0.34f, 0.2f, 0.2f, tro), 0, 0, 0);
    part(hips, "Belt", sg::boxShape(0.36f, 0.06f, 0.22f, web), 0, 0.1f, 0);
    sg::Node& chest = bone(hips, "Chest", 0, 0.12f, 0, 14, sg::vec(0, 0.24f, 0), sg::vec(0.44f, 0.52f, 0.26f), 1,
                           healthId, hips.id());
    part(chest, "Torso", sg::boxShape(0.42f, 0.5f, 0.24f, uni), 0, 0.24f, 0);
    part(chest, "Webbing", sg::boxShape(0.44f, 0.26f, 0.27f, web), 0, 0.2f, 0.005f);
    part(chest, "Pouch", sg::boxShape(0.3f, 0.1f, 0.06f, web), 0, 0.1f, 0.15f);
    // The head takes the largest multiplier, 3, against 1 for the chest and 0.5 to 0.9 elsewhere.
    // Its name must equal hitvocab::kNeckHead, or a scripted soldier's head goes untagged.
    sg::Node& head = bone(chest, "NeckHead", 0, 0.5f, 0, 5, sg::vec(0, 0.14f, 0), sg::vec(0.24f, 0.34f, 0.26f), 3,
                          healthId, chest.id());
    part(head, "Neck", "shape:cylinder/0.06,0.1/" + skin, 0, 0.04f, 0);
    part(head, "Face", "shape:sphere/0.115/" + skin, 0, 0.17f, 0.01f);
    part(head, "Helmet", "shape:sphere/0.15/" + hel, 0, 0.23f, -0.005f, sg::vec(1, 0.72f, 1.08f));
    part(head, "Brim", sg::boxShape(0.3f, 0.02f, 0.32f, hel), 0, 0.19f, 0);
    // An empty marker at the front of the face; its id goes to the sight component of one kind of
    // soldier and to the status check of the other.
    sg::Node& eye = head.child("Eye").pos(0, 0.18f, 0.12f);

    // Runs twice, with side -1 for the left at negative x and +1 for the right. Each pass makes
    // four weight-bearing bones, so with hips, chest and head a body has eleven.
    for (int side = -1; side <= 1; side += 2) {
        const std::string L = side < 0 ? "Left" : "Right";
        sg::Node& ua = bone(chest, L + "UpperArm", 0.27f * float(side), 0.44f, 0, 2.5f, sg::vec(0, -0.15f, 0),
                            sg::vec(0.12f, 0.3f, 0.12f), 0.6f, healthId, chest.id());
        part(ua, "Sleeve", sg::boxShape(0.11f, 0.3f, 0.11f, uni), 0, -0.15f, 0);
        sg::Node& la = bone(ua, L + "LowerArm", 0, -0.3f, 0, 1.5f, sg::vec(0, -0.13f, 0), sg::vec(0.1f, 0.26f, 0.1f),
                            0.5f, healthId, ua.id());
        part(la, "Forearm", sg::boxShape(0.1f, 0.26f, 0.1f, uni), 0, -0.13f, 0);
        // Hands and feet are plain children without collider or rigid body. They move with the
        // lower limb and are no part of the ragdoll list.
        sg::Node& hand = la.child(L + "Hand").pos(0, -0.27f, 0);
        part(hand, "Glove", sg::boxShape(0.08f, 0.1f, 0.06f, "#2a2620"), 0, -0.04f, 0);

        sg::Node& ul = bone(hips, L + "UpperLeg", 0.1f * float(side), -0.08f, 0, 7, sg::vec(0, -0.21f, 0),
                            sg::vec(0.16f, 0.42f, 0.16f), 0.6f, healthId, hips.id());
        part(ul, "Thigh", sg::boxShape(0.15f, 0.42f, 0.15f, tro), 0, -0.21f, 0);
        sg::Node& ll = bone(ul, L + "LowerLeg", 0, -0.43f, 0, 4, sg::vec(0, -0.2f, 0), sg::vec(0.14f, 0.4f, 0.14f),
                            0.5f, healthId, ul.id());
        part(ll, "Shin", sg::boxShape(0.13f, 0.4f, 0.13f, tro), 0, -0.2f, 0);
        sg::Node& foot = ll.child(L + "Foot").pos(0, -0.42f, 0);
        part(foot, "Boot", sg::boxShape(0.12f, 0.09f, 0.26f, "#1e1a16"), 0, -0.01f, 0.05f);
    }

    // The rifle across the chest, pointing forward; the hands hold its grips by IK.
    sg::Node& rifle = chest.child("Rifle").pos(0.1f, 0.24f, 0.3f);
    // The barrel tip follows the body's length: the box is centred at 0.05, so the long one ends
    // at 0.05 + 0.475 = 0.525 with the muzzle at 0.53, and the short one at 0.40 with the muzzle
    // at 0.41.
    const bool longGun = k.bullet == "sniper";
    part(rifle, "Body", sg::boxShape(0.06f, 0.09f, longGun ? 0.95f : 0.7f, "#1f2020"), 0, 0, 0.05f);
    part(rifle, "Magazine", sg::boxShape(0.04f, 0.16f, 0.07f, "#2b2a26"), 0, -0.1f, 0.1f);
    part(rifle, "Stock", sg::boxShape(0.05f, 0.1f, 0.2f, "#3b2e22"), 0, -0.02f, -0.34f);
    sg::Node& grip = rifle.child("Grip").pos(0, -0.05f, -0.12f);
    // The left hand holds at the magazine well, where the arm reaches with the elbow
    // still bent (0.55 units from the shoulder; the arm is 0.57 long).
    sg::Node& guard = rifle.child("Handguard").pos(0, -0.03f, 0.03f);
    sg::Node& muzzle = rifle.child("Muzzle").pos(0, 0.01f, longGun ? 0.53f : 0.41f);
    // Same spot as the muzzle but a separate object, so that the effects can be addressed without
    // affecting the bullet's spawn point.
    sg::Node& effects = rifle.child("Guneffects").pos(0, 0.01f, longGun ? 0.53f : 0.41f);
    sg::Node& throwHand = chest.child("Grenadespawn").pos(-0.3f, 0.55f, 0.1f);

    // The map icon: a red disc over the soldier, seen by the map camera only.
    sg::Node& icon = root.child("Mapicon").layer(hitvocab::kMinimapLayer).pos(0, 30, 0);
    icon.add("MeshRenderer").set("mesh", "shape:cylinder/1.6,0.2/#e03a2a").set("castShadows", false);
    Rig rig;
    rig.eye = eye.id();
    rig.grip = grip.id();
    rig.guard = guard.id();
    rig.muzzle = muzzle.id();
    rig.effects = effects.id();
    rig.throwHand = throwHand.id();
    rig.icon = icon.id();
    rig.chest = chest.id();
    rig.rifle = rifle.id();
    // Copied before the clear. Without the clear the next body's list would also name this one's
    // bones.
    rig.bodies = s_bodies;
    s_bodies.clear();
    return rig;
}

// Each kind gets a scene of its own, so the same root id can serve all the prefabs. The kind's
// number forms the file name and must differ from row to row, or a later prefab overwrites an
// earlier one.
void soldierPrefab(const std::filesystem::path& out, const Kind& k) {
    const int kindNumber = k.kind;
    sg::Scene s;
    const std::string rootId = "soldier";
    sg::Node& root = s.root("AIplayer" + std::to_string(kindNumber), rootId);
    // The root's id doubles as the health id, because Brainhealth is added to the root below and
    // the hit boxes refer to it there.
    const Rig rig = buildBody(root, k, rootId);
    const std::string eyeId = rig.eye, gripId = rig.grip, guardId = rig.guard, muzzleId = rig.muzzle,
                      effectsId = rig.effects, throwId = rig.throwHand, iconId = rig.icon;
    root.add("NavMeshAgent")
        .set("speed", 1.6f)
        .set("angularSpeed", 300)
        .set("acceleration", 10)
        .set("radius", 0.4f)
        .set("height", 1.8f)
        .set("stoppingDistance", 0.3f);
    // Maps the rig's standard joint names to bone paths. Hands and feet are listed although they
    // have no rigid body, since arms and legs need an end point for the hand and foot targets.
    sg::json human = {{"Hips", "Hips"},        {"Chest", "Hips/Chest"}, {"Head", "Hips/Chest/NeckHead"},
                      {"LeftUpperArm", kLUA},  {"LeftLowerArm", kLLA},  {"LeftHand", kLLA + "/LeftHand"},
                      {"RightUpperArm", kRUA}, {"RightLowerArm", kRLA}, {"RightHand", kRLA + "/RightHand"},
                      {"LeftUpperLeg", kLUL},  {"LeftLowerLeg", kLLL},  {"LeftFoot", kLF},
                      {"RightUpperLeg", kRUL}, {"RightLowerLeg", kRLL}, {"RightFoot", kRF}};
    root.add("Animator").set("controller", "anim/soldier.controller.json").set("humanBones", human);
    root.add("Braincore")
        .set("Walkspeed", k.walkSpeed)
        .set("Runspeed", k.runSpeed)
        .set("Grenaderange", k.grenadeRange)
        .set("Grenadeinterval", k.grenadeInterval);
    root.add("Brainhealth").set("health", 100).set("Bodyremovaldelay", 12);
    root.add("Brainsight").ref("Eye", eyeId).set("Noticetime", k.noticeTime).set("Noticerate", k.noticeRate);
    root.add("Braincover");
    root.add("Brainaim").set("Accuracy", k.accuracy).set("Falloffdistance", k.falloffDistance);
    // Bullet and flash both start at the muzzle. Source names the AudioSource that is added to the
    // root further down; references are stored as id and class, so the order of adding does not
    // matter.
    root.add("Braingun")
        .ref("Bulletspawn", muzzleId)
        .ref("Flashspawn", muzzleId)
        .ref("Grenadespawn", throwId)
        .set("Firerate", k.fireRate)
        .set("Volley", k.volley)
        .set("Volleypause", k.volleyPause)
        .set("Magazine", k.magazine)
        .set("Reloadtime", k.reloadTime)
        .set("Pellets", k.pellets)
        .set("Inaccuracy", k.inaccuracy)
        .set("Firesound", "sounds/enemy_shot.wav")
        .set("Reloadsound", "sounds/clip_out.wav")
        .set("Firevolume", 0.8f)
        .ref("Source", rootId, "AudioSource");
    root.add("Brainanimdriver").ref("Righthandtarget", gripId).ref("Lefthandtarget", guardId);
    root.add("Brainsound")
        .ref("Source", rootId, "AudioSource")
        .set("Hitsound", "sounds/player_hurt_2.wav")
        .set("Footsteps", sg::json::array({"sounds/footstep_1.wav", "sounds/footstep_3.wav"}));
    // The table counts grenades from 1 and this field from 0, so a table value of 1 is written as
    // 0 and a value of 0 as -1.
    root.add("AIproperties")
        .set("_Currentbullettype", bulletType(k))
        .set("_currentgranade", k.grenade - 1)
        .ref("AIanim", rootId, "Animator")
        .ref("Guneffects", effectsId);
    root.add("CheckMapobject").ref("Iconobj", iconId);
    root.add("Brainbody");
    root.add("AudioSource")
        .set("playOnAwake", false)
        .set("spatialBlend", 1.0f)
        .set("minDistance", 6)
        .set("maxDistance", 260)
        .set("volume", 1.0f);
    writeFile(out / "resources" / ("AIplayer" + std::to_string(kindNumber) + ".json"), s.toJson());
}

// ---- level sets ----

struct Rng {
    // A small xorshift generator: the same seed gives the same sequence, so the generated scene is
    // repeatable. A state of zero would yield zeros forever, and the added 97 keeps seed 0 from
    // starting there.
    std::uint32_t s;
    explicit Rng(std::uint32_t seed) : s(seed * 2654435761u + 97u) {}
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Uses the low 24 bits, which a float holds exactly. Both ends, 0 and 1, can occur, so range
    // can return its upper bound too.
    float unit() { return float(next() & 0xFFFFFF) / float(0xFFFFFF); }
    float range(float a, float b) { return a + (b - a) * unit(); }
};

/// The model of each spawner of a mission, in spawner order, from its soldier mix:
/// the charging soldiers (the first spawners) are the close-range kinds first —
/// shotgunners, smg troopers, riflemen, machine gunners, marksmen — and the
/// cover-seekers after them take the kinds in turn, so squads mix them.
std::vector<int> spawnerModels(const tables::Mission& row) {
    // Soldiers still to be placed per model, model 1 at index 0. A mix with fewer than five
    // entries leaves the rest at zero, and further entries are ignored.
    std::array<int, 5> left{};
    for (std::size_t k = 0; k < left.size() && k < row.soldierMix.size(); ++k) left[k] = row.soldierMix[k];
    std::vector<int> out;
    // Takes all of one model before the next, until the chargers are filled. With the mix 2, 0, 1,
    // 1, 1, two chargers and five soldiers this gives 4, 3; the rounds below add 1, 5 and then 1,
    // for 4, 3, 1, 5, 1.
    for (int model : {4, 3, 1, 2, 5})
        while (int(out.size()) < row.chargers && left[std::size_t(model - 1)] > 0) {
            out.push_back(model);
            --left[std::size_t(model - 1)];
        }
    // Each round takes at most one of every model that is left, and the first round that takes
    // none ends the loop.
    for (bool any = true; any;) {
        any = false;
        for (int model : {1, 3, 2, 4, 5})
            if (left[std::size_t(model - 1)] > 0) {
                out.push_back(model);
                --left[std::size_t(model - 1)];
                any = true;
            }
    }
    // A mix that falls short (the table reader refuses one) leaves the rest to chance.
    out.resize(std::size_t(std::max(row.soldiers, 0)), 0);
    // The list now has exactly one entry per soldier, cut or padded with 0, which buildSoldiers
    // relies on when it indexes it by spawner.
    return out;
}

// The position is relative to the node's parent; a node that was never given one counts as
// standing at the origin.
sg::json posOf(sg::Node& n) { return n.toJson().value("position", sg::json::array({0, 0, 0})); }

}  // namespace

// The prefabs use the first controller by its path, and the scripted soldiers placed in the level
// sets use the second, so both files have to keep these names.
void writeSoldierContent(const std::string& outDir, const tables::Tables& t) {
    const std::filesystem::path out(outDir);
    for (const Kind& k : t.soldierKinds) soldierPrefab(out, k);
    writeFile(out / "anim" / "soldier.controller.json", controller());
    writeFile(out / "anim" / "scripted.controller.json", scriptedController());
}

/// A scripted soldier at a spot: its body (enemy-layer colliders, a "Head"),
/// the look-out eye, the muzzle flash, hide points toward the nearest cover
/// and an alert trigger around it.
void scriptedSoldier(sg::Scene& s, sg::Node& group, int index, float x, float y, float z, float yaw, const Kind& kind,
                     bool walkable, const std::vector<std::array<float, 3>>& hides) {
    const std::string n = std::to_string(index);
    sg::Node& root = group.child("Scriptedsoldier" + n).pos(x, y, z).rot(0, yaw, 0);
    // The empty health id gives colliders on the enemy layer without Brainhitbox. The returned ids
    // feed the references below.
    const Rig rig = buildBody(root, kind, "");
    sg::Node* rifle = s.find(rig.rifle);
    sg::Node& flash = rifle ? rifle->child("Flash").pos(0, 0.01f, 0.45f).active(false) : root.child("Flash");
    flash.add("ParticleEffect").set("preset", "MuzzleFlash").set("loop", true).set("scale", 0.6f);
    // Hide points belong to the group and not to the soldier, so they stay where they are when he
    // moves. Their coordinates are in the group's space, like his own position.
    sg::Node& hp = group.child("Hidepoints" + n);
    for (const auto& h : hides) hp.child("Hidepoint").pos(h[0], h[1], h[2]);
    // The two rifle poses are children of the root, so they turn and travel with the soldier.
    sg::Node& normal = root.child("Normalpose").pos(0.1f, 1.3f, 0.3f);
    sg::Node& aimPose = root.child("Aimpose").pos(0.12f, 1.45f, 0.35f);
    root.add("NavMeshAgent").set("speed", 0).set("radius", 0.4f).set("height", 1.8f).set("angularSpeed", 200);
    sg::json human = {{"Hips", "Hips"},        {"Chest", "Hips/Chest"}, {"Head", "Hips/Chest/NeckHead"},
                      {"LeftUpperArm", kLUA},  {"LeftLowerArm", kLLA},  {"LeftHand", kLLA + "/LeftHand"},
                      {"RightUpperArm", kRUA}, {"RightLowerArm", kRLA}, {"RightHand", kRLA + "/RightHand"},
                      {"LeftUpperLeg", kLUL},  {"LeftLowerLeg", kLLL},  {"LeftFoot", kLF},
                      {"RightUpperLeg", kRUL}, {"RightLowerLeg", kRLL}, {"RightFoot", kRF}};
    root.add("Animator").set("controller", "anim/scripted.controller.json").set("humanBones", human);
    // Built by hand because Comp::refs writes plain object references, while this list has to name
    // the Rigidbody on each bone.
    sg::json rag = sg::json::array();
    for (const std::string& b : rig.bodies) rag.push_back(sg::ref(b, "Rigidbody"));
    root.add("AIplayercontrol")
        .ref("Currentagent", root.id(), "NavMeshAgent")
        .ref("Currentanim", root.id(), "Animator")
        .set("Iswalkable", walkable)
        .set("Allragdollobjects", rag)
        .ref("Hidepointcontainer", hp.id())
        .ref("Shootparticles", flash.id())
        .ref("CheckAIplayerstatus", rig.eye)
        .ref("righhandpos", rig.grip)
        .ref("Lefthandpos", rig.guard)
        .ref("Gunobj", rig.rifle)
        .ref("Normalpositionobj", normal.id())
        .ref("Aimpositionobj", aimPose.id());
    root.add("Brainbody");
    root.add("CheckMapobject").ref("Iconobj", rig.icon);
    // Soldiers walking into the ground around it alert it.
    sg::Node& alert = group.child("Alerttrigger" + n).pos(x, y + 1, z);
    alert.add("BoxCollider").set("size", sg::vec(8, 2, 8)).set("isTrigger", true);
    alert.add("CheckAIplayeralert");
}

// Needs the level sets with their spawn and patrol points to exist already. For each mission it
// collects the points, then places the spawners, links squads and patrols, and adds the scripted
// guards.
void buildSoldiers(sg::Scene& s, const tables::Tables& t) {
    for (const tables::Mission& row : t.missions) {
        const int m = row.mission;
        sg::Node* set = s.find(ids::levelSet(m));
        if (!set) continue;
        // Added before the spawn points are checked, so a set without soldiers still gets its
        // bake.
        set->add("Brainnavbake");
        sg::Node* points = set->findChild("Spawnpoints");
        std::vector<std::array<float, 3>> spots;
        if (points)
            for (int i = 1;; ++i) {
                // Names count from 1 and the first gap ends the search: with Spawnpoint1, 2 and 4
                // only two are used.
                sg::Node* p = points->findChild("Spawnpoint" + std::to_string(i));
                if (!p) break;
                const sg::json j = posOf(*p);
                // Read relative to "Spawnpoints" and later written relative to the enemy group, so
                // the two parents must share the same origin and rotation.
                spots.push_back({j[0].get<float>(), j[1].get<float>(), j[2].get<float>()});
            }
        if (spots.empty()) {
            std::fprintf(stderr, "scenegen: level set %d has no spawn points; no soldiers there\n", m);
            continue;
        }
        struct Route {
            std::string id;
            float x, z;
        };
        // Only x and z are kept, because the choice of a route compares distances on the ground
        // plan.
        std::vector<Route> routes;
        if (sg::Node* pp = set->findChild("Patrolpoints"))
            for (int i = 1;; ++i) {
                sg::Node* p = pp->findChild("Patrolpoint" + std::to_string(i));
                if (!p) break;
                const sg::json j = posOf(*p);
                routes.push_back({p->id(), j[0].get<float>(), j[2].get<float>()});
            }
        const std::string groupId = ids::levelSet(m) + "/enemies";
        // An enemy group made earlier is reused; claiming its id a second time would stop the
        // generator.
        sg::Node* group = s.find(groupId);
        if (!group) group = &set->child("Enemies", groupId);
        // Seeded by the mission number alone, so a mission's layout comes out the same on each run
        // and does not depend on the other missions.
        Rng rng(std::uint32_t(m) * 31u + 5u);
        const int count = row.soldiers, chargers = row.chargers;
        const std::vector<int> models = spawnerModels(row);
        for (int i = 0; i < count; ++i) {
            // Soldiers are dealt over the spots in turn. With six spots, i = 13 lands on index 1
            // in ring 2, 5 units from the centre; ring 0 stands on the spot itself.
            const auto& spot = spots[std::size_t(i) % spots.size()];
            // Later soldiers at a spot stand a little around it.
            const int ring = int(i / int(spots.size()));
            // The angle is drawn even when the radius is 0, so each spawner uses exactly one
            // random number.
            const float a = rng.range(0, 6.2832f), r = ring == 0 ? 0.0f : 2.5f * float(ring);
            const float x = spot[0] + std::cos(a) * r, z = spot[2] + std::sin(a) * r;
            // The number in the name is i + 1, and the squad reference below rebuilds the leader's
            // id from it, so both must change together.
            sg::Node& sp = group->child("Spawner" + std::to_string(i + 1)).pos(x, spot[1] + 0.3f, z).rot(0, 180, 0);
            sg::Comp& c = sp.add("CreateAIplayer")
                              .set("Currentplayertype", i < chargers ? 0 : 1)
                              .set("Chosenmodel", models[std::size_t(i)]);
            // Squads of cover-seeking soldiers: the first of each leads.
            const int squad = row.squadSize;
            // With two chargers and squads of three, i = 2 leads and i = 3 and 4 both point to
            // Spawner3; i = 5 leads the next squad. The first test also keeps a squad size of 0
            // away from the modulo.
            if (squad > 1 && i >= chargers && (i - chargers) % squad != 0)
                c.ref("Squadleader", group->id() + "/Spawner" + std::to_string(i + 1 - (i - chargers) % squad),
                      "CreateAIplayer");
            // Every third spawner patrols, starting with the second: i = 1, 4, 7 and so on.
            if (i % 3 == 1 && !routes.empty()) {
                // The level's own patrol point nearest to the spot (a road, a wall, a
                // clearing's edge) that is at least a walk away.
                std::size_t best = 0;
                // If no route is 12 or more away, best stays 0 and the first patrol point is used.
                float bestD = 1e9f;
                for (std::size_t k = 0; k < routes.size(); ++k) {
                    const float d = std::hypot(routes[k].x - x, routes[k].z - z);
                    if (d >= 12 && d < bestD) bestD = d, best = k;
                }
                c.ref("Patrolingnode", routes[best].id);
            } else if (i % 3 == 1) {
                // A patrol point toward the next spot.
                const auto& next = spots[std::size_t(i + 1) % spots.size()];
                // Placed halfway between the spawner and the next spot, the last spot being
                // followed by the first. The number is the spawner's own, which keeps the ids in
                // the group distinct.
                sg::Node& pn = group->child("Patrolpoint" + std::to_string(i + 1))
                                   .pos((x + next[0]) * 0.5f, (spot[1] + next[1]) * 0.5f, (z + next[2]) * 0.5f);
                c.ref("Patrolingnode", pn.id());
            }
        }
        // Scripted soldiers stand guard at the spots, facing the ridge, hiding behind the spot's side.
        for (int i = 0; i < row.scriptedSoldiers; ++i) {
            // Guards begin at the second spot and wrap around. The shift of 3.5 and -2 keeps them
            // off the spawner in the middle, and the hide point ends up 6 and +2 from the spot.
            const auto& spot = spots[std::size_t(i + 1) % spots.size()];
            const float x = spot[0] + 3.5f, z = spot[2] - 2.0f;
            const std::vector<std::array<float, 3>> hides = {{x + 2.5f, spot[1], z + 4.0f}};
            // The kind rotates with guard and mission: in mission 1 the first guard takes row
            // index 1, the second row 2. The table needs at least five rows for this. Every second
            // guard is walkable.
            scriptedSoldier(s, *group, i + 1, x, spot[1] + 0.1f, z, 180, t.soldierKinds[std::size_t((i + m) % 5)],
                            i % 2 == 1, hides);
        }
    }
}
