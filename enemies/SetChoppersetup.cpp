/*
 * Keeps the helicopter back until it is the only enemy left. start counts it into the kill target
 * before it exists, and Soldierdown compares the kills with that target; on a match it calls
 * CreateChopperNow, then shows the warning and the caption.
 */
#include "enemies/SetChoppersetup.h"

#include "enemies/Choppergun.h"
#include "mission/Captions.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/Resources.h"

rl::Ref<SetChoppersetup> SetChoppersetup::Obj;

void SetChoppersetup::bind(rl::ClassBuilder<SetChoppersetup>& b) {
    b.field("Chopperhealth", &SetChoppersetup::Chopperhealth);
    b.field("Chopperobj", &SetChoppersetup::Chopperobj);
    b.method<&SetChoppersetup::CreateChopperNow>("CreateChopperNow");
}

void SetChoppersetup::awake() { Obj = this; }

// Because of this extra one, killing all the soldiers leaves the count one short of the target.
void SetChoppersetup::start() { UIcontrol::Leveltarget += 1; }

void SetChoppersetup::CreateChopperNow() {
    rl::GameObject* tpl = rl::resources::load("Chopper");
    if (!tpl || !world()) {
        rl::logError("SetChoppersetup \"", name(), "\": no \"Chopper\" resource; the mission's last enemy never comes");
        return;
    }
    Chopperobj = world()->instantiate(tpl, transform().position(), rl::Quat{});
    if (!Chopperobj) return;
    // Before the helicopter's own start step, which takes its health as the full health.
    if (Choppergun* gun = Chopperobj->getComponent<Choppergun>()) gun->Health = Chopperhealth;
    rl::logInfo("Helicopter called in at ", transform().position().x, ", ", transform().position().y, ", ",
                transform().position().z, " with ", Chopperhealth, " health");
}

void SetChoppersetup::Soldierdown() {
    SetChoppersetup* spawner = Obj.get();
    // The kill must already be counted when this runs. With six soldiers the target is 7, so the
    // call at 6 kills brings the helicopter and those at 1 to 5 return here.
    if (!spawner || UIcontrol::Noofenemieskilled != UIcontrol::Leveltarget - 1) return;
    spawner->CreateChopperNow();
    if (UIcontrol* u = UIcontrol::Obj.get(); u && u->Chopperalertmessageobj) u->Chopperalertmessageobj->setActive(true);
    // Heard before it is seen: the rotor's approach, for those who cannot hear it.
    Captions::Say("Helicopter coming");
}
