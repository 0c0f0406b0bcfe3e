#include "menus/Daynightlevel.h"

#include <cmath>

#include "enemies/CreateAIplayer.h"
#include "menus/Menupage.h"
#include "platform/core/Log.h"

void Daynightlevel::awake() {
    const bool night = Menupage::Nightmode;
    if (Daylook) Daylook->setActive(!night);
    if (Nightlook) Nightlook->setActive(night);
    if (night) rl::logInfo("Level ", gameObject()->name(), " plays at night");
    // The set's own creation step runs before its children's, so the spawners
    // are moved before they place their soldiers.
    if (Menupage::Checkistwoway) Sendtotheflanks();
}

int Daynightlevel::Sendtotheflanks() {
    if (!Enemies || Flankpoints.empty()) {
        rl::logWarning("Daynightlevel on \"", gameObject()->name(),
                       "\": no enemy group or no flank points; the level plays one way");
        return 0;
    }
    int spawners = 0, moved = 0;
    const int points = int(Flankpoints.size());
    for (rl::Transform* child : Enemies->transform().children()) {
        if (!child->gameObject()->getComponent<CreateAIplayer>()) continue;
        if (spawners++ % 2 == 0) continue;  // the first, third, ... keep the valley
        rl::GameObject* point = Flankpoints[std::size_t(moved % points)];
        if (!point) continue;
        // The first soldier at a flank point stands on it, later ones on a ring around it.
        const int ring = moved / points;
        const float a = 2.4f * float(ring), r = ring == 0 ? 0.0f : kFlankSpacing;
        const rl::Vec3 at = point->transform().position() + rl::Vec3{std::cos(a) * r, 0.3f, std::sin(a) * r};
        child->setPositionAndRotation(at, point->transform().rotation());
        ++moved;
    }
    rl::logInfo("Level ", gameObject()->name(), " plays two ways: ", moved, " of ", spawners,
                " soldiers come in from the flanks");
    return moved;
}
