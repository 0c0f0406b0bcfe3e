#include "mission/Canvashandler.h"

#include "platform/ui/RectTransform.h"

void Canvashandler::onEnable() { setCanvasParts(true); }

void Canvashandler::onDisable() { setCanvasParts(false); }

void Canvashandler::setCanvasParts(bool on) {
    // Each part may be missing; the others are still switched.
    if (auto* c = getComponent<rl::Canvas>()) c->setEnabled(on);
    if (auto* r = getComponent<rl::GraphicRaycaster>()) r->setEnabled(on);
    if (auto* s = getComponent<rl::CanvasScaler>()) s->setEnabled(on);
}
