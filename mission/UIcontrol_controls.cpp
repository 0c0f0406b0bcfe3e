// The mission controller's on-screen buttons. The handlers move and fire
// nothing themselves: they set the class-wide input flags that the guns read
// every frame and the player body every physics step. In mission 1 the same
// presses walk the tutorial through its steps.
#include "mission/SoundCues.h"
#include "mission/TutorialLink.h"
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
    if (TutorialLink* t = TutorialLink::instance) t->Shootreleased();
}

void UIcontrol::update() {
    // A desktop player's keys work like the buttons, cues and tutorial steps
    // included, and like them wait until the tutorial opens them: Z zooms, the
    // space bar jumps (or stands up), C crouches.
    using rl::Input;
    using rl::Key;
    if (Input::getKeyDown(Key::Z) && TutorialLink::open(Tutorialcontrol::Zoom)) CheckZoomstatus();
    if (Input::getKeyDown(Key::Space) && TutorialLink::open(Tutorialcontrol::Jump)) CheckJumpfunc();
    if (Input::getKeyUp(Key::Space)) DisableJumpe();
    if (Input::getKeyDown(Key::C) && TutorialLink::open(Tutorialcontrol::Crouch)) CheckCrouchStatus();
    padControls();
    fitViewToScope();
}

void UIcontrol::padControls() {
    // A pad works like the buttons as well: the right trigger fires while pulled,
    // the left one zooms, the bottom face button jumps, the right one crouches and
    // start pauses and resumes. The triggers have a little play so a resting finger
    // neither fires nor stops.
    using rl::Input;
    using rl::PadAxis;
    using rl::PadButton;
    if (!Input::padConnected()) {
        if (m_padFiring) Stopshootnow();
        m_padFiring = m_padZooming = false;
        return;
    }
    const float fire = Input::getPadAxis(PadAxis::RightTrigger), zoom = Input::getPadAxis(PadAxis::LeftTrigger);
    if (!m_padFiring && fire > 0.5f && TutorialLink::open(Tutorialcontrol::Shoot)) {
        m_padFiring = true;
        Shootnow();
    } else if (m_padFiring && fire < 0.3f) {
        m_padFiring = false;
        Stopshootnow();
    }
    if (!m_padZooming && zoom > 0.5f) {
        m_padZooming = true;
        if (TutorialLink::open(Tutorialcontrol::Zoom)) CheckZoomstatus();
    } else if (m_padZooming && zoom < 0.3f) {
        m_padZooming = false;
    }
    if (Input::getPadButtonDown(PadButton::South) && TutorialLink::open(Tutorialcontrol::Jump)) CheckJumpfunc();
    if (Input::getPadButtonUp(PadButton::South)) DisableJumpe();
    if (Input::getPadButtonDown(PadButton::East) && TutorialLink::open(Tutorialcontrol::Crouch)) CheckCrouchStatus();
    if (Input::getPadButtonDown(PadButton::Start)) {
        if (Pauseset && Pauseset->activeSelf())
            Hidepauseset();
        else if (Allcontrols && Allcontrols->activeInHierarchy() && TutorialLink::open(Tutorialcontrol::Pause))
            Showpauseset();
    }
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
    if (TutorialLink* t = TutorialLink::instance) t->Zoomtoggled();
}

void UIcontrol::CheckCrouchStatus() {
    const bool wasCrouching = CheckCrouch;
    CheckCrouch = !wasCrouching;
    TutorialLink* t = TutorialLink::instance;
    if (wasCrouching) {
        setCameraTrigger("Normalmode");
        if (t) t->Stoodup();
        Playothersoundsource(soundcue::StandUp);
    } else {
        setCameraTrigger("Crouchmode");
        if (t) t->Crouched();
        Playothersoundsource(soundcue::Crouch);
    }
}

void UIcontrol::CheckJumpfunc() {
    if (TutorialLink* t = TutorialLink::instance) t->Jumppressed();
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
