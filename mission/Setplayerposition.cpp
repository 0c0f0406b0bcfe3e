/*
 * Moves the player body to this object's position at start, then checks the height of its feet on
 * each physics step and repeats the move after a fall; with no body, both do nothing.
 */
#include "mission/Setplayerposition.h"

#include "mission/PlayerLink.h"
#include "platform/core/Log.h"

void Setplayerposition::bind(rl::ClassBuilder<Setplayerposition>& b) {
    b.field("Lowestground", &Setplayerposition::Lowestground);
}

void Setplayerposition::start() {
    if (PlayerLink* player = PlayerLink::instance) player->Placeplayer(transform().position());
}

void Setplayerposition::fixedUpdate() {
    PlayerLink* player = PlayerLink::instance;
    if (!player) return;
    const float y = player->Playerposition().y;
    // With the default ground of -100 and the margin of 5, feet at -105 are still accepted and
    // -105.1 is put back.
    if (y >= Lowestground - kFallMargin) return;
    rl::logWarning("the player fell below the level's lowest ground (y ", y, ", ground ", Lowestground,
                   "); put back on the start");
    player->Placeplayer(transform().position());
}
