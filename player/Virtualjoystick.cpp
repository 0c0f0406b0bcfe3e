/*
 * Turns pointer events on the stick into a movement vector and hands that vector out per axis.
 * Pressing runs the same path as dragging, so vector and knob are right from the first touch, and
 * releasing zeroes both. The moving flag and the finger ids are static, so they are shared by all
 * sticks and can be read without an instance.
 */
#include "player/Virtualjoystick.h"

#include "mission/TutorialLink.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

bool Virtualjoystick::isJoystickmoving = false;
int Virtualjoystick::Fingerid = -1;
int Virtualjoystick::Fingerid1 = -1;

void Virtualjoystick::bind(rl::ClassBuilder<Virtualjoystick>& b) {
    b.field("Joystickimage", &Virtualjoystick::Joystickimage);
    b.method<&Virtualjoystick::StoreFingerId>("StoreFingerId");
}

// The last entry of the touch list is taken as the finger that just went down; with no touches the
// result is -1.
static int lastTouchFinger() {
    const int n = rl::Input::touchCount();
    return n > 0 ? rl::Input::touch(n - 1).fingerId : -1;
}

static float keyAxis(const char* axis) {
    return TutorialLink::open(Tutorialcontrol::Joystick) ? rl::Input::getAxis(axis) : 0.0f;
}

// Each axis falls back on its own: with the stick pushed straight up, x is 0 and the Horizontal
// keys still steer.
float Virtualjoystick::Horizontal() const { return inputvector.x != 0 ? inputvector.x : keyAxis("Horizontal"); }

float Virtualjoystick::Vertical() const { return inputvector.z != 0 ? inputvector.z : keyAxis("Vertical"); }

void Virtualjoystick::StoreFingerId() { Fingerid = lastTouchFinger(); }
void Virtualjoystick::StoreFingerId1() { Fingerid1 = lastTouchFinger(); }

void Virtualjoystick::start() { Bgimage = getComponent<rl::Image>(); }

void Virtualjoystick::centreKnob() {
    if (Joystickimage)
        if (rl::RectTransform* k = Joystickimage->rectTransform()) k->setAnchoredPosition({0, 0});
}

void Virtualjoystick::onPointerDown(const rl::PointerEvent& e) {
    onDrag(e);
    isJoystickmoving = true;
    StoreFingerId();
    if (TutorialLink* t = TutorialLink::instance) t->Joystickpressed();
}

void Virtualjoystick::onDrag(const rl::PointerEvent& e) {
    if (TutorialLink* t = TutorialLink::instance; t && t->Joystickfrozen()) {
        inputvector = rl::Vec3::zero();
        centreKnob();
        return;
    }
    if (!Bgimage) Bgimage = getComponent<rl::Image>();
    rl::RectTransform* bg = Bgimage ? Bgimage->rectTransform() : getComponent<rl::RectTransform>();
    if (!bg) return;
    rl::Vec2 q;
    if (!rl::ui::screenPointToLocalPointInRectangle(bg, e.position, q)) return;
    const rl::Rect r = bg->rect();
    if (r.width <= 0 || r.height <= 0) return;
    q.x /= r.width;
    q.y /= r.height;
    // With the pivot at the bottom-right corner, q spans [-1, 0] x [0, 1]; this maps it onto [-1, 1]^2.
    inputvector = {2 * q.x + 1, 0, 2 * q.y - 1};
    // A corner such as (1, 0, 1) is pulled back to about (0.71, 0, 0.71), so a diagonal push is no
    // stronger than a straight one.
    if (inputvector.length() > 1) inputvector = inputvector.normalized();
    // The knob is placed by half the background's size: with a width of 200 and q.x at -0.25, x
    // becomes 0.5 and the knob sits 50 to the right of centre.
    if (Joystickimage)
        if (rl::RectTransform* k = Joystickimage->rectTransform())
            k->setAnchoredPosition({inputvector.x * r.width / 2, inputvector.z * r.height / 2});
}

void Virtualjoystick::onPointerUp(const rl::PointerEvent&) {
    inputvector = rl::Vec3::zero();
    centreKnob();
    isJoystickmoving = false;
    Fingerid = -1;
}
