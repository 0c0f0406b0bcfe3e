/*
 * Runs the tutorial as a state machine on count: a report from a control, or a key read in update,
 * is checked against running() and the current step before it changes the step, the hint or the
 * buttons. The shooting step and the zoom-out hint arrive through timed calls, which check count
 * again when they fire. Whether a button is open is kept in its image's raycastTarget, which
 * Controlopen reads back for TutorialLink::open. The last step opens every control, brings in
 * Levelshandler's enemy group and has UIcontrol rewrite its counter.
 */
#include "mission/Tutorial.h"

#include "mission/GameVar.h"
#include "mission/Levelshandler.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

rl::Ref<Tutorial> Tutorial::Obj;

namespace {

// Hint indices by step: the texts are not in step order.
constexpr int kTextLook = 0, kTextMove = 1, kTextShoot = 2, kTextZoomIn = 3, kTextZoomOut = 4, kTextCrouch = 5,
              kTextStandUp = 6, kTextJump = 7, kTextDone = 8;

// raycastTarget does double duty: it lets the button take touches, and it is the open or closed
// state that Controlopen returns.
void catches(rl::Image* img, bool on) {
    if (img) img->raycastTarget = on;
}

/// Shows or hides a button's picture with the icon on it.
void showPicture(rl::Image* img, bool on) {
    // Switches only the graphics, so hiding a picture does not by itself close its control;
    // catches does that, and showButton needs both.
    if (!img) return;
    std::vector<rl::Graphic*> parts;
    img->gameObject()->getComponentsInChildren(parts, true);
    for (rl::Graphic* g : parts) g->setEnabled(on);
}

void showButton(rl::Image* img) {
    showPicture(img, true);
    catches(img, true);
}

bool desktopControls() { return GameVar::GameControlles == 1; }

}  // namespace

void Tutorial::bind(rl::ClassBuilder<Tutorial>& b) {
    b.field("Pausebtn", &Tutorial::Pausebtn);
    b.field("Joystickbtn", &Tutorial::Joystickbtn);
    b.field("Shootbtn", &Tutorial::Shootbtn);
    b.field("Zoombtn", &Tutorial::Zoombtn);
    b.field("Crouchbtn", &Tutorial::Crouchbtn);
    b.field("Jumpbtn", &Tutorial::Jumpbtn);
    b.field("count", &Tutorial::count);
    b.field("Alltutorialtexts", &Tutorial::Alltutorialtexts);
    b.field("Disablejoystick", &Tutorial::Disablejoystick);
    b.method<&Tutorial::Enabletexts>("Enabletexts");
    b.method<&Tutorial::Disablealltexts>("Disablealltexts");
    b.method<&Tutorial::Enableshootnow>("Enableshootnow");
    b.method<&Tutorial::Enablezoomoutbutton>("Enablezoomoutbutton");
    b.method<&Tutorial::EnableCrouchbutton>("EnableCrouchbutton");
    b.method<&Tutorial::Enabelallbuttons>("Enabelallbuttons");
}

void Tutorial::awake() {
    // In other missions the object goes inactive before instance is set, so TutorialLink::open
    // finds no tutorial here to hold a control back.
    if (UIcontrol::Levelselected != 1) {
        gameObject()->setActive(false);
        return;
    }
    Obj = this;
    instance = this;
    if (Alltutorialtexts.size() < 9)
        rl::logError("Tutorial: ", Alltutorialtexts.size(),
                     " hint texts; the steps need nine (indices 0 to 8). Missing hints are skipped");
}

void Tutorial::onDestroy() {
    // Cleared only while it still points here, so the late end of an old tutorial cannot wipe the
    // handle a newer one has set.
    if (instance == this) instance = nullptr;
}

// A world torn down at once frees its components without their destroy step.
Tutorial::~Tutorial() {
    if (instance == this) instance = nullptr;
}

// Once the panel is inactive this is false: Controlopen then lets every control through and the
// step reports do nothing.
bool Tutorial::running() const { return instance == this && gameObject() && gameObject()->activeInHierarchy(); }

void Tutorial::start() {
    // All six controls start closed, and jump and crouch are invisible as well until their steps.
    // Looking is not one of the six, so the first step needs nothing opened.
    for (rl::Image* b : {Pausebtn, Joystickbtn, Shootbtn, Zoombtn, Crouchbtn, Jumpbtn}) catches(b, false);
    showPicture(Jumpbtn, false);
    showPicture(Crouchbtn, false);
    Enabletexts(kTextLook);
}

void Tutorial::update() {
    if (!running() || !desktopControls()) return;
    using rl::Input;
    using rl::Key;
    if (count == 1) {
        for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow})
            if (Input::getKeyDown(k)) {
                Joystickpressed();
                // One report is enough: without the break, two movement keys going down in the
                // same frame would schedule two timed calls.
                break;
            }
    } else if (count == 2 && Input::getKeyUp(Key::F)) {
        Shootreleased();
    }
}

void Tutorial::Enabletexts(int Num) {
    Disablealltexts();
    if (Num < 0 || Num >= int(Alltutorialtexts.size()) || !Alltutorialtexts[std::size_t(Num)]) {
        rl::logWarning("Tutorial: no hint text ", Num, "; add it to Alltutorialtexts");
    } else {
        rl::GameObject* hint = Alltutorialtexts[std::size_t(Num)];
        hint->setActive(true);
        if (rl::Transform* d = hint->transform().find("Desktop")) d->gameObject()->setActive(desktopControls());
    }
    // Stands outside the branch above so that a missing hint text still opens its control;
    // otherwise the player could not finish the step.
    if (Num == kTextZoomIn) catches(Zoombtn, true);
    if (Num == kTextMove) catches(Joystickbtn, true);
}

