// The helicopter gunship: its prefab (resources/Chopper.json) and, in every level
// set whose mission row gives it health, the spawner that calls it in over the
// far end of the valley.
//
// The helicopter's origin is the middle of its cabin, +Z forward. Its cabin and
// tail boom are its hit colliders (the enemy layer, tag "Helicopter"); the rotors
// spin on their own objects; two gun mounts on the stub wings carry a barrel
// point each (where tracers start and a flash shows) and a looping muzzle flash
// for the bursts; the gun pivot under the nose, clear of every collider, casts
// the shot rays. Smoke, fire and the explosion wait switched off; the rotor and
// the death sound share one 3-D source, the gun another. The patrol points hang
// under "Movepoints" around the place it is made.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Ids.h"
#include "Sections.h"
#include "enemies/Hitvocabulary.h"
#include "game/TerrainShape.h"
#include "tables/Tables.h"

namespace {

const std::string kRoot = "chopper";
const char* kHull = "#5a6a4a";
const char* kDark = "#34392e";
const char* kMetal = "#44474a";

sg::Node& mesh(sg::Node& parent, const std::string& name, const std::string& shape) {
    sg::Node& n = parent.child(name);
    n.add("MeshRenderer").set("mesh", shape);
    return n;
}

/// A part the player's bullets strike: enemy layer, tag "Helicopter", a box collider.
sg::Node& hitPart(sg::Node& parent, const std::string& name, float x, float y, float z, float sx, float sy, float sz) {
    sg::Node& n = parent.child(name).pos(x, y, z);
    n.layer(hitvocab::kEnemyLayer).tag(std::string(hitvocab::kHelicopter));
    n.add("BoxCollider").set("size", sg::vec(sx, sy, sz));
    return n;
}

struct Mount {
    std::string mount, barrel, flash;
};

/// A gun mount on a stub wing: housing, barrel, the barrel point and the burst flash.
Mount gunMount(sg::Node& root, const std::string& name, float x) {
    sg::Node& m = root.child(name).pos(x, -0.55f, 0.9f);
    mesh(m, "Housing", sg::boxShape(0.34f, 0.34f, 0.8f, kDark));
    mesh(m, "Barrel", "shape:cylinder/0.06,1.3/" + std::string(kMetal)).pos(0, 0, 0.95f).rot(90, 0, 0);
    mesh(m, "Ammobox", sg::boxShape(0.26f, 0.3f, 0.36f, kHull)).pos(0, -0.3f, -0.1f);
    sg::Node& barrel = m.child("Barrelpoint").pos(0, 0, 1.65f).active(false);
    barrel.add("ParticleEffect").set("preset", "MuzzleFlash").set("scale", 3.0f);
    barrel.add("Disableit").set("Timedelay", 0.08f);
    sg::Node& flash = m.child("Burstflash").pos(0, 0, 1.65f).active(false);
    flash.add("ParticleEffect").set("preset", "MuzzleFlash").set("loop", true).set("scale", 2.0f);
    return {m.id(), barrel.id(), flash.id()};
}

void chopperPrefab(const std::filesystem::path& out) {
    sg::Scene s;
    sg::Node& root = s.root("Chopper", kRoot);
    root.tag(std::string(hitvocab::kHelicopter)).layer(hitvocab::kEnemyLayer);

    // Cabin and tail: what the bullets strike.
    sg::Node& cabin = hitPart(root, "Cabin", 0, 0, 0.4f, 2.3f, 2.2f, 5.8f);
    mesh(cabin, "Hull", "shape:capsule/1.1,5.6/" + std::string(kHull)).rot(90, 0, 0);
    mesh(cabin, "Canopy", "shape:sphere/0.95/#263845").pos(0, 0.25f, 2.2f).scale(1, 0.85f, 1.15f);
    mesh(cabin, "Belly", sg::boxShape(1.8f, 0.4f, 3.6f, kDark)).pos(0, -0.95f, -0.1f);
    mesh(cabin, "Engine", sg::boxShape(1.3f, 0.6f, 2.2f, kDark)).pos(0, 1.15f, -0.6f);
    mesh(cabin, "Stripe", sg::boxShape(2.32f, 0.18f, 1.2f, "#c9b458")).pos(0, 0.2f, -1.4f);
    sg::Node& tail = hitPart(root, "Tailboom", 0, 0.45f, -5.0f, 0.6f, 0.7f, 5.0f);
    mesh(tail, "Boom", "shape:cylinder/0.28,5.2/" + std::string(kHull)).rot(90, 0, 0);
    mesh(tail, "Fin", sg::boxShape(0.14f, 1.7f, 1.1f, kHull)).pos(0, 0.75f, -2.4f);
    mesh(tail, "Stabiliser", sg::boxShape(2.0f, 0.1f, 0.6f, kHull)).pos(0, 0.05f, -1.9f);

    // Skids and the stub wings the guns hang on.
    for (int side = -1; side <= 1; side += 2) {
        const float x = 0.95f * float(side);
        const std::string n = side < 0 ? "Left" : "Right";
        mesh(root, n + "Skid", "shape:cylinder/0.07,4.2/" + std::string(kDark)).pos(x, -1.55f, 0.4f).rot(90, 0, 0);
        mesh(root, n + "Strut1", sg::boxShape(0.08f, 0.5f, 0.08f, kDark)).pos(x, -1.3f, 1.4f);
        mesh(root, n + "Strut2", sg::boxShape(0.08f, 0.5f, 0.08f, kDark)).pos(x, -1.3f, -0.6f);
    }
    mesh(root, "Stubwings", sg::boxShape(4.2f, 0.12f, 0.8f, kHull)).pos(0, -0.3f, 0.8f);

    // Rotors: the main one about its up axis, the tail one turned on its side.
    mesh(root, "Mast", "shape:cylinder/0.12,0.6/" + std::string(kMetal)).pos(0, 1.6f, -0.2f);
    sg::Node& rotor = root.child("Mainrotor").pos(0, 1.95f, -0.2f);
    mesh(rotor, "Hub", "shape:cylinder/0.28,0.18/" + std::string(kMetal));
    mesh(rotor, "Blade1", sg::boxShape(11.5f, 0.05f, 0.36f, "#1c1e1c"));
    mesh(rotor, "Blade2", sg::boxShape(0.36f, 0.05f, 11.5f, "#1c1e1c"));
    sg::Node& tailHub = root.child("Tailrotorhub").pos(0.22f, 1.2f, -7.4f).rot(0, 0, 90);
    sg::Node& tailRotor = tailHub.child("Tailrotor");
    mesh(tailRotor, "Blade1", sg::boxShape(2.1f, 0.04f, 0.18f, "#1c1e1c"));
    mesh(tailRotor, "Blade2", sg::boxShape(0.18f, 0.04f, 2.1f, "#1c1e1c"));

    const Mount left = gunMount(root, "Gunmount1", -2.0f), right = gunMount(root, "Gunmount2", 2.0f);
    sg::Node& pivot = root.child("Gunpivot").pos(0, -1.45f, 2.6f);

    sg::Node& smoke = root.child("Choppersmoke").pos(0, 1.2f, -1.6f).active(false);
    smoke.add("ParticleEffect").set("preset", "Smoke").set("loop", true).set("scale", 3.5f);
    sg::Node& fire = root.child("Chopperfire").pos(0, 0.6f, -1.4f).active(false);
    fire.add("ParticleEffect").set("preset", "Fire").set("loop", true).set("scale", 5.0f);
    sg::Node& boom = root.child("Chopperexplosion").active(false);
    boom.add("ParticleEffect").set("preset", "Explosion").set("scale", 7.0f);

    // The mini-map shows it like a soldier, a larger red marker.
    sg::Node& icon = root.child("Mapicon").layer(hitvocab::kMinimapLayer).pos(0, 30, 0);
    icon.add("MeshRenderer").set("mesh", "shape:cylinder/3,0.2/#e03a2a").set("castShadows", false);

    // Patrol points around the place it is made, a little above and below it.
    sg::Node& points = root.child("Movepoints");
    const float ring[][3] = {{-34, 0, -10}, {-12, 4, 18}, {22, -2, 14}, {36, 3, -16}, {6, 6, -34}, {-24, -3, -30}};
    int k = 0;
    for (const auto& p : ring)
        mesh(points, "Point" + std::to_string(++k), "shape:sphere/0.5/#ff00ff").pos(p[0], p[1], p[2]);

    sg::Node& gunSound = root.child("Gunsound").pos(0, -0.6f, 1.2f);
    gunSound.add("AudioSource")
        .set("clip", "sounds/enemy_shot.wav")
        .set("loop", true)
        .set("playOnAwake", false)
        .set("spatialBlend", 1.0f)
        .set("minDistance", 20)
        .set("maxDistance", 400)
        .set("volume", 0.9f);
    root.add("AudioSource").set("playOnAwake", false).set("volume", 1.0f);
    root.add("Choppergun")
        .refs("_Guneffects", {left.barrel, right.barrel})
        .ref("_Shootdirectonobj", pivot.id())
        .ref("_Lookset1", left.mount)
        .ref("_Lookset2", right.mount)
        .set("Health", 100)
        .set("Reducehealth", 5)
        .set("Shootiterationtime", 0.5f)
        .set("Shoottimer", 1.8f)
        .set("Reloadtime", 5.5f)
        .ref("Movepointscontainer", points.id())
        .refs("_Shootparticles", {left.flash, right.flash})
        .ref("_smokeobj", smoke.id())
        .ref("_Fireobj", fire.id())
        .ref("_Explosionobj", boom.id())
        .ref("_Thisaudio", kRoot, "AudioSource")
        .set("_clips", sg::json::array({"sounds/helicopter_rotor_loop.wav", "sounds/explosion.wav"}))
        .ref("Gunfiresource", gunSound.id(), "AudioSource")
        .refs("Rotors", {rotor.id(), tailRotor.id()})
        .set("Rotorspeed", 1400);

    std::filesystem::create_directories(out / "resources");
    s.write((out / "resources" / "Chopper.json").string());
}

}  // namespace

void writeChopperContent(const std::string& outDir) { chopperPrefab(std::filesystem::path(outDir)); }

void buildChoppers(sg::Scene& s, const tables::Tables& t) {
    for (const tables::Mission& row : t.missions) {
        if (row.helicopterHealth <= 0) continue;
        sg::Node* set = s.find(ids::levelSet(row.mission));
        if (!set) continue;
        // Over the far end of the valley, well above the hills, facing the player's ridge.
        rl::game::TerrainShape shape;
        shape.seed = row.terrainSeed;
        shape.hills = row.hills;
        shape.ridge = row.ridge;
        const float x = 0, z = 70;
        set->child("Helicopterspawner")
            .pos(x, shape.baseHeight(x, z) + 38, z)
            .add("SetChoppersetup")
            .set("Chopperhealth", row.helicopterHealth);
    }
}
