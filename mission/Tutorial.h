#pragma once
// Mission 1's walk through the controls: look, move, shoot, zoom in, zoom out,
// jump, crouch and stand up, one hint text and one control at a time. It lives
// on a panel of the mission's controls; in any other mission it switches its own
// object off when created and takes no part.
//
// The steps are advanced by the controls themselves (the look controller, the
// stick, the buttons and the guns), which report through TutorialLink; each
// report acts only at the step waiting for it. The hint texts show in the order
// 0, 1, 2, 3, 4, 7, 5, 6, 8: the text index is the array index, not the step.
// When the last step is reached every control works again and the mission's
// first enemy group comes in.
//
// Played with mouse and keyboard, each hint also shows its "Desktop" child,
// which names the keys, and the movement keys and releasing F count like the
// stick and the fire button.
#include <vector>

#include "mission/TutorialLink.h"
#include "platform/core/Registry.h"

namespace rl {
class Image;
}

class Tutorial : public rl::Component, public TutorialLink {
    RL_CLASS(Tutorial, rl::Component)
public:
    static void bind(rl::ClassBuilder<Tutorial>& b);

    /// Seconds from a press of the stick to the shooting step.
    static constexpr float kShootStepDelay = 3.0f;
    /// Seconds without any hint after zooming in, before zooming out is offered.
    static constexpr float kZoomOutDelay = 2.0f;
    /// Seconds the closing hint stays up once every control works.
    static constexpr float kLastHintSeconds = 4.0f;
    /// Pixels a look drag must move to count.
    static constexpr float kLookPixels = 10.0f;

    /// The mission-1 tutorial; set when it is created in mission 1.
    static rl::Ref<Tutorial> Obj;

    rl::Image* Pausebtn = nullptr;
    rl::Image* Joystickbtn = nullptr;
    rl::Image* Shootbtn = nullptr;
    rl::Image* Zoombtn = nullptr;
    rl::Image* Crouchbtn = nullptr;
    rl::Image* Jumpbtn = nullptr;
    /// The step counter, 0 to 8; only grows.
    int count = 0;
    /// The hint texts, at least nine; one shown at a time, or none.
    std::vector<rl::GameObject*> Alltutorialtexts;
    /// The stick stays centred whatever the touch.
    bool Disablejoystick = false;

    ~Tutorial() override;

    void awake() override;
    void start() override;
    /// Desktop keys: the movement keys at the moving step, F released at the shooting step.
    void update() override;
    void onDestroy() override;

    /// Hides every hint, then shows hint `Num`; hint 1 opens the stick, hint 3 the zoom button.
    void Enabletexts(int Num);
    void Disablealltexts();
    /// Timed call after the stick was pressed: the shooting step.
    void Enableshootnow();
    /// Timed call 2 s after zooming in: the zoom-out step.
    void Enablezoomoutbutton();
    /// Shows the crouch button and lets it catch touches (for scene bindings).
    void EnableCrouchbutton();
    /// The end: every control works, the stick moves again, the first enemies come in.
    void Enabelallbuttons();

    // TutorialLink
    int Step() const override { return count; }
    bool Joystickfrozen() const override;
    bool Controlopen(Tutorialcontrol c) const override;
    void Lookdragged() override;
    void Joystickpressed() override;
    void Shootreleased() override;
    void Reloadstarted() override;
    void Zoomtoggled() override;
    void Jumppressed() override;
    void Crouched() override;
    void Stoodup() override;

private:
    bool running() const;
    rl::Image* button(Tutorialcontrol c) const;
    void endShootStep();
};
