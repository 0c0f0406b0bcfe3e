/*
 * Lets a game pad work the menu by acting as one more pointer. Each frame it decides whether the
 * pad may steer, collects the buttons a tap would reach, keeps or replaces the focus, moves it by
 * at most one step, and turns the face button into a pointer press or release. The focus and the
 * pressed state live on between frames; the list of buttons is rebuilt each time, so pages may
 * open and close freely in between.
 */
#include "menus/Padmenu.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

void Padmenu::bind(rl::ClassBuilder<Padmenu>& b) {
    b.field("Focusframe", &Padmenu::Focusframe);
    b.field("Whilehidden", &Padmenu::Whilehidden);
}

rl::Vec2 Padmenu::centreOf(const rl::Button* b) const {
    const rl::RectTransform* rt = b ? b->gameObject()->getComponent<rl::RectTransform>() : nullptr;
    if (!rt) return {};
    const rl::Rect r = rt->rect();
    const rl::Vec2 s = rt->screenScale();
    // The rectangle is measured from the pivot in the button's own units, so its middle is scaled
    // to pixels before the pivot's screen place is added. With x = -50 and width 100 the offset is
    // 0 and the centre is the pivot itself.
    return rt->screenPivot() + rl::Vec2{(r.x + r.width / 2) * s.x, (r.y + r.height / 2) * s.y};
}

std::vector<rl::Button*> Padmenu::Reachable() const {
    std::vector<rl::Button*> all, out;
    gameObject()->getComponentsInChildren(all);
    const rl::Vec2 screen = rl::ui::screenSize();
    std::vector<rl::GameObject*> hits;
    for (rl::Button* b : all) {
        if (!b->usable()) continue;
        const rl::Vec2 c = centreOf(b);
        // Buttons scrolled or moved off the screen can't be tapped, so they are left out.
        if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) continue;
        // A tap at its centre would reach it: nothing in front (a page's dim cover).
        rl::ui::raycastAll(c, hits);
        if (hits.empty()) continue;
        bool mine = false;
        // The front hit may be a child such as the button's label, so the search climbs the
        // parents until it meets the button or runs out.
        for (const rl::Transform* t = &hits.front()->transform(); t && !mine; t = t->parent())
            mine = t->gameObject() == b->gameObject();
        if (mine) out.push_back(b);
    }
    return out;
}

