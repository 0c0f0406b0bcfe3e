#pragma once
// What scripted runs read from the user interface.
#include <string>

#include "platform/math/Math.h"

namespace rl {
class GameObject;
}

namespace rl::app::uiquery {
/// Centre of the object's UI rectangle in screen pixels (origin bottom-left).
bool screenCentre(GameObject* o, Vec2& out, std::string& err);
/// The string of the object's text label.
bool text(GameObject* o, std::string& out, std::string& err);
/// The fill amount of the object's image.
bool fill(GameObject* o, float& out, std::string& err);
}  // namespace rl::app::uiquery
