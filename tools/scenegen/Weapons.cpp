// The player's weapons: in every gun holder under the weapon root a sniper
// rifle (barrel, body, scope, stock and magazine as separate renderers so the
// scope view can hide them, plus the arms) or, for the guns the gun table types
// "assault", an automatic rifle with iron sights; the ray firers on the main
// camera (the assault rifles' one also marks walls with its spread), and the
// effect pool with its templates. Templates are stored switched off so they
// never show; the copies handed out switch themselves off again (Disableit,
// DestroyAfter).
#include <cstdio>
#include <string>
#include <vector>

#include "Ids.h"
#include "Sections.h"
#include "tables/Tables.h"

namespace {

std::string cylMesh(float r, float h, const std::string& c) {
    return "shape:cylinder/" + sg::meshLength(r) + "," + sg::meshLength(h) + "/" + c;
}

/// A mesh part on the weapon layer (drawn by the weapon camera only).
sg::Node& part(sg::Node& parent, const std::string& name, const std::string& mesh) {
    sg::Node& n = parent.child(name).layer(layers::kWeapon);
    n.add("MeshRenderer").set("mesh", mesh).set("castShadows", false);
    return n;
}

/// Where a model's shared in-hands pieces sit, at life size: the muzzle flash,
/// the casing point, and the hands (right on the grip, left on the fore-end).
struct HandsFit {
    float muzzleY, muzzleZ, flashScale, flashSeconds;
    float shellX, shellY, shellZ;
    float gripY, gripZ, foreZ;
};

/// The muzzle flash shown on each shot (it switches itself off), the casing
/// point, and the arms holding the gun.
void inHandsParts(sg::Node& holder, sg::Node& model, const HandsFit& fit) {
    sg::Node& flash = model.child("Muzzle").layer(layers::kWeapon).pos(0, fit.muzzleY, fit.muzzleZ);
    flash.add("ParticleEffect").set("preset", "MuzzleFlash").set("scale", fit.flashScale);
    flash.add("Disableit").set("Timedelay", fit.flashSeconds);
    model.child("ShellPos").pos(fit.shellX, fit.shellY, fit.shellZ).rot(0, 90, 0);

    // The arms hang under the model, so the ready and reload clips move them with the gun.
    sg::Node& arms = model.child("Arms").layer(layers::kWeapon);
    part(arms, "Rightforearm", "shape:capsule/0.045,0.34/#4d5a3b")
        .pos(0.07f, -0.14f, fit.gripZ - 0.13f)
        .rot(70, -10, 0);
    part(arms, "Righthand", "shape:sphere/0.045/#c99a78").pos(0.02f, fit.gripY, fit.gripZ);
    part(arms, "Leftforearm", "shape:capsule/0.045,0.4/#4d5a3b").pos(-0.09f, -0.13f, fit.foreZ - 0.13f).rot(60, 20, 0);
    part(arms, "Lefthand", "shape:sphere/0.045/#c99a78").pos(-0.03f, -0.04f, fit.foreZ);
}

/// Modelled at life size, drawn at half: the weapon camera's narrow view
/// (32 degrees) would otherwise fill the screen with it.
sg::Node& modelRoot(sg::Node& holder) { return holder.child("Model").layer(layers::kWeapon).scale(0.5f); }

std::vector<std::string> sniperModel(sg::Node& holder, const tables::GunModel& fam, int gun, bool inHands) {
    const int tier = gun / 4;  // 0..7: later guns carry more on them
    std::vector<std::string> parts;
    sg::Node& model = modelRoot(holder);
    auto add = [&](const std::string& name, const std::string& mesh) -> sg::Node& {
        parts.push_back(name);
        return part(model, name, mesh);
    };
    add("Body", sg::boxShape(0.07f, 0.09f, 0.42f, fam.body.c_str())).pos(0, 0, 0.05f);
    add("Barrel", cylMesh(0.013f, fam.barrel, fam.metal.c_str()))
        .pos(0, 0.02f, 0.26f + fam.barrel * 0.5f)
        .rot(90, 0, 0);
    // From the fourth tier on the muzzle brake is a long suppressor.
    const float brakeLen = tier >= 3 ? 0.16f : 0.06f, brakeR = tier >= 3 ? 0.024f : 0.02f;
    add("Muzzlebrake", cylMesh(brakeR, brakeLen, fam.metal.c_str()))
        .pos(0, 0.02f, 0.26f + fam.barrel + brakeLen * 0.5f - 0.03f)
        .rot(90, 0, 0);
    const float scopeLen = fam.scopeLength + 0.02f * float(tier);
    add("Scope", cylMesh(0.024f + 0.002f * float(tier), scopeLen, fam.metal.c_str()))
        .pos(0, 0.085f, 0.06f)
        .rot(90, 0, 0);
    add("Scopemount", sg::boxShape(0.03f, 0.04f, 0.12f, fam.metal.c_str())).pos(0, 0.055f, 0.06f);
    add("Stock", sg::boxShape(0.06f, 0.12f, 0.3f, fam.stock.c_str())).pos(0, -0.03f, -0.3f);
    add("Grip", sg::boxShape(0.04f, 0.11f, 0.05f, fam.stock.c_str())).pos(0, -0.08f, -0.08f).rot(-15, 0, 0);
    add("Magazine", sg::boxShape(0.045f, 0.12f + 0.01f * float(tier % 3), 0.07f, fam.metal.c_str()))
        .pos(0, -0.09f, 0.08f);
    if (tier >= 1) add("Cheekrest", sg::boxShape(0.05f, 0.03f, 0.14f, fam.metal.c_str())).pos(0, 0.045f, -0.3f);
    if (tier >= 2) {  // a folded bipod under the fore-end
        add("Bipodleft", cylMesh(0.007f, 0.2f, fam.metal.c_str())).pos(-0.02f, -0.025f, 0.36f).rot(95, 0, 8);
        add("Bipodright", cylMesh(0.007f, 0.2f, fam.metal.c_str())).pos(0.02f, -0.025f, 0.36f).rot(95, 0, -8);
    }
    if (tier >= 4) add("Handguard", sg::boxShape(0.05f, 0.05f, 0.26f, fam.body.c_str())).pos(0, 0.02f, 0.38f);
    if (tier >= 5)
        add("Sunshade", cylMesh(0.034f + 0.002f * float(tier), 0.06f, fam.metal.c_str()))
            .pos(0, 0.085f, 0.06f + scopeLen * 0.5f + 0.02f)
            .rot(90, 0, 0);
    if (tier >= 6) add("Stockpad", sg::boxShape(0.065f, 0.13f, 0.03f, "#202020")).pos(0, -0.03f, -0.465f);
    if (inHands)
        inHandsParts(holder, model,
                     {0.02f, 0.3f + fam.barrel, 0.25f, 0.06f, 0.05f, 0.03f, 0.08f, -0.09f, -0.07f, 0.24f});
    return parts;
}

std::vector<std::string> assaultModel(sg::Node& holder, const tables::GunModel& a, bool inHands) {
    sg::Node& model = modelRoot(holder);
    part(model, "Body", sg::boxShape(0.06f, 0.08f, 0.36f, a.body.c_str())).pos(0, 0, 0.02f);
    part(model, "Carryrail", sg::boxShape(0.03f, 0.015f, 0.3f, a.metal.c_str())).pos(0, 0.047f, 0.02f);
    part(model, "Handguard", sg::boxShape(0.065f, 0.07f, 0.26f, a.stock.c_str())).pos(0, 0.002f, 0.32f);
    part(model, "Barrel", cylMesh(0.011f, a.barrel, a.metal.c_str()))
        .pos(0, 0.01f, 0.2f + a.barrel * 0.5f)
        .rot(90, 0, 0);
    // Iron sights on the centre line: a post at the front, a notch at the back.
    part(model, "Frontsight", sg::boxShape(0.008f, 0.05f, 0.01f, a.metal.c_str())).pos(0, 0.065f, 0.42f);
    part(model, "Rearsight", sg::boxShape(0.007f, 0.022f, 0.008f, a.metal.c_str())).pos(-0.011f, 0.064f, -0.12f);
    part(model, "Rearsight2", sg::boxShape(0.007f, 0.022f, 0.008f, a.metal.c_str())).pos(0.011f, 0.064f, -0.12f);
    part(model, "Stock", sg::boxShape(0.05f, 0.1f, 0.26f, a.stock.c_str())).pos(0, -0.025f, -0.3f);
    part(model, "Grip", sg::boxShape(0.035f, 0.1f, 0.045f, a.stock.c_str())).pos(0, -0.075f, -0.07f).rot(-18, 0, 0);
    part(model, "Magazine", sg::boxShape(0.04f, 0.16f, 0.07f, a.metal.c_str())).pos(0, -0.11f, 0.1f).rot(12, 0, 0);
    if (inHands)
        inHandsParts(holder, model,
                     {0.01f, 0.22f + a.barrel, 0.18f, 0.05f, 0.04f, 0.02f, 0.06f, -0.085f, -0.06f, 0.3f});
    // Hidden while aiming over the sights; barrel, sights and arms stay.
    return {"Body", "Handguard", "Stock", "Grip", "Magazine", "Carryrail"};
}

}  // namespace

