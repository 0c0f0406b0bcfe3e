#pragma once
// How the mission side reaches the player body without knowing its class: the
// body is the live component registered as "playercontroller", and it is called
// through its by-name operations (the resume offer revives it with "Revivenow").
#include "platform/core/Registry.h"

namespace rl {
class World;
}

namespace playerlink {

/// Name of the player body's class in the class registry.
inline constexpr const char* kPlayerClass = "playercontroller";
/// By-name operation of the player body: clears its death and sets its hit points.
inline constexpr const char* kReviveMethod = "Revivenow";

/// The player body of `world` (active or not), or nullptr when none exists.
rl::Component* find(rl::World* world);

}  // namespace playerlink
