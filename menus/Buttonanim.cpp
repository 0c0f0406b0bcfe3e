/*
 * Animates button scale with tweens: one class grows a button when it is enabled, the other
 * answers press and release.
 */
#include "menus/Buttonanim.h"

#include "platform/tween/Tween.h"

namespace tw = rl::tween;

void Buttonanim::onEnable() {
    const rl::Vec3 s = transform().localScale();
    tw::scaleFrom(gameObject(), {0, 0, s.z}, kGrowSeconds, delayvalue, tw::Ease::OutBack);
}

void Buttonanim::onDisable() {
    // Stopped before the reset, so a half-finished tween cannot overwrite the resting scale that
    // the next onEnable reads.
    tw::stop(gameObject());
    transform().setLocalScale({1, 1, 1});
}

void UIButtonClickAnimation::onEnable() { scalevalues = transform().localScale(); }

void UIButtonClickAnimation::onDisable() {
    if (tw::countAll() > 0) tw::stop(gameObject());
    transform().setLocalScale(scalevalues);
}

void UIButtonClickAnimation::onPointerDown(const rl::PointerEvent&) {
    tw::scaleFrom(gameObject(), scalevalues * 0.75f, 0.1f, 0, tw::Ease::Linear);
}

void UIButtonClickAnimation::onPointerUp(const rl::PointerEvent&) {
    tw::scaleTo(gameObject(), scalevalues, 0.1f, 0.1f, tw::Ease::OutBounce);
}
