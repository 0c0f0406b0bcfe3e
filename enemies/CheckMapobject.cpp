/*
 * Keeps a map icon over its object, or on a circle round the player when the object is farther off
 * than kRim. start() places the icon, finds the player and detaches the icon, after which
 * lateUpdate() has to set its world position each frame and onDestroy() has to remove it.
 */
#include "enemies/CheckMapobject.h"

#include "mission/Gamesettings.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/Render.h"
#include "player/playercontroller.h"

void CheckMapobject::bind(rl::ClassBuilder<CheckMapobject>& b) {
    b.field("Playerobj", &CheckMapobject::Playerobj);
    b.field("Iconobj", &CheckMapobject::Iconobj);
    b.field("DontChecknow", &CheckMapobject::DontChecknow);
    b.method<&CheckMapobject::Hideicon>("Hideicon");
}

rl::Vec3 CheckMapobject::Iconposition(rl::Vec3 player, rl::Vec3 object) {
    rl::Vec3 off = player - object;
    // With the player at x = 0 and the object at x = 100, off is -100, is cut to -38, and the icon
    // lands at x = 38.
    if (off.sqrLength() > kRim * kRim) off = off.normalized() * kRim;
    return player - off;
}

void CheckMapobject::start() {
    if (Iconobj) Iconobj->transform().setPosition(transform().position());
    if (playercontroller* p = playercontroller::Obj.get()) Playerobj = p->gameObject();
    if (Iconobj) Iconobj->transform().setParent(nullptr, true);
    // The colour-safe palette: the marker glows in its colour whatever the mesh's
    // own (black surface, the colour added after lighting, no fog on the map).
    if (Iconobj && Gamesettings::on(Gamesettings::Colourblind))
        if (rl::MeshRenderer* r = Iconobj->getComponent<rl::MeshRenderer>()) {
            // One material is shared by the recoloured icons, so setting its colour below also
            // changes the icons that received it earlier.
            static std::shared_ptr<rl::Material> safe;
            if (!safe) {
                safe = rl::Material::make(rl::Color(0, 0, 0, 1), true);
                safe->fog = false;
            }
            safe->emissive = Gamesettings::Enemymarkercolour();
            r->setMaterial(safe);
        }
}

void CheckMapobject::lateUpdate() {
    if (DontChecknow || !Iconobj || !Playerobj) return;
    const rl::Vec3 p = Playerobj->transform().position();
    playerpos = p - transform().position();
    newpos = playerpos.sqrLength() > kRim * kRim ? playerpos.normalized() * kRim : playerpos;
    Iconobj->transform().setPosition(p - newpos);
}

void CheckMapobject::onDestroy() {
    // The detached icon goes with its object.
    if (Iconobj && world()) world()->destroy(Iconobj);
    Iconobj = nullptr;
}

void CheckMapobject::Hideicon() {
    if (Iconobj) Iconobj->setActive(false);
    DontChecknow = true;
}
