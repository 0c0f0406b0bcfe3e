#include "mission/Setplayerposition.h"

#include "mission/PlayerLink.h"

void Setplayerposition::start() {
    if (rl::Component* player = playerlink::find(world())) player->transform().setPosition(transform().position());
}