// Expects dir to be a unit vector along one axis. Going up from (0, 0), a button at (100, 20) has
// along 20 and across 100 and is dropped, as 20 is under 50. One at (0, 200) scores 200 and beats
// the closer (60, 100), which scores 100 + 120 = 220. The 8 pixel minimum also drops the focused
// button itself, and on a tie the earlier candidate stays.
int Padmenu::Nearest(rl::Vec2 from, rl::Vec2 dir, const std::vector<rl::Vec2>& candidates) {
    int best = -1;
    float bestScore = 0;
    const rl::Vec2 side{-dir.y, dir.x};
    for (int i = 0; i < int(candidates.size()); ++i) {
        const rl::Vec2 d = candidates[std::size_t(i)] - from;
        const float along = rl::dot(d, dir), across = std::fabs(rl::dot(d, side));
        // Only what lies that way, within a cone: a button a few pixels higher but far
        // to the side is not "up".
        if (along < 8 || along < 0.5f * across) continue;
        const float score = along + 2 * across;
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

void Padmenu::update() {
    using rl::Input;
    using rl::PadButton;
    // The game keeps the pad only while its controls are shown and time runs; a time scale of 0
    // hands the pad to the menu.
    const bool gameHasPad = Whilehidden && Whilehidden->activeInHierarchy() && rl::Time::timeScale() != 0;
    const bool steering = Input::padConnected() && !gameHasPad;
    if (!steering) {
        // Steering can end in the middle of a press, for instance when the pad is unplugged. The
        // pointer is lifted here so the event system doesn't keep it down.
        if (m_pressing)
            if (rl::UISystem* ui = rl::ui::system()) ui->pointerUp(kPointerId, centreOf(m_focus.get()));
        m_pressing = false;
        m_focus = nullptr;
        if (Focusframe) Focusframe->setActive(false);
        return;
    }
    const std::vector<rl::Button*> reach = Reachable();
    if (reach.empty()) {
        m_focus = nullptr;
        if (Focusframe) Focusframe->setActive(false);
        return;
    }
    rl::Button* focus = m_focus.get();
    if (!focus || std::find(reach.begin(), reach.end(), focus) == reach.end()) {
        // A new page: start at its top-left button.
        focus = reach.front();
        for (rl::Button* b : reach) {
            const rl::Vec2 c = centreOf(b), f = centreOf(focus);
            // Screen y grows upwards, so a larger y is higher. Centres within 8 pixels of height
            // count as one row, where the smaller x wins.
            if (c.y > f.y + 8 || (std::fabs(c.y - f.y) <= 8 && c.x < f.x)) focus = b;
        }
    }

    rl::Vec2 dir{0, 0};
    if (Input::getPadButtonDown(PadButton::DpadUp)) dir = {0, 1};
    if (Input::getPadButtonDown(PadButton::DpadDown)) dir = {0, -1};
    if (Input::getPadButtonDown(PadButton::DpadLeft)) dir = {-1, 0};
    if (Input::getPadButtonDown(PadButton::DpadRight)) dir = {1, 0};
    const rl::Vec2 stick{Input::getPadAxis(rl::PadAxis::LeftX), Input::getPadAxis(rl::PadAxis::LeftY)};
    // A push counts once past 0.6, and the stick must fall below 0.3 before the next counts, so a
    // stick wavering between the two doesn't repeat steps. An exact diagonal goes up or down.
    if (stick.length() > 0.6f && !m_stickHeld) {
        m_stickHeld = true;
        dir = std::fabs(stick.x) > std::fabs(stick.y) ? rl::Vec2{stick.x > 0 ? 1.0f : -1.0f, 0}
                                                      : rl::Vec2{0, stick.y > 0 ? 1.0f : -1.0f};
    } else if (stick.length() < 0.3f) {
        m_stickHeld = false;
    }
    if (dir.x != 0 || dir.y != 0) {
        std::vector<rl::Vec2> centres;
        for (rl::Button* b : reach) centres.push_back(centreOf(b));
        const int next = Nearest(centreOf(focus), dir, centres);
        if (next >= 0) focus = reach[std::size_t(next)];
    }
    m_focus = focus;

    // The press goes through the event system at the button's centre, as a tap: its
    // press feedback, click sound and handlers all run.
    if (rl::UISystem* ui = rl::ui::system()) {
        if (Input::getPadButtonDown(PadButton::South) && !m_pressing) {
            ui->pointerDown(kPointerId, centreOf(focus));
            m_pressing = true;
        } else if (m_pressing && !Input::getPadButton(PadButton::South)) {
            ui->pointerUp(kPointerId, centreOf(focus));
            m_pressing = false;
        }
    }
    placeFrame();
}

void Padmenu::placeFrame() {
    rl::Button* b = m_focus.get();
    if (!Focusframe) return;
    rl::RectTransform* frame = Focusframe->getComponent<rl::RectTransform>();
    const rl::RectTransform* rt = b ? b->gameObject()->getComponent<rl::RectTransform>() : nullptr;
    if (!frame || !rt) {
        Focusframe->setActive(false);
        return;
    }
    // The frame sits on the canvas at the button's place and size, a little larger.
    const rl::Rect r = rt->rect();
    const rl::Vec2 s = rt->screenScale(), fs = frame->screenScale();
    // The scales are divisors below, so a frame scaled to nothing is left as it was.
    if (fs.x <= 0 || fs.y <= 0) return;
    const rl::Vec2 lo = rt->screenPivot() + rl::Vec2{r.x * s.x, r.y * s.y};
    frame->anchorMin = frame->anchorMax = {0, 0};
    frame->pivot = {0, 0};
    // Button pixels are divided by the frame's own scale to get its units. A button 200 wide, both
    // scales 2, gives 200 * 2 / 2 + 16 = 216, and moving the corner back by 8 leaves a margin of 8
    // on each side.
    frame->sizeDelta = {r.width * s.x / fs.x + 16, r.height * s.y / fs.y + 16};
    frame->setAnchoredPosition({lo.x / fs.x - 8, lo.y / fs.y - 8});
    Focusframe->setActive(true);
}

void Padmenu::onDisable() {
    // No update() follows while the component is off, so a press still held has to be released
    // here.
    if (m_pressing)
        if (rl::UISystem* ui = rl::ui::system()) ui->pointerUp(kPointerId, centreOf(m_focus.get()));
    m_pressing = false;
    if (Focusframe) Focusframe->setActive(false);
}
