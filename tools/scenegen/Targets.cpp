// A practice range in every level set, just ahead of the player's start: one
// target for every kind of collider the bullet ray tells apart, each reacting
// the way the real receiver would, so every path shows in play.
//   - a mannequin on the enemy layer with a "Head" collider: head shots and body hits
//   - a "Helicopter"-tagged drone body on the enemy layer: sparks, then a hit
//   - a combat-brain dummy whose hit boxes (tag "HitBox", their own layer) include
//     a "NeckHead" box: damage, blood, a head shot counted once, a fall at 0 health
//   - a plain, untagged backboard: bullet holes and dust
// Each piece stands on the ground where it is: the stands on solid foot plates,
// the backboard on two solid posts. On the ground below the ridge's brow, under
// the eye, the range hides nothing of the valley beyond (mission 1's guard is
// shot from the start).
#include <cmath>
#include <cstdio>
#include <string>

#include "Ids.h"
#include "Sections.h"
#include "enemies/Hitvocabulary.h"

namespace {

/// Degrees right of north the player's view starts at (the look controller's first yaw).
constexpr float kViewYaw = 15;

/// Thickness of a stand's foot plate: the targets stand on it, 0.1 m above the ground.
constexpr float kFoot = 0.1f;

sg::Node& mesh(sg::Node& parent, const std::string& name, const std::string& shape) {
    sg::Node& n = parent.child(name);
    n.add("MeshRenderer").set("mesh", shape);
    return n;
}

/// A solid wooden post standing on the ground, `height` tall.
sg::Node& post(sg::Node& parent, float x, float height) {
    sg::Node& p = mesh(parent, "Post", "shape:cylinder/0.06," + std::to_string(height) + "/#6b5236");
    p.pos(x, height * 0.5f, 0);
    p.add("CapsuleCollider").set("radius", 0.06f).set("height", height);
    return p;
}

/// A stand on its foot plate carrying the part that falls when hit.
sg::Node& stand(sg::Node& range, const std::string& name, float x, float y, float z, const std::string& label) {
    sg::Node& st = range.child(name).pos(x, y, z);
    sg::Node& foot = mesh(st, "Foot", "shape:box/0.7," + std::to_string(kFoot) + ",0.5/#5a4630").pos(0, kFoot / 2, 0);
    foot.add("BoxCollider").set("size", sg::vec(0.7f, kFoot, 0.5f));
    sg::Node& t = st.child("Target").pos(0, kFoot, 0);
    t.add("Practicetarget").set("Label", label);
    return t;
}

void mannequin(sg::Node& range, float x, float y, float z) {
    sg::Node& t = stand(range, "Practicesoldier", x, y, z, "scripted soldier");
    sg::Node& body = mesh(t, "Body", "shape:box/0.5,0.9,0.25/#7a6a4e").pos(0, 0.95f, 0).layer(hitvocab::kEnemyLayer);
    body.add("BoxCollider").set("size", sg::vec(0.5f, 0.9f, 0.25f));
    sg::Node& head = mesh(t, "Head", "shape:sphere/0.15/#d0b090").pos(0, 1.58f, 0).layer(hitvocab::kEnemyLayer);
    head.tag(std::string(hitvocab::kHead));
    head.add("SphereCollider").set("radius", 0.15f);
}

void drone(sg::Node& range, float x, float y, float z) {
    sg::Node& t = stand(range, "Practicehelicopter", x, y, z, "helicopter");
    sg::Node& hull = mesh(t, "Hull", "shape:capsule/0.35,1.6/#4a5548").pos(0, 1.3f, 0).rot(90, 0, 0);
    hull.layer(hitvocab::kEnemyLayer).tag(std::string(hitvocab::kHelicopter));
    hull.add("CapsuleCollider").set("radius", 0.35f).set("height", 1.6f);
    mesh(t, "Rotor", "shape:box/2.4,0.03,0.12/#202020").pos(0, 1.72f, 0).layer(hitvocab::kEnemyLayer);
}

void dummy(sg::Node& range, float x, float y, float z) {
    sg::Node& t = stand(range, "Practicedummy", x, y, z, "combat dummy");
    t.comp("Practicetarget").set("Dummyhealth", 100);
    t.add("Braincore").set("Passive", true);
    t.add("Brainhealth").set("health", 100).set("Countskill", false).set("Bodyremovaldelay", -1);
    struct Box {
        const char* name;
        const char* shape;
        float y, sx, sy, sz, multiplier;
    } boxes[] = {
        {"NeckHead", "shape:box/0.24,0.32,0.24/#c9a07a", 1.58f, 0.24f, 0.32f, 0.24f, 3.0f},
        {"Spine", "shape:box/0.48,0.6,0.26/#3f4f3a", 1.1f, 0.48f, 0.6f, 0.26f, 1.0f},
        {"Hips", "shape:box/0.42,0.3,0.24/#2f3b2c", 0.65f, 0.42f, 0.3f, 0.24f, 0.8f},
        {"Legs", "shape:box/0.36,0.5,0.2/#2a2f26", 0.25f, 0.36f, 0.5f, 0.2f, 0.5f},
    };
    for (const Box& b : boxes) {
        sg::Node& n = mesh(t, b.name, b.shape).pos(0, b.y, 0);
        n.layer(hitvocab::kHitBoxLayer).tag(std::string(hitvocab::kHitBox));
        n.add("BoxCollider").set("size", sg::vec(b.sx, b.sy, b.sz));
        n.add("Brainhitbox").set("damageMultiplier", b.multiplier).ref("health", t.id(), "Brainhealth");
    }
}

void backboard(sg::Node& range, float x, float y, float z) {
    sg::Node& t = range.child("Backboard").pos(x, y, z);
    post(t, -1.4f, 2.0f);
    post(t, 1.4f, 2.0f);
    sg::Node& board = mesh(t, "Board", "shape:box/3,1.6,0.12/#8a7a5c").pos(0, 1.2f, 0);
    board.add("BoxCollider").set("size", sg::vec(3, 1.6f, 0.12f));
}

}  // namespace

