#pragma once
// Prefab templates loaded by name from content/resources/<name>.json.
#include <string_view>

namespace rl {
class GameObject;
}

namespace rl::resources {

/// Loads (once per world, then cached) the prefab content/resources/<name>.json as a
/// template: its root sits, active itself, under an inactive holder object that is
/// kept across loads, so the template never runs. Copy it with World::instantiate,
/// which gives active copies. nullptr and one error line when the file is missing or
/// refused. `name` may hold folders ("Soldiers/Rifleman"), not "..".
GameObject* load(std::string_view name);
/// Forgets the cached templates (they are destroyed with the holder).
void clear();

}  // namespace rl::resources
