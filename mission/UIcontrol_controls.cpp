// The mission controller's on-screen buttons. The handlers move and fire
// nothing themselves: they set the class-wide input flags that the guns read
// every frame and the player body every physics step. In mission 1 the same
// presses walk the tutorial through its steps.
#include <type_traits>

#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "player/Virtualjoystick.h"
#include "player/playercontroller.h"

// The tutorial is written in its own file; until it is part of the build the
// tutorial branches below compile away and every mission plays as one without it.
#if __has_include("mission/Tutorial.h")
#include "mission/Tutorial.h"
#define RL_CONTROLS_HAVE_TUTORIAL 1
#else
#define RL_CONTROLS_HAVE_TUTORIAL 0
#endif

namespace {

// Sound cues of Othersoundclips played by the buttons.
constexpr int kCueZoomOut = 0;
constexpr int kCueZoomIn = 1;
constexpr int kCueCrouch = 5;
constexpr int kCueStandUp = 6;

// Seconds the zoom button stays dead at the tutorial's zoom-in step before it
// is offered again for zooming out.
constexpr float kTutorialZoomOutDelay = 2.0f;

void setCameraTrigger(const char* trigger) {
    playercontroller* body = playercontroller::Obj.get();
    if (body && body->Playercamanim) body->Playercamanim->setTrigger(trigger);
}

#if RL_CONTROLS_HAVE_TUTORIAL
// The tutorial's buttons are images; "catches touches" is the image's ray-cast
// target. A button held as an object is reached through its image.
template <class B>
rl::Image* buttonImage(B* b) {
    if (!b) return nullptr;
    if constexpr (std::is_base_of_v<rl::Image, B>)
        return b;
    else if constexpr (requires { b->template getComponent<rl::Image>(); })
        return b->template getComponent<rl::Image>();
    else
        return nullptr;
}
template <class B>
rl::Image* buttonImage(const rl::Ref<B>& b) {
    return buttonImage(b.get());
}
void catchesTouches(rl::Image* img, bool on) {
    if (img) img->raycastTarget = on;
}
void showButton(rl::Image* img) {
    if (!img) return;
    img->setEnabled(true);
    img->raycastTarget = true;
}
// The button fields are reached through a generic lambda so that a tutorial
// lacking one of them still compiles (the step then leaves that button alone).
#define RL_TUT_CATCHES(t, field, on)                                                       \
    [&](auto* tt) {                                                                        \
        if constexpr (requires { tt->field; }) catchesTouches(buttonImage(tt->field), on); \
    }(t)
#define RL_TUT_SHOW(t, field)                                                      \
    [&](auto* tt) {                                                                \
        if constexpr (requires { tt->field; }) showButton(buttonImage(tt->field)); \
    }(t)

Tutorial* asTutorial(rl::Component* c) { return dynamic_cast<Tutorial*>(c); }

void tutorialCall(rl::Component* t, const char* method, const rl::Arg& arg = rl::Arg::none()) {
    if (t) rl::registry::call(t, rl::intern(method), arg);
}
#endif

}  // namespace

rl::Component* UIcontrol::liveTutorial() const {
    rl::Component* t = _Tutorialref.get();
    if (!t) t = findByClass("Tutorial");
    // Outside mission 1 the tutorial switches its own object off and takes no part.
    if (!t || !t->gameObject() || !t->gameObject()->activeSelf()) return nullptr;
    return t;
}

void UIcontrol::Shootnow() {
    Enableshoot = true;
    Virtualjoystick::StoreFingerId1();
}

void UIcontrol::Stopshootnow() {
    Enableshoot = false;
    Virtualjoystick::Fingerid1 = -1;
#if RL_CONTROLS_HAVE_TUTORIAL
    if (Tutorial* t = asTutorial(liveTutorial()); t && t->count == 2) {
        t->count = 3;
        RL_TUT_CATCHES(t, Shootbtn, false);
        tutorialCall(t, "Enabletexts", rl::Arg(3));
    }
#endif
}

