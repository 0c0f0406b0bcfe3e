// The player: the body with its capsule, the camera rig (crouch and shake), the
// mission camera with the look controller and the ear, the weapon camera and
// weapon root with one empty holder per gun, the mini-map camera and map icon,
// the point enemies aim at, the body's sounds and the movement joystick on the
// HUD canvas.
#include <string>
#include <utility>
#include <vector>

#include "Ids.h"
#include "Sections.h"
#include "tables/Tables.h"

namespace {

constexpr unsigned bit(int layer) { return 1u << unsigned(layer); }

// Damage per gun index (guns.json).
std::vector<int> gunDamage(const tables::Tables& t) {
    std::vector<int> d;
    for (const tables::Gun& g : t.guns) d.push_back(g.damage);
    return d;
}

sg::json sounds(const char* stem, int count) {
    sg::json list = sg::json::array();
    for (int i = 1; i <= count; ++i) list.push_back(std::string("sounds/") + stem + std::to_string(i) + ".wav");
    return list;
}

/// The HUD canvas of the HUD section, or a bare one in its place while that section has none.
sg::Node& hudCanvas(sg::Scene& s) {
    if (sg::Node* hud = s.find(ids::kHudCanvas)) return *hud;
    sg::Node& hud = s.root("HUD", ids::kHudCanvas).layer(layers::kUI);
    hud.add("Canvas").set("sortOrder", 10);
    hud.add("CanvasScaler")
        .set("uiScaleMode", 1)
        .set("referenceResolution", sg::vec(1280, 720))
        .set("matchWidthOrHeight", 0.5);
    hud.add("GraphicRaycaster");
    return hud;
}

// The stick maps the finger onto [-1, 1] on both axes from a background whose
// pivot sits at its bottom-right corner; the rectangle keeps its place on screen.
void pivotBottomRight(sg::Node& n) {
    sg::Comp& rt = n.comp("RectTransform");
    const sg::json& j = rt.toJson();
    auto get2 = [&](const char* key, float x, float y) {
        if (j.contains(key) && j[key].is_array() && j[key].size() == 2)
            return std::pair{j[key][0].get<float>(), j[key][1].get<float>()};
        return std::pair{x, y};
    };
    const auto [px, py] = get2("pivot", 0.5f, 0.5f);
    const auto [w, h] = get2("sizeDelta", 100, 100);
    const auto [ax, ay] = get2("anchoredPosition", 0, 0);
    rt.set("pivot", sg::vec(1, 0)).set("anchoredPosition", sg::vec(ax + (1 - px) * w, ay - py * h));
}

void buildJoystick(sg::Scene& s) {
    sg::Node* joy = s.find(ids::kJoystick);
    sg::Node* knob = joy ? joy->findChild("Knob") : nullptr;
    if (!joy) {
        // No HUD section has made the stick: a plain one at the bottom-left.
        // Inside the controls group, so it goes with the other controls at the final
        // bullet and under the pages.
        sg::Node* controls = s.find("hud/allcontrols");
        joy = &(controls ? *controls : hudCanvas(s)).child("Joystick", ids::kJoystick).layer(layers::kUI);
        joy->add("RectTransform")
            .set("anchorMin", sg::vec(0, 0))
            .set("anchorMax", sg::vec(0, 0))
            .set("sizeDelta", sg::vec(250, 250))
            .set("anchoredPosition", sg::vec(180, 170));
        joy->add("Image").set("sprite", "ui/joystick_base.png").set("raycastTarget", true);
    }
    if (!knob) {
        knob = &joy->child("Knob").layer(layers::kUI);
        knob->add("RectTransform").set("sizeDelta", sg::vec(110, 110));
        knob->add("Image").set("sprite", "ui/joystick_knob.png").set("raycastTarget", false);
    }
    pivotBottomRight(*joy);
    joy->add("Virtualjoystick").ref("Joystickimage", knob->id(), "Image");
}

}  // namespace

/// Yaw the look controller starts from, degrees.
constexpr float kLookStartYaw = 15;