void buildTargets(sg::Scene& s) {
    int placed = 0;
    for (int m = 1; m <= kMissionCount; ++m) {
        sg::Node* set = s.find(ids::levelSet(m));
        sg::Node* start = s.find(ids::levelStart(m));
        if (!set || !start) continue;
        const sg::json p = start->toJson().value("position", sg::json::array({0, 0, 0}));
        const float sx = p[0].get<float>(), sz = p[2].get<float>();
        // A row across the first view, 20 m out: the look controller starts turned
        // kViewYaw degrees right of north. Each piece stands on the ground where it
        // is (a little below the eye, as the ridge falls away). The dummy stands
        // dead ahead with the backboard behind it, the others to the sides.
        const float yaw = kViewYaw * 3.14159265f / 180.0f;
        const float rx = sx + kPracticeRangeDistance * std::sin(yaw), rz = sz + kPracticeRangeDistance * std::cos(yaw);
        sg::Node& range = set->child("Practicerange").pos(rx, 0, rz).rot(0, kViewYaw, 0);
        auto ground = [&](float x, float z) {
            return levelGroundHeight(m, rx + x * std::cos(yaw) + z * std::sin(yaw),
                                     rz - x * std::sin(yaw) + z * std::cos(yaw));
        };
        mannequin(range, -3.5f, ground(-3.5f, 0), 0);
        dummy(range, 0, ground(0, 0), 0);
        drone(range, 3.5f, ground(3.5f, 1), 1);
        backboard(range, 0, ground(0, 6), 6);
        ++placed;
    }
    if (placed < kMissionCount)
        std::fprintf(stderr, "scenegen: practice targets in %d of %d level sets (the others have no start)\n", placed,
                     kMissionCount);
}
