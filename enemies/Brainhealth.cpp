#include "enemies/Brainhealth.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "enemies/Braincore.h"
#include "enemies/SetChoppersetup.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "player/playercontroller.h"

namespace {
const rl::NameId kBrainhitId = rl::intern("Brainhit");
const rl::NameId kBraindiedId = rl::intern("Braindied");
const rl::NameId kDisableallcomponentsId = rl::intern("Disableallcomponents");
const rl::NameId kDisablemapiconId = rl::intern("Disablemapicon");
}  // namespace

void Brainhealth::bind(rl::ClassBuilder<Brainhealth>& b) {
    b.field("health", &Brainhealth::health);
    b.field("shields", &Brainhealth::shields);
    b.field("Countskill", &Brainhealth::Countskill);
    b.field("Bodyremovaldelay", &Brainhealth::Bodyremovaldelay);
    b.method<&Brainhealth::Sethealth>("Sethealth");
    b.method<&Brainhealth::Applydamage>("Applydamage");
    b.method<&Brainhealth::Areadamage>("Areadamage");
    b.method<&Brainhealth::Completedeath>("Completedeath");
}

void Brainhealth::Sethealth(float h) { health = h; }

namespace {
/// Calls a by-name operation on every component of `o` that has it (no receiver needed).
void callOn(rl::GameObject* o, rl::NameId method) {
    if (o) o->sendMessage(method);
}
/// The health part sits on the soldier's own root object.
rl::GameObject* soldierRoot(rl::Component* c) { return c->gameObject(); }
}  // namespace

void Brainhealth::Areadamage(float damage) {
    // At most one area hit a frame: one blast reaches a soldier through several hit boxes.
    const std::uint64_t frame = rl::Time::frameCount();
    if (frame == m_areaFrame) return;
    m_areaFrame = frame;
    Damage(damage, false);
}

void Brainhealth::Damage(float damage, bool isShot) {
    // A dead soldier's body takes no more damage: its death counted once.
    if (health <= 0) return;
    float left = damage;
    if (shields > 0) {
        float absorbed = std::min(shields, left);
        shields -= absorbed;
        left -= absorbed;
    }
    health -= left;
    if (health > 0) {
        soldierRoot(this)->sendMessage(kBrainhitId);
        return;
    }
    if (!Countskill) {
        Completedeath();
        return;
    }
    if (UIcontrol::Countkill() && isShot) {
        // The mission's last kill by a shot waits for the final-bullet camera.
        rl::GameObject* root = soldierRoot(this);
        callOn(root, kDisableallcomponentsId);
        if (Braincore* core = root->getComponentInChildren<Braincore>(true)) core->Enableparts(false);
        UIcontrol::Enablezoom = false;
        playercontroller* body = playercontroller::Obj.get();
        if (body && body->Finalset) {
            body->Enablefinalbulletnow();
            return;
        }
        // No final-bullet camera in this scene: the death completes now and the
        // mission is won when that camera would have ended, 3 s later.
        Completedeath();
        if (UIcontrol* u = UIcontrol::Obj.get()) u->callAfter<&UIcontrol::ShowLevelComplete>(kNoFinalBulletDelay);
        return;
    }
    Completedeath();
}

void Brainhealth::ownDeath() {
    rl::GameObject* root = soldierRoot(this);
    if (Braincore* core = root->getComponentInChildren<Braincore>(true)) core->Enableparts(false);
    // Kinematic bones become a ragdoll; a body without bones tips over.
    std::vector<rl::Rigidbody*> bodies;
    root->getComponentsInChildren<rl::Rigidbody>(bodies, true);
    for (rl::Rigidbody* rb : bodies) rb->setIsKinematic(false);
    if (bodies.empty()) root->transform().rotate({0, 0, 90}, true);
    root->sendMessage(kBraindiedId);
    if (Bodyremovaldelay >= 0 && world()) world()->destroy(root, Bodyremovaldelay);
    // Formatted on the stack: a death in a running fight allocates nothing for its line.
    char line[128];
    const std::string& name = root->name();
    const int n = std::snprintf(line, sizeof line, "Soldier down: %.*s", int(std::min<std::size_t>(name.size(), 100)),
                                name.data());
    rl::logLine(rl::LogLevel::Log, std::string_view(line, std::size_t(std::max(0, n))));
}

void Brainhealth::Completedeath() {
    // The final-bullet camera and a later blast may both ask; the body dies once.
    if (m_deaths > 0) return;
    ++m_deaths;
    ownDeath();
    if (Countskill) {
        SetChoppersetup::Soldierdown();
        callOn(soldierRoot(this), kDisablemapiconId);
    }
    setEnabled(false);
}
