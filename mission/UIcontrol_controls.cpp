// The mission controller's on-screen buttons. The handlers move and fire
// nothing themselves: they set the class-wide input flags that the guns read
// every frame and the player body every physics step.
#include "mission/SoundCues.h"
#include "mission/UIcontrol.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "player/Virtualjoystick.h"
#include "player/playercontroller.h"

namespace {

void setCameraTrigger(const char* trigger) {
    playercontroller* body = playercontroller::Obj.get();
    if (body && body->Playercamanim) body->Playercamanim->setTrigger(trigger);
}

}  // namespace

void UIcontrol::Shootnow() {
    Enableshoot = true;
    Virtualjoystick::StoreFingerId1();
}

void UIcontrol::Stopshootnow() {
    Enableshoot = false;
    Virtualjoystick::Fingerid1 = -1;
}

void UIcontrol::update() {
    // A desktop player's zoom key works like the zoom button, crosshair and cues included.
    if (rl::Input::getKeyDown(rl::Key::Z)) CheckZoomstatus();
}

void UIcontrol::CheckZoomstatus() {
    const bool wasZoomed = Enablezoom;
    Enablezoom = !wasZoomed;
    if (wasZoomed) {
        Playothersoundsource(soundcue::ZoomOut);
        showCrosshair(true);
    } else {
        showCrosshair(false);
        Playothersoundsource(soundcue::ZoomIn);
    }
}

void UIcontrol::CheckCrouchStatus() {
    const bool wasCrouching = CheckCrouch;
    CheckCrouch = !wasCrouching;
    if (wasCrouching) {
        setCameraTrigger("Normalmode");
        Playothersoundsource(soundcue::StandUp);
    } else {
        setCameraTrigger("Crouchmode");
        Playothersoundsource(soundcue::Crouch);
    }
}

void UIcontrol::CheckJumpfunc() {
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