std::vector<std::string> gunModel(sg::Node& holder, const tables::Gun& gun, const tables::GunModel& look,
                                  bool inHands) {
    if (gun.type == "assault") return assaultModel(holder, look, inHands);
    return sniperModel(holder, look, gun.gun, inHands);
}

namespace {

/// A spent casing template (switched off): brass, a small rigid body, the landing sound.
void casingTemplate(sg::Node& holder) {
    sg::Node& c = holder.child("Casing").active(false).layer(layers::kIgnoreRaycast);
    c.add("MeshRenderer").set("mesh", cylMesh(0.006f, 0.05f, "#c8a040")).set("castShadows", false);
    c.add("CapsuleCollider").set("radius", 0.006f).set("height", 0.05f);
    c.add("Rigidbody").set("mass", 0.02f).set("angularDrag", 0.5f);
    c.add("AudioSource").set("playOnAwake", false).set("spatialBlend", 1.0f).set("volume", 0.6f);
    c.add("shell")
        .ref("myAudioSource", c.id(), "AudioSource")
        .set("shellsounds", sg::json::array({"sounds/casing_drop.wav"}));
    c.add("DestroyAfter").set("destroyAfter", 2.5f);
}

/// What sets a gun type's holder apart; the rest of the holder is the same for both.
struct HolderKind {
    const char* shooterClass;  // the gun's component
    bool assault;              // an Animator drives its clips; the sniper's are legacy clips
    float x, y, z;             // the holder's rest position, in front of the weapon camera
    float aimY, aimZ;          // over the sights
    float retractY, retractZ;  // lowered while running or switching
    int weaponaimFOV;          // degrees: the weapon camera zoomed
    float speed;               // of the move to and from the sights
    const char* readySound;
    const char* reloadSound;
    float shellejectdelay;  // seconds from the shot to the casing flying
    const std::string& rayFirer;
    int swayMax;  // degrees
};

const HolderKind kSniperHolder{.shooterClass = "genericShooter",
                               .assault = false,
                               .x = 0.13f,
                               .y = -0.11f,
                               .z = 0.6f,
                               .aimY = -0.05f,
                               .aimZ = 0.5f,
                               .retractY = -0.4f,
                               .retractZ = 0.45f,
                               .weaponaimFOV = 20,
                               .speed = 1.5f,
                               .readySound = "sounds/bolt.wav",
                               .reloadSound = "sounds/reload.wav",
                               .shellejectdelay = 0.45f,
                               .rayFirer = ids::kRayFirer,
                               .swayMax = 6};
// Over the sights: the rear notch and the front post (about 0.032 above the
// model's origin at half scale) sit on the view's centre line.
const HolderKind kAssaultHolder{.shooterClass = "GenericShooter_Assault",
                                .assault = true,
                                .x = 0.14f,
                                .y = -0.12f,
                                .z = 0.55f,
                                .aimY = -0.032f,
                                .aimZ = 0.6f,
                                .retractY = -0.4f,
                                .retractZ = 0.4f,
                                .weaponaimFOV = 26,
                                .speed = 1.2f,
                                .readySound = "sounds/clip_in.wav",
                                .reloadSound = "sounds/assault_reload.wav",
                                .shellejectdelay = 0.05f,
                                .rayFirer = ids::kAssaultRayFirer,
                                .swayMax = 8};

/// A gun in the hands: its model and casing, clip player, sounds, the gun's
/// component with the table's figures, and the sway.
void gunHolder(sg::Node& holder, const tables::Gun& gun, const tables::GunModel& model, const HolderKind& k) {
    const bool assault = k.assault;
    const std::vector<std::string> parts = gunModel(holder, gun, model, true);
    casingTemplate(holder);
    holder.pos(k.x, k.y, k.z);
    if (assault)
        holder.add("Animator");
    else
        holder.add("Animation").set("playAutomatically", false);
    holder.add("AudioSource").set("playOnAwake", false);
    sg::Node& fireAudio = holder.child("FireAudio");
    fireAudio.add("AudioSource").set("playOnAwake", false);

    std::vector<std::string> gunMesh;
    for (const std::string& p : parts) gunMesh.push_back(holder.id() + "/Model/" + p);
    const std::string m = holder.id() + "/Model";

    sg::Comp& g = holder.add(k.shooterClass);
    g.set("normalposition", sg::vec(k.x, k.y, k.z))
        .set("aimposition", sg::vec(0, k.aimY, k.aimZ))
        .set("retractPos", sg::vec(k.x, k.retractY, k.retractZ))
        .set("aimFOV", gun.zoomFieldOfView);
    if (!assault) g.set("Minmagnification", gun.minMagnification).set("Maxmagnification", gun.maxMagnification);
    g.set("normalFOV", 65)
        .set("weaponnormalFOV", 32)
        .set("weaponaimFOV", k.weaponaimFOV)
        .set("speed", k.speed)
        .ref("player", ids::kPlayer)
        .ref("weaponRoot", ids::kWeaponRoot)
        .set("twohanded", true)
        .ref("myAudioSource", holder.id(), "AudioSource")
        .ref("fireAudioSource", fireAudio.id(), "AudioSource")
        .set("emptySound", "sounds/dry_fire.wav")
        .set("fireSound", gun.sound)
        .set("readySound", k.readySound)
        .set("reloadSound", k.reloadSound)
        .set("ammoToReload", gun.clip)
        .set("currentammo", gun.clip)
        .set("ammo", gun.reserve)
        .set("projectilecount", 1);
    if (assault) g.set("inaccuracy", gun.spreadHip);
    g.set("spreadNormal", gun.spreadHip)
        .set("spreadAim", gun.spreadAim)
        .set("DelayForShoot", gun.coolDown)
        .set("shellejectdelay", k.shellejectdelay)
        .ref("shell", holder.id() + "/Casing")
        .ref("shellPos", m + "/ShellPos")
        .ref("muzzle", m + "/Muzzle")
        .ref("clipShell", m + "/Magazine")
        .ref("weaponcamera", ids::kWeaponCamera, "Camera")
        .ref("Cam", ids::kMainCamera, "Camera")
        .ref("rayfirer", k.rayFirer)
        .ref("Hands", m + "/Arms")
        .refs("GunMesh", gunMesh)
        .set(assault ? "Proceduralanimator" : "Proceduralclips", true);
    holder.add("weaponSway").ref("myCamera", ids::kMainCamera).set("maxrotate", k.swayMax);
}

/// An effect template under the pool object, stored switched off.
sg::Node& effect(sg::Node& pool, const std::string& name, const char* preset, float scale, float seconds) {
    sg::Node& n = pool.child(name).active(false);
    n.add("ParticleEffect").set("preset", preset).set("scale", scale);
    n.add("Disableit").set("Timedelay", seconds);
    return n;
}

/// The sound of a bullet striking, played where the pooled effect is switched on.
void impactSound(sg::Node& n, const char* clip, float volume) {
    n.add("AudioSource")
        .set("clip", clip)
        .set("playOnAwake", true)
        .set("spatialBlend", 1.0f)
        .set("volume", volume)
        .set("minDistance", 4)
        .set("maxDistance", 250);
}

/// An enemy bullet template: a small tracer that flies, hits and switches itself off.
sg::Node& bullet(sg::Node& pool, const std::string& name, const char* color) {
    sg::Node& n = pool.child(name).active(false);
    n.add("MeshRenderer").set("mesh", sg::boxShape(0.03f, 0.03f, 0.9f, color)).set("castShadows", false);
    n.add("Enemybullet").set("Speed", 170).set("Lifetime", 2.0f);
    return n;
}

void effectPool(sg::Scene& s) {
    sg::Node& pool = s.root("Poolmanager", ids::kPool);
    bullet(pool, "BulletRifle", "#ffd27a");
    bullet(pool, "Bulletshotgun", "#ffb070");
    bullet(pool, "Bulletsmg", "#ffe0a0");
    bullet(pool, "Bulletsniper", "#fff0c0");
    // No point lights on flashes and explosions yet: a scene cannot set a light's
    // "type" (the key names the component class), and a directional one would
    // light the whole level.
    effect(pool, "Muzzleflash", "MuzzleFlash", 0.6f, 0.08f);
    // Soldiers' rounds striking the ground near the player; the player's striking metal.
    impactSound(effect(pool, "Hiteffect", "DustPuff", 0.6f, 1.2f), "sounds/impact_dirt.wav", 0.6f);
    impactSound(effect(pool, "Metaleffect", "Sparks", 0.7f, 0.8f), "sounds/impact_metal.wav", 0.9f);
    for (const char* g : {"Granade1", "Grande2"}) {
        sg::Node& n = pool.child(g).active(false).layer(12);
        n.add("MeshRenderer").set("mesh", std::string("shape:sphere/0.08/") + (g[1] == 'r' ? "#3d4a30" : "#4a3d30"));
        n.add("SphereCollider").set("radius", 0.08f);
        n.add("Rigidbody").set("mass", 0.4f).set("isKinematic", true);
        n.add("Enemygrenade");
    }
    for (const char* e : {"Expolosion1", "Expolosion2"}) {
        sg::Node& n = effect(pool, e, "Explosion", 1.6f, 2.5f);
        n.add("Checkexplosion");
        n.add("AudioSource")
            .set("clip", "sounds/explosion.wav")
            .set("playOnAwake", true)
            .set("spatialBlend", 1.0f)
            .set("minDistance", 10)
            .set("maxDistance", 400);
    }
    const std::string p = ids::kPool + "/";
    pool.add("Poolmanager")
        .ref("BulletRifle", p + "BulletRifle")
        .ref("Bulletshotgun", p + "Bulletshotgun")
        .ref("Bulletsmg", p + "Bulletsmg")
        .ref("Bulletsniper", p + "Bulletsniper")
        .ref("Muzzleflsheffect", p + "Muzzleflash")
        .ref("Hiteffect", p + "Hiteffect")
        .ref("Metaleffect", p + "Metaleffect")
        .ref("Granade1", p + "Granade1")
        .ref("Grande2", p + "Grande2")
        .ref("Expolosion1", p + "Expolosion1")
        .ref("Expolosion2", p + "Expolosion2");

    // The ray firer's own templates: bullet hole, dust and blood.
    sg::Node& hole = pool.child("Bullethole").active(false);
    hole.child("Decal")
        .pos(0, 0.004f, 0)
        .add("MeshRenderer")
        .set("mesh", "shape:plane/0.09,0.09/#151515")
        .set("castShadows", false);
    hole.add("Disableit").set("Timedelay", 8);
    // The assault firer's mark: a smaller, lighter chip that stays on the wall.
    sg::Node& chip = pool.child("Bulletmark").active(false);
    chip.child("Decal")
        .pos(0, 0.004f, 0)
        .add("MeshRenderer")
        .set("mesh", "shape:plane/0.06,0.06/#2a2622")
        .set("castShadows", false);
    // What a round does to what it strikes: dust off the ground, splinters off
    // timber, sparks off steel, chips off stone and concrete (the pieces' Surface).
    impactSound(effect(pool, "Dust", "DustPuff", 0.5f, 1.5f), "sounds/impact_dirt.wav", 0.8f);
    impactSound(effect(pool, "Woodchips", "DustPuff", 0.3f, 1.0f), "sounds/impact_wood.wav", 0.8f);
    impactSound(effect(pool, "Steelsparks", "Sparks", 0.6f, 0.8f), "sounds/impact_metal.wav", 0.8f);
    impactSound(effect(pool, "Stonechips", "DustPuff", 0.4f, 1.2f), "sounds/impact_stone.wav", 0.8f);
    effect(pool, "Blood", "BloodSpray", 0.6f, 1.2f);
}

void rayFirer(sg::Scene& s) {
    sg::Node* cam = s.find(ids::kMainCamera);
    if (!cam) {
        std::fprintf(stderr, "scenegen: no main camera (%s); the ray firer is left out\n", ids::kMainCamera.c_str());
        return;
    }
    const std::string p = ids::kPool + "/";
    // The assault rifles' firer: the same bullet, plus the second firer's
    // spread marks on walls. Made first so the sniper's firer is the one the
    // class-wide handle keeps.
    sg::Node& assault = cam->child("Rayfirer_Assault", ids::kAssaultRayFirer).pos(0, 0, 0.1f);
    assault.add("raycastfire")
        .ref("impactnormal", p + "Bullethole")
        .ref("impactnormalparticle", p + "Dust")
        .ref("impactwood", p + "Woodchips")
        .ref("impactmetal", p + "Steelsparks")
        .ref("impactstone", p + "Stonechips")
        .ref("BloodPart2", p + "Blood");
    assault.add("RayCastFire_Assault").set("inaccuracy", 0.035f).ref("impactnormal", p + "Bulletmark");
    cam->child("Rayfirer", ids::kRayFirer)
        .pos(0, 0, 0.1f)
        .add("raycastfire")
        .ref("impactnormal", p + "Bullethole")
        .ref("impactnormalparticle", p + "Dust")
        .ref("impactwood", p + "Woodchips")
        .ref("impactmetal", p + "Steelsparks")
        .ref("impactstone", p + "Stonechips")
        .ref("BloodPart2", p + "Blood");
}

/// The fire button also holds and lets go of an assault rifle's trigger
/// (CheckFire), after the controller's own handlers; each rifle takes the press
/// only while it is in the hands.
void bindHeldTrigger(sg::Scene& s, const std::vector<std::string>& rifles) {
    sg::Node* button = s.find("hud/fire");
    if (!button) {
        std::fprintf(stderr, "scenegen: no fire button (hud/fire); the assault rifles' held trigger is not bound\n");
        return;
    }
    sg::Comp& trigger = button->comp("EventTrigger");
    for (const char* event : {"pointerDown", "pointerUp"}) {
        sg::json list = trigger.toJson().value(event, sg::json::array());
        for (const std::string& id : rifles)
            list.push_back({{"target", sg::ref(id, "GenericShooter_Assault")},
                            {"method", "CheckFire"},
                            {"arg", std::string(event) == "pointerDown"}});
        trigger.set(event, list);
    }
}

}  // namespace

void buildWeapons(sg::Scene& s, const tables::Tables& tables) {
    effectPool(s);
    rayFirer(s);
    int missing = 0;
    std::vector<std::string> assaults;
    for (int gun = 0; gun < kGunCount; ++gun) {
        sg::Node* holder = s.find(ids::gunHolder(gun));
        if (!holder) {
            ++missing;
            continue;
        }
        const tables::Gun& row = tables.guns[std::size_t(gun)];
        const tables::GunModel& model = *tables.gunModel(row.model);
        if (row.type == "assault") {
            gunHolder(*holder, row, model, kAssaultHolder);
            assaults.push_back(holder->id());
        } else {
            gunHolder(*holder, row, model, kSniperHolder);
        }
    }
    bindHeldTrigger(s, assaults);
    if (missing)
        std::fprintf(stderr, "scenegen: %d gun holders are missing under the weapon root; those guns are left empty\n",
                     missing);
}
