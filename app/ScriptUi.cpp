#include "app/ScriptUi.h"

#include "platform/core/Object.h"

namespace rl::app::uiquery {

#if defined(RL_HAS_UI)
#error "write the UI queries against the ui module"
#else
bool screenCentre(GameObject*, Vec2&, std::string& err) {
    err = "this build has no ui module";
    return false;
}
bool text(GameObject*, std::string&, std::string& err) {
    err = "this build has no ui module";
    return false;
}
bool fill(GameObject*, float&, std::string& err) {
    err = "this build has no ui module";
    return false;
}
#endif

}  // namespace rl::app::uiquery
