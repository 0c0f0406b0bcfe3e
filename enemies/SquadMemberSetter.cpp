#include "enemies/SquadMemberSetter.h"

#include "enemies/Braincore.h"

void SquadMemberSetter::bind(rl::ClassBuilder<SquadMemberSetter>& b) {
    b.field("captain", &SquadMemberSetter::captain);
    b.field("squadMembers", &SquadMemberSetter::squadMembers);
}

void SquadMemberSetter::awake() {
    if (captain) captain->Setleadermembers(squadMembers);
}

// Spawned soldiers exist only once their spawners have run: a setter that names
// spawners (by their soldiers) fills its list at start.
void SquadMemberSetter::start() {
    if (captain && captain->Squadmembers.size() != squadMembers.size()) captain->Setleadermembers(squadMembers);
}
