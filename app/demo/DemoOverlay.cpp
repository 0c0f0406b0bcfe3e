/*
 * Builds a small heads-up display in code when the component awakes, then keeps it going from
 * events and a per-frame countdown. The helpers at the top make round sprites, anchored nodes and
 * labels, and awake() strings them together and stores pointers to the parts that change later.
 * The button and the slider reach Firenow and Slidernow by name, so those strings must match the
 * names given in bind(). The joystick works apart from the rest: its own component sits on the
 * round base and turns pointer events into a direction.
 */
#include "app/demo/DemoOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Texture.h"
#include "platform/ui/UI.h"

namespace rl {

namespace {
/// A white disc (or ring, with inner > 0) with a soft one-pixel edge; radii in 0..1 of half the side.
std::shared_ptr<Sprite> roundSprite(int side, float inner) {
    // Every byte starts at 255, so the pixels are opaque white and just the alpha is rewritten
    // below. White lets the image's colour tint the shape freely.
    std::vector<std::uint8_t> px(std::size_t(side) * side * 4, 255);
    float h = side * 0.5f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The half added to x and y measures from the pixel's middle. With side 128, h is 64
            // and alpha falls from 1 at distance 62.5 to 0 at 63.5, which leaves a clear rim
            // inside the texture.
            float d = std::hypot(x + 0.5f - h, y + 0.5f - h);
            float a = std::clamp(h - 1 - d + 0.5f, 0.0f, 1.0f);
            // Cuts the hole with the same soft edge. For inner 0.72 and side 128 the hole's radius
            // is 46.08, so alpha rises from 0 at 45.58 to 1 at 46.58.
            if (inner > 0) a = std::min(a, std::clamp(d - inner * h + 0.5f, 0.0f, 1.0f));
            px[(std::size_t(y) * side + x) * 4 + 3] = std::uint8_t(a * 255);
        }
    return Sprite::fromTexture(Texture::fromPixels(side, side, px.data(), true));
}

// Both anchors are the same point of the parent, so `size` is the rectangle's real size and `pos`
// is the offset of the pivot from that point.
GameObject* node(World* w, GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                 Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* o = w->createObject(name, &parent->transform());
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(pos);
    return o;
}

Text* label(World* w, GameObject* parent, const char* name, const std::string& s, int size, Vec2 anchor, Vec2 pos,
            Vec2 box, int align = Text::MiddleCenter) {
    auto* t = node(w, parent, name, anchor, pos, box)->addComponent<Text>();
    t->setText(s);
    t->fontSize = size;
    t->alignment = align;
    // A label must not catch touches, or the text on FIRE would take presses meant for the button
    // under it.
    t->raycastTarget = false;
    t->shadowOffset = {1.5f, -1.5f};
    return t;
}

// Anchors on opposite corners with no extra size make the rectangle equal to its parent's. This
// overrides the zero anchor and size that node() was given.
void stretch(RectTransform* rt) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    rt->setAnchoredPosition({0, 0});
}
}  // namespace

void DemoOverlay::bind(ClassBuilder<DemoOverlay>& b) {
    b.field("countdownSeconds", &DemoOverlay::countdownSeconds);
    b.method<&DemoOverlay::Firenow>("Firenow");
    b.method<&DemoOverlay::Slidernow>("Slidernow");
}

void DemoJoystick::bind(ClassBuilder<DemoJoystick>& b) { b.field("knob", &DemoJoystick::knob); }