void buildPlayer(sg::Scene& s, const tables::Tables& tables) {
    buildJoystick(s);

    // The body's origin is its feet, so the level's start marker (on the ground) places it.
    // The look controller starts its yaw at 15 degrees (the first view, along which
    // the practice range is laid out); the scene starts the smoothed view there
    // too, so nothing pans at start.
    sg::Node& p = s.root("Player", ids::kPlayer).tag("Player").layer(layers::kPlayer).pos(0, 0.1f, 0);
    p.add("CharacterController")
        .set("radius", 0.4f)
        .set("height", 2.0f)
        .set("center", sg::vec(0, 1, 0))
        .set("stepOffset", 0.4f)
        .set("slopeLimit", 50)
        .set("skinWidth", 0.05f);

    // What enemy shots hit: a capsule that stays in the physics world (the mover
    // above is in it only while it moves). Its own layer keeps the mover and the
    // player's own bullets from meeting it.
    sg::Node& hitBody = p.child("Hitbody", "player/hitbody").tag("Player").layer(13);
    hitBody.add("CapsuleCollider").set("radius", 0.4f).set("height", 1.8f).set("center", sg::vec(0, 0.9f, 0));
    hitBody.add("Playerhitbody");

    sg::Node& look = p.child("Lookobj", "player/lookobj").pos(0, 1.45f, 0);
    sg::Node& steps = p.child("Footsteps", "player/footsteps");
    steps.add("AudioSource").set("playOnAwake", false).set("volume", 0.55f);
    sg::Node& voice = p.child("Voice", "player/voice");
    voice.add("AudioSource").set("playOnAwake", false).set("volume", 0.9f);

    // Camera rig: the animator lowers "Crouch" for the crouch pose and jolts "Shake" for blasts.
    sg::Node& rig = p.child("CameraRig", "player/camera_rig");
    rig.add("Animator");
    sg::Node& crouch = rig.child("Crouch", "player/camera_rig/crouch").pos(0, 1.7f, 0);
    sg::Node& shake = crouch.child("Shake", "player/camera_rig/shake");

    sg::Node& cam = shake.child("MainCamera", ids::kMainCamera).tag("MainCamera");
    cam.add("Camera")
        .set("fieldOfView", 60)
        .set("nearClip", 0.1f)
        .set("farClip", 1200)
        .set("depth", 0)
        .set("cullingMask", int(~(bit(layers::kWeapon) | bit(layers::kMinimap) | bit(layers::kUI))));
    cam.add("AudioListener");
    cam.add("CameraControllesAssaults")
        .set("_minXAngle", -180)
        .set("_maxXAngle", 180)
        .set("_minYAngle", -40)
        .set("_maxYAngle", 35)
        .set("_targetZoomVal", 20)
        .set("rotationX", kLookStartYaw)
        .set("FinalRotWithLerp", sg::vec(kLookStartYaw, 0, 0))
        .ref("_Eventsystemref", ids::kEventSystem, "EventSystem");
    cam.add("CameraRenderingScript");

    // The gun and arms draw over the world from their own camera, so they never sink into walls.
    sg::Node& wcam = cam.child("WeaponCamera", ids::kWeaponCamera);
    wcam.add("Camera")
        .set("fieldOfView", 50)
        .set("nearClip", 0.01f)
        .set("farClip", 20)
        .set("depth", 1)
        .set("clearFlags", "DepthOnly")
        .set("cullingMask", int(bit(layers::kWeapon)));

    // The weapon root's animator bobs "Bob"; the guns hang under it, switched off
    // until the body switches on the chosen one.
    sg::Node& root = cam.child("WeaponRoot", ids::kWeaponRoot).layer(layers::kWeapon);
    root.add("Animator");
    sg::Node& bob = root.child("Bob", ids::kWeaponRoot + "/bob").layer(layers::kWeapon);
    std::vector<std::string> guns;
    for (int i = 0; i < kGunCount; ++i) {
        bob.child("Gun" + std::to_string(i), ids::gunHolder(i)).layer(layers::kWeapon).active(false);
        guns.push_back(ids::gunHolder(i));
    }

    // Mini-map: an overhead orthographic camera (it draws into a texture the
    // body makes at start) and the player's arrow, seen by that camera only.
    sg::Node& map = p.child("MapCamera", ids::kMapCamera).pos(0, 70, 0).rot(90, 0, 0);
    map.add("Camera")
        .set("orthographic", true)
        .set("orthographicSize", 45)
        .set("nearClip", 1)
        .set("farClip", 150)
        .set("depth", -1)
        .set("clearFlags", "SolidColor")
        .set("renderInterval", 0.1f)
        .set("backgroundColor", sg::color("#2b3a2a"))
        .set("cullingMask", int(~(bit(layers::kWeapon) | bit(layers::kUI) | bit(layers::kPlayer))));
    sg::Node& icon = p.child("MapIcon", ids::kMapIcon).layer(layers::kMinimap).rot(90, 0, 0).scale(1, 1, 0.15f);
    icon.add("MeshRenderer").set("mesh", "shape:cone/2.2,5/#38b6ff").set("castShadows", false);

    // A jump of about 0.8 m (5.5 m/s up against 18 m/s^2).
    p.add("playercontroller")
        .ref("mycamera", cam.id())
        .set("jumpHeight", 5.5f)
        .set("gravity", 18.0f)
        .set("footSounds", sounds("footstep_", 4))
        .set("Jumpsounds", sg::json::array({"sounds/land.wav", "sounds/jump.wav"}))
        .set("Hurtsounds", sounds("player_hurt_", 3))
        .ref("weaponRoot", root.id())
        .ref("myAudioSource", steps.id(), "AudioSource")
        .ref("Hurtsoundsource", voice.id(), "AudioSource")
        .set("mb_AutoMove", false)
        .ref("_Joystickinput", ids::kJoystick, "Virtualjoystick")
        .ref("Lookobj", look.id())
        .ref("Playercamanim", rig.id(), "Animator")
        .refs("Allguns", guns)
        .ref("MapCamera", map.id())
        .ref("Mapset", icon.id())
        .set("WeaponDamagevalues", gunDamage(tables))
        .ref("Finalset", ids::kFinalset);
}
