// What the menu's variants change in a level set, beside its night look: played
// two ways, every second soldier comes in from one of the two flank points made
// here, on the player's ridge left and right of the start, out of its first view
// and facing the player (the set's Daynightlevel moves the spawners there).
#include <cmath>
#include <cstdio>
#include <string>

#include "Ids.h"
#include "Sections.h"

void buildLevelVariants(sg::Scene& s) {
    int skipped = 0;
    for (int m = 1; m <= kMissionCount; ++m) {
        sg::Node* set = s.find(ids::levelSet(m));
        sg::Node* start = s.find(ids::levelStart(m));
        sg::Node* enemies = s.find(ids::levelSet(m) + "/enemies");
        if (!set || !start || !enemies) {
            ++skipped;
            continue;
        }
        const sg::json at = start->toJson().value("position", sg::json::array({0, 0, 0}));
        const float sx = at[0].get<float>(), sz = at[2].get<float>();
        sg::Node& flanks = set->child("Flankpoints");
        sg::json refs = sg::json::array();
        for (int side = 0; side < 2; ++side) {
            const float fx = sx + (side == 0 ? -38.0f : 38.0f), fz = sz + 20.0f;
            const float yaw = std::atan2(sx - fx, sz - fz) * 57.2958f;
            sg::Node& f = flanks.child("Flankpoint" + std::to_string(side + 1));
            f.pos(fx, levelGroundHeight(m, fx, fz), fz).rot(0, yaw, 0);
            refs.push_back(sg::ref(f.id()));
        }
        set->comp("Daynightlevel").ref("Enemies", enemies->id()).set("Flankpoints", refs);
    }
    if (skipped)
        std::fprintf(stderr, "scenegen: %d level sets lack a start or an enemy group; they play one way only\n",
                     skipped);
}