void DemoOverlay::awake() {
    World* w = world();
    if (!w) return;
    auto* canvas = gameObject()->addComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = 10;
    GameObject* root = gameObject();

    Text* title = label(w, root, "Title", "Ridgeline", 44, {0.5f, 1}, {0, -44}, {600, 60});
    title->fontStyle = Text::Bold;
    title->outlineWidth = 1;

    // FIRE button, bottom right, and its counter.
    auto disc = roundSprite(128, 0);
    GameObject* fire = node(w, root, "FireButton", {1, 0}, {-130, 130}, {150, 150});
    auto* fireImg = fire->addComponent<Image>();
    fireImg->sprite = disc;
    fireImg->color = {0.85f, 0.2f, 0.15f, 0.9f};
    auto* button = fire->addComponent<Button>();
    button->onClick = {UIBinding{this, nullptr, "Firenow", Value()}};
    Text* fireLabel = label(w, fire, "Label", "FIRE", 30, {0.5f, 0.5f}, {0, 0}, {150, 60});
    fireLabel->fontStyle = Text::Bold;
    shotText = label(w, root, "Shots", "Shots: 0", 26, {1, 0}, {-130, 240}, {260, 40});

    // Slider, top left, with its value.
    GameObject* so = node(w, root, "Slider", {0, 1}, {40, -110}, {320, 24}, {0, 0.5f});
    so->setActive(false);  // set the range and parts before it comes alive
    slider = so->addComponent<Slider>();
    auto* back = node(w, so, "Background", {0, 0}, {0, 0}, {0, 0})->addComponent<Image>();
    stretch(back->rectTransform());
    back->color = {0.1f, 0.1f, 0.12f, 0.75f};
    GameObject* fillArea = node(w, so, "Fill Area", {0, 0}, {0, 0}, {0, 0});
    stretch(fillArea->getComponent<RectTransform>());
    auto* fill = node(w, fillArea, "Fill", {0, 0}, {0, 0}, {0, 0})->addComponent<Image>();
    stretch(fill->rectTransform());
    fill->color = {0.95f, 0.7f, 0.2f, 1};
    fill->raycastTarget = false;
    GameObject* handleArea = node(w, so, "Handle Slide Area", {0, 0}, {0, 0}, {0, 0});
    stretch(handleArea->getComponent<RectTransform>());
    auto* handle = node(w, handleArea, "Handle", {0, 0.5f}, {0, 0}, {34, 34})->addComponent<Image>();
    handle->sprite = disc;
    // The slider moves these two rectangles itself, so their areas are stretched over its full
    // width first.
    slider->fillRect = fill->rectTransform();
    slider->handleRect = handle->rectTransform();
    slider->targetGraphic = handle;
    // The range goes in before the value, so that 5 is judged against 0..10.
    slider->setMinValue(0);
    slider->setMaxValue(10);
    slider->setWholeNumbers(true);
    // No callback is wanted here: the label made below already starts with the same 5.
    slider->setValueWithoutNotify(5);
    slider->onValueChanged = {UIBinding{this, nullptr, "Slidernow", Value()}};
    so->setActive(true);
    sliderText = label(w, root, "SliderValue", "Sensitivity: 5", 24, {0, 1}, {40, -150}, {320, 36}, Text::MiddleLeft);
    // label() places text by its centre. Moving the pivot to the left edge makes x = 40 the text's
    // left side, in line with the slider above.
    sliderText->rectTransform()->pivot = {0, 0.5f};

    // Countdown ring, top right.
    GameObject* ringObj = node(w, root, "Countdown", {1, 1}, {-110, -110}, {130, 130});
    auto* ringBack = ringObj->addComponent<Image>();
    ringBack->sprite = roundSprite(128, 0.72f);
    ringBack->color = {1, 1, 1, 0.2f};
    ringBack->raycastTarget = false;
    ring = node(w, ringObj, "Ring", {0.5f, 0.5f}, {0, 0}, {130, 130})->addComponent<Image>();
    // The same ring is drawn twice: a faint full one behind, and this coloured one whose fill
    // shrinks over it.
    ring->sprite = ringBack->sprite;
    ring->type = Image::Filled;
    ring->fillMethod = Image::Radial360;
    ring->fillOrigin = 2;
    ring->fillClockwise = true;
    ring->color = {0.3f, 0.9f, 0.45f, 1};
    ring->raycastTarget = false;
    ringText = label(w, ringObj, "Seconds", "5", 40, {0.5f, 0.5f}, {0, 0}, {120, 60});

    // Joystick, bottom left: the knob follows drags that start on the base.
    GameObject* stick = node(w, root, "Joystick", {0, 0}, {170, 170}, {220, 220});
    auto* base = stick->addComponent<Image>();
    base->sprite = disc;
    base->color = {1, 1, 1, 0.3f};
    auto* knob = node(w, stick, "Knob", {0.5f, 0.5f}, {0, 0}, {100, 100})->addComponent<Image>();
    knob->sprite = disc;
    knob->color = {1, 1, 1, 0.85f};
    // Touches pass through the knob to the base, whose object carries DemoJoystick.
    knob->raycastTarget = false;
    auto* js = stick->addComponent<DemoJoystick>();
    js->knob = knob->rectTransform();
    joystick = stick->getComponent<RectTransform>();
    m_left = countdownSeconds;
}

void DemoOverlay::update() {
    World* w = world();
    if (!w || !ring) return;
    // Zero or a negative length falls back to 5 seconds, which also keeps the divisions below
    // valid.
    float total = countdownSeconds > 0 ? countdownSeconds : 5.0f;
    // Unscaled time keeps the ring running when game time is slowed or stopped.
    m_left -= w->time().unscaledDeltaTime;
    // Adds as many whole rounds as a long frame skipped. With total 5 and m_left -7, ceil(1.4) is
    // 2, so 10 is added and 3 remains. The small term makes an exact 0 count as one round; without
    // it nothing would be added and the ring would stay empty for that frame.
    if (m_left <= 0) m_left += total * std::ceil(-m_left / total + 1e-6f);
    ring->setFillAmount(m_left / total);
    // Rounding up shows 5 just after a refill and 1 during the last second, not 0.
    if (ringText) ringText->setText(std::to_string(int(std::ceil(m_left))));
}

void DemoOverlay::Firenow() {
    ++m_shots;
    if (shotText) shotText->setText("Shots: " + std::to_string(m_shots));
}

void DemoOverlay::Slidernow(float v) {
    char buf[32];
    // %g drops trailing zeros, so a whole step prints as "5".
    std::snprintf(buf, sizeof buf, "Sensitivity: %g", double(v));
    if (sliderText) sliderText->setText(buf);
}

void DemoJoystick::onPointerDown(const PointerEvent& e) {
    fingerId = e.pointerId;
    // A press counts as a drag to the same point, so the knob jumps to the finger before it moves.
    onDrag(e);
}

void DemoJoystick::onDrag(const PointerEvent& e) {
    auto* rt = getComponent<RectTransform>();
    Vec2 local;
    if (!rt || !ui::screenPointToLocalPointInRectangle(rt, e.position, local)) return;
    Rect r = rt->rect();
    float radius = std::min(r.width, r.height) * 0.5f;
    if (radius <= 0) return;
    Vec2 v = local / radius;  // the pivot is the centre
    // Past the rim the direction is kept and the length cut to 1. On the 220-wide base the radius
    // is 110: a finger 55 to the right gives 0.5, one 220 to the right gives 1 with the knob at
    // 110. A full diagonal gives about 0.71 on each axis.
    if (v.length() > 1) v = v.normalized();
    value = v;
    if (knob) knob->setAnchoredPosition(v * radius);
}

void DemoJoystick::onPointerUp(const PointerEvent&) {
    value = {};
    fingerId = -1;
    if (knob) knob->setAnchoredPosition({0, 0});
}

namespace demo {
void registerOverlayClasses() {
    registerClass<DemoOverlay>();
    registerClass<DemoJoystick>();
}
}  // namespace demo

}  // namespace rl
