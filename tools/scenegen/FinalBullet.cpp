// The final-bullet set, switched off until the mission's last kill: the bullet
// (a body without gravity, a small trigger, the spinning model and its sounds)
// with the final-bullet camera on it, and the chase camera that follows it.
#include "Ids.h"
#include "Sections.h"

namespace {
constexpr unsigned bit(int layer) { return 1u << unsigned(layer); }
}  // namespace

void buildFinalBullet(sg::Scene& s) {
    sg::Node& set = s.root("Finalset", ids::kFinalset).active(false);

    sg::Node& bullet = set.child("Bullet", ids::kFinalset + "/bullet").layer(layers::kIgnoreRaycast);
    bullet.add("Rigidbody").set("mass", 0.01f).set("useGravity", false).set("isKinematic", true);
    bullet.add("SphereCollider").set("radius", 0.05f).set("isTrigger", true);
    bullet.add("AudioSource").set("playOnAwake", false).set("volume", 0.9f);

    // Drawn larger than life: the chase camera sees it through a 15-degree view from
    // under a unit behind, and a life-size round would be a speck.
    sg::Node& model = bullet.child("Model", ids::kFinalset + "/bullet/model").layer(layers::kIgnoreRaycast);
    model.child("Case")
        .layer(layers::kIgnoreRaycast)
        .pos(0, 0, -0.03f)
        .rot(90, 0, 0)
        .add("MeshRenderer")
        .set("mesh", "shape:cylinder/0.016,0.08/#c8a040");
    model.child("Tip")
        .layer(layers::kIgnoreRaycast)
        .pos(0, 0, 0.025f)
        .scale(1, 1, 1.8f)
        .add("MeshRenderer")
        .set("mesh", "shape:sphere/0.016/#b87333");
    // A fin on the case shows the spin.
    model.child("Band")
        .layer(layers::kIgnoreRaycast)
        .pos(0, 0.014f, -0.05f)
        .add("MeshRenderer")
        .set("mesh", "shape:box/0.006,0.008,0.03/#5a4520");

    sg::Node& cam = set.child("Followcamera", ids::kFinalset + "/followcamera");
    cam.add("Camera")
        .set("fieldOfView", 15)
        .set("nearClip", 0.02f)
        .set("farClip", 1200)
        .set("depth", 2)
        .set("cullingMask", int(~(bit(layers::kWeapon) | bit(layers::kMinimap) | bit(layers::kUI))));

    bullet.add("Finalbullet")
        .ref("Bulletobj", bullet.id(), "Rigidbody")
        .ref("Maincamera", ids::kMainCamera, "Camera")
        .ref("Weaponcamera", ids::kWeaponCamera, "Camera")
        .ref("Followcamera", cam.id(), "Camera")
        .ref("Bullettransform", model.id())
        // The first-person gun and arms shrink away while the bullet flies.
        .set("Allanimators", sg::json::array({sg::ref(ids::kWeaponRoot, "Animator")}))
        .set("Clips", sg::json::array({"sounds/bullet_flyby.wav", "sounds/impact_dirt.wav"}))
        .ref("Source", bullet.id(), "AudioSource");
}
