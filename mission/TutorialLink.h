#pragma once
// How the on-screen controls, the look controller, the stick and the guns reach
// the mission-1 tutorial. The tutorial implements this and sets
// `TutorialLink::instance` when it is created in mission 1 (clearing it when it
// is destroyed); in every other mission the handle is null and every caller
// skips its tutorial step.
//
// `open` is the one question every control asks before it acts, so it also
// holds every control back while the player lies dead on the resume offer:
// the death closes it and the revive opens it again.
//
// Each event acts only at the step that waits for it and is ignored at any
// other step, so callers report what happened and never look at the counter.

#include "mission/PlayerLink.h"

/// The six controls the tutorial opens one at a time.
enum class Tutorialcontrol : int { Pause, Joystick, Shoot, Zoom, Crouch, Jump };

class TutorialLink {
public:
    virtual ~TutorialLink() = default;

    /// The running tutorial, or null (every mission but the first).
    static TutorialLink* instance;

    /// True when the player is alive and no tutorial holds `c` back: the desktop
    /// keys ask this before acting like the control's button, and the guns and
    /// the body before acting on a button or stick that is held down.
    static bool open(Tutorialcontrol c) {
        const PlayerLink* body = PlayerLink::instance;
        if (body && body->Hitpoints() <= 0) return false;
        return !instance || instance->Controlopen(c);
    }

    /// The step counter, 0 (look) to 8 (done).
    virtual int Step() const = 0;
    /// The stick is held centred (from the shooting step until the end).
    virtual bool Joystickfrozen() const = 0;
    /// The control's button catches touches now.
    virtual bool Controlopen(Tutorialcontrol c) const = 0;

    /// A look drag moved more than 10 pixels (step 0).
    virtual void Lookdragged() = 0;
    /// The stick was pressed (step 1): the shooting step follows 3 s later.
    virtual void Joystickpressed() = 0;
    /// The fire button was released (step 2).
    virtual void Shootreleased() = 0;
    /// A gun started a reload (step 2, like releasing the fire button).
    virtual void Reloadstarted() = 0;
    /// The zoom button toggled the zoom (steps 3 and 4).
    virtual void Zoomtoggled() = 0;
    /// The jump button was pressed (step 5).
    virtual void Jumppressed() = 0;
    /// The crouch button crouched the player (step 6).
    virtual void Crouched() = 0;
    /// The player stood up from the crouch (step 7): every control opens and
    /// the mission's enemies come in.
    virtual void Stoodup() = 0;
};
