#include "mission/PlayerLink.h"

#include "platform/core/World.h"

namespace playerlink {

rl::Component* find(rl::World* world) {
    static rl::Ref<rl::Component> cached;
    if (rl::Component* c = cached.get(); c && c->world() == world) return c;
    cached = nullptr;
    if (!world) return nullptr;
    const rl::ClassInfo* cls = rl::registry::find(kPlayerClass);
    if (!cls) return nullptr;
    for (rl::GameObject* o : world->objects()) {
        if (!o || o->destroyed()) continue;
        if (rl::Component* c = o->getComponent(cls)) {
            cached = c;
            return c;
        }
    }
    return nullptr;
}

}  // namespace playerlink
