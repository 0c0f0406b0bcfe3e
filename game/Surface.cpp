/*
 * Turns a scene's surface word into a SurfaceKind once, on awake, and answers which kind a struck
 * object has.
 */
#include "game/Surface.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace rl::game {

bool Surface::parse(const std::string& word, SurfaceKind& out) {
    static const char* const kWords[] = {"dirt", "wood", "metal", "stone"};
    // The index doubles as the enum value, so kWords must keep SurfaceKind's order: "metal" is
    // found at 2, which is Metal. Matching is case-sensitive.
    for (int i = 0; i < int(SurfaceKind::Count); ++i)
        if (word == kWords[i]) {
            out = SurfaceKind(i);
            return true;
        }
    return false;
}

void Surface::awake() {
    if (!parse(Kind, m_kind)) {
        logWarning("Surface on \"", gameObject()->name(), "\": unknown kind \"", Kind, "\"; taken as dirt");
        m_kind = SurfaceKind::Dirt;
    }
}

SurfaceKind Surface::of(const GameObject* o) {
    if (!o) return SurfaceKind::Dirt;
    const Surface* s = o->getComponentInParent<Surface>();
    return s ? s->kind() : SurfaceKind::Dirt;
}

}  // namespace rl::game