void Tutorial::Disablealltexts() {
    for (rl::GameObject* t : Alltutorialtexts)
        if (t) t->setActive(false);
}

void Tutorial::Enableshootnow() {
    // Every press of the stick schedules one; only the first may move the steps
    // on, or a late one would take the player back to the shooting step.
    if (count != 1) return;
    Enabletexts(kTextShoot);
    count = 2;
    catches(Shootbtn, true);
    // The stick's image still catches touches from the moving step, so this flag alone is what
    // closes the stick until Enabelallbuttons clears it.
    Disablejoystick = true;
}

void Tutorial::Enablezoomoutbutton() {
    // If the zoom was toggled again during the delay, count is already 5 and a late call must not
    // bring the zoom-out hint back over the jump hint.
    if (count != 4) return;
    Enabletexts(kTextZoomOut);
    count = 4;
    catches(Zoombtn, true);
}

void Tutorial::EnableCrouchbutton() { showButton(Crouchbtn); }

void Tutorial::Enabelallbuttons() {
    for (rl::Image* b : {Pausebtn, Joystickbtn, Shootbtn, Zoombtn, Crouchbtn, Jumpbtn}) catches(b, true);
    showPicture(Jumpbtn, true);
    showPicture(Crouchbtn, true);
    Disablejoystick = false;
    Levelshandler* levels = Levelshandler::Obj.get();
    if (levels && levels->Level1players) {
        // They count themselves in as they start.
        UIcontrol::Waitingtarget = 0;
        // Waitingtarget is zeroed before the group comes on, because its spawners now add the same
        // kills to the target themselves.
        levels->Level1players->setActive(true);
    } else
        rl::logError("Tutorial: no Levelshandler with a Level1players group; mission 1's enemies stay away");
    // The group's spawners count themselves into the kill target as they start;
    // the counter is written again once they have.
    if (UIcontrol* u = UIcontrol::Obj.get()) u->callAfter<&UIcontrol::Settarget>(1.0f);
    callAfter<&Tutorial::Disablealltexts>(kLastHintSeconds);
}

bool Tutorial::Joystickfrozen() const { return running() && Disablejoystick; }

rl::Image* Tutorial::button(Tutorialcontrol c) const {
    switch (c) {
        case Tutorialcontrol::Pause:
            return Pausebtn;
        case Tutorialcontrol::Joystick:
            return Joystickbtn;
        case Tutorialcontrol::Shoot:
            return Shootbtn;
        case Tutorialcontrol::Zoom:
            return Zoombtn;
        case Tutorialcontrol::Crouch:
            return Crouchbtn;
        case Tutorialcontrol::Jump:
            return Jumpbtn;
    }
    // Reached only for a value outside the six controls; Controlopen treats the null as open.
    return nullptr;
}

bool Tutorial::Controlopen(Tutorialcontrol c) const {
    if (!running()) return true;
    // Tested before the image, whose raycastTarget is still true while the stick is frozen.
    if (c == Tutorialcontrol::Joystick && Disablejoystick) return false;
    rl::Image* b = button(c);
    // A button left unset in the scene reads as open, so the missing reference cannot lock its
    // control for the whole tutorial.
    return !b || b->raycastTarget;
}

void Tutorial::Lookdragged() {
    if (!running() || count != 0) return;
    count = 1;
    Enabletexts(kTextMove);
}

void Tutorial::Joystickpressed() {
    if (!running() || count != 1) return;
    // count stays 1 while the 3 s run, so the stick keeps working until Enableshootnow freezes it.
    callAfter<&Tutorial::Enableshootnow>(kShootStepDelay);
}

// Releasing fire and starting a reload both end up here. The first of them moves count to 3, so
// the other is ignored; hint 3 then opens the zoom button as the fire button closes.
void Tutorial::endShootStep() {
    if (!running() || count != 2) return;
    count = 3;
    catches(Shootbtn, false);
    Enabletexts(kTextZoomIn);
}

void Tutorial::Shootreleased() { endShootStep(); }
void Tutorial::Reloadstarted() { endShootStep(); }

void Tutorial::Zoomtoggled() {
    if (!running()) return;
    if (count == 3) {
        count = 4;
        // Zoom is closed for the 2 s without a hint, and Enablezoomoutbutton opens it again. The
        // next toggle then finds count at 4, moves it to 5 and brings in the jump button.
        catches(Zoombtn, false);
        Disablealltexts();
        callAfter<&Tutorial::Enablezoomoutbutton>(kZoomOutDelay);
    } else if (count == 4) {
        count = 5;
        catches(Zoombtn, false);
        showButton(Jumpbtn);
        Enabletexts(kTextJump);
    }
}

void Tutorial::Jumppressed() {
    if (!running() || count != 5) return;
    showButton(Crouchbtn);
    count = 6;
    Enabletexts(kTextCrouch);
}

void Tutorial::Crouched() {
    if (!running() || count != 6) return;
    count = 7;
    Enabletexts(kTextStandUp);
}

void Tutorial::Stoodup() {
    if (!running() || count != 7) return;
    count = 8;
    Enabletexts(kTextDone);
    catches(Crouchbtn, false);
    showButton(Jumpbtn);
    // Also times the removal of the closing hint just shown. No handler waits for count 8, so
    // later reports change nothing.
    Enabelallbuttons();
}
