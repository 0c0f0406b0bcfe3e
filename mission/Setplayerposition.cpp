#include "mission/Setplayerposition.h"

#include "mission/PlayerLink.h"

void Setplayerposition::start() {
    if (PlayerLink* player = PlayerLink::instance) player->Placeplayer(transform().position());
}