void UIcontrol::update() {
    // A desktop player's zoom key works like the zoom button, crosshair and cues included.
    if (rl::Input::getKeyDown(rl::Key::Z)) CheckZoomstatus();
}

void UIcontrol::CheckZoomstatus() {
    const bool wasZoomed = Enablezoom;
    Enablezoom = !wasZoomed;
    if (wasZoomed) {
        Playothersoundsource(kCueZoomOut);
        showCrosshair(true);
    } else {
        showCrosshair(false);
        Playothersoundsource(kCueZoomIn);
    }
#if RL_CONTROLS_HAVE_TUTORIAL
    if (Tutorial* t = asTutorial(liveTutorial())) {
        if (t->count == 3) {
            t->count = 4;
            RL_TUT_CATCHES(t, Zoombtn, false);
            tutorialCall(t, "Disablealltexts");
            t->invoke("Enablezoomoutbutton", kTutorialZoomOutDelay);
        } else if (t->count == 4) {
            t->count = 5;
            RL_TUT_CATCHES(t, Zoombtn, false);
            RL_TUT_SHOW(t, Jumpbtn);
            tutorialCall(t, "Enabletexts", rl::Arg(7));
        }
    }
#endif
}

void UIcontrol::CheckCrouchStatus() {
    const bool wasCrouching = CheckCrouch;
    CheckCrouch = !wasCrouching;
#if RL_CONTROLS_HAVE_TUTORIAL
    Tutorial* t = asTutorial(liveTutorial());
#endif
    if (wasCrouching) {
        setCameraTrigger("Normalmode");
#if RL_CONTROLS_HAVE_TUTORIAL
        if (t && t->count == 7) {
            t->count = 8;
            tutorialCall(t, "Enabletexts", rl::Arg(8));
            RL_TUT_CATCHES(t, Crouchbtn, false);
            RL_TUT_SHOW(t, Jumpbtn);
            tutorialCall(t, "Enabelallbuttons");
        }
#endif
        Playothersoundsource(kCueStandUp);
    } else {
        setCameraTrigger("Crouchmode");
#if RL_CONTROLS_HAVE_TUTORIAL
        if (t && t->count == 6) {
            t->count = 7;
            tutorialCall(t, "Enabletexts", rl::Arg(6));
        }
#endif
        Playothersoundsource(kCueCrouch);
    }
}

void UIcontrol::CheckJumpfunc() {
#if RL_CONTROLS_HAVE_TUTORIAL
    if (Tutorial* t = asTutorial(liveTutorial()); t && t->count == 5) {
        RL_TUT_SHOW(t, Crouchbtn);
        t->count = 6;
        tutorialCall(t, "Enabletexts", rl::Arg(5));
    }
#endif
    // Jumping out of the crouch only stands the player up.
    if (CheckCrouch) {
        CheckCrouchStatus();
        return;
    }
    CheckJump = true;
}

void UIcontrol::DisableJumpe() { CheckJump = false; }

void UIcontrol::CheckSlidervalue() {
    if (!_slidervalue) {
        rl::logWarning("UIcontrol.CheckSlidervalue: no slider in _slidervalue");
        return;
    }
    rl::logInfo("Sensitivityvalue", _slidervalue->value());
}

void UIcontrol::bindControls(rl::ClassBuilder<UIcontrol>& b) {
    b.method<&UIcontrol::Shootnow>("Shootnow");
    b.method<&UIcontrol::Stopshootnow>("Stopshootnow");
    b.method<&UIcontrol::CheckZoomstatus>("CheckZoomstatus");
    b.method<&UIcontrol::CheckCrouchStatus>("CheckCrouchStatus");
    b.method<&UIcontrol::CheckJumpfunc>("CheckJumpfunc");
    b.method<&UIcontrol::DisableJumpe>("DisableJumpe");
    b.method<&UIcontrol::CheckSlidervalue>("CheckSlidervalue");
}
