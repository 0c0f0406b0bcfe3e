#include "game/GameClasses.h"

#include "platform/core/Registry.h"

namespace rl::game {

void registerClasses() {
    // Each game class is added here as it is written.
}

}  // namespace rl::game
