/*
 * Each query returns true with `out` filled in, or false with the reason as a phrase in `err` and
 * `out` untouched. None of them tests `o` for null, so the object must be found first.
 */
#include "app/ScriptUi.h"

#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace rl::app::uiquery {

bool screenCentre(GameObject* o, Vec2& out, std::string& err) {
    if (!o->activeInHierarchy()) {
        err = "it is inactive, so it cannot be pressed";
        return false;
    }
    Rect r = ::rl::ui::screenRectOf(o);
    // An empty rectangle would still give a centre, but no point of the element lies there.
    if (r.width <= 0 || r.height <= 0) {
        err = "it has no area on screen (is it under a canvas?)";
        return false;
    }
    out = r.center();
    return true;
}
bool text(GameObject* o, std::string& out, std::string& err) {
    auto* t = o->getComponent<::rl::Text>();
    if (!t) {
        err = "it has no Text";
        return false;
    }
    out = t->text();
    return true;
}
bool fill(GameObject* o, float& out, std::string& err) {
    auto* i = o->getComponent<::rl::Image>();
    if (!i) {
        err = "it has no Image";
        return false;
    }
    out = i->fillAmount();
    return true;
}

}  // namespace rl::app::uiquery
