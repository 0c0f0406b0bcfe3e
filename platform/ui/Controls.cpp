/*
 * Turns pointer events into control state, visuals and handler calls, with handlers looked up by
 * name through the class registry. A press sets the shared pressed flag and tint in Selectable;
 * the derived controls then change their own value, store it, and run their bindings last, so a
 * handler reads the new state. Sliders and scroll bars convert a screen point to a 0..1 fraction
 * and show the value by moving anchors. A scroll view moves its content during drags, then
 * springs, glides and measures speed in lateUpdate. It keeps its scroll bars in step by
 * remembering the value it last gave each one.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIInternal.h"

namespace rl {

// ---- bindings ----
void UIBinding::invoke(const Arg& dynamic) const {
    // A binding without a method does nothing and logs nothing.
    if (method.empty()) return;
    // A fixed argument from the scene wins over the value the control passes: a slider binding
    // with "arg" 3 gets 3 wherever the slider stands.
    Arg a = argument.isNull() ? dynamic : Arg::fromValue(argument);
    NameId id = intern(method);
    // A live component target takes precedence, and the return below keeps the call from also
    // going to the whole object.
    if (Component* c = target.get()) {
        if (!registry::call(c, id, a))
            logWarning("UI binding: ", c->classInfo() ? c->classInfo()->name : "component", " on \"",
                       c->gameObject() ? c->gameObject()->name() : "?", "\" has no operation \"", method,
                       "\"; bind an operation registered in its class's bind()");
        return;
    }
    if (GameObject* o = targetObject.get()) {
        // The component pointers are gathered before the first call, so a handler that adds a
        // component can't invalidate the iteration over the object's own list.
        std::vector<Component*> comps;
        for (auto& c : o->components()) comps.push_back(c.get());
        int n = 0;
        for (Component* c : comps)
            if (registry::call(c, id, a)) ++n;
        // One component accepting the call is enough. The others may lack the operation without a
        // warning, as the binding addresses the object as a whole.
        if (n == 0)
            logWarning("UI binding: no component of \"", o->name(), "\" has an operation \"", method,
                       "\"; bind an operation registered in its class's bind()");
    }
    // A target that has been destroyed is skipped silently.
}

void invokeAll(const std::vector<UIBinding>& list, const Arg& dynamic) {
    // Copy: a handler may change the list (a page rebinding its buttons).
    std::vector<UIBinding> copy = list;
    for (const UIBinding& b : copy) b.invoke(dynamic);
}

namespace detail {
bool FieldOps<UIBinding>::set(UIBinding& out, const Value& v, FieldResolver& r, std::string& err) {
    if (!v.isObject()) {
        err = "a binding is an object {\"target\": {\"ref\": ...}, \"method\": ...}";
        return false;
    }
    // Built in a local and moved to `out` only at the end, so a rejected binding leaves the old
    // one untouched.
    UIBinding b;
    if (!v["method"].get(b.method) || b.method.empty()) {
        err = "a binding needs a \"method\" name";
        return false;
    }
    // "object" is accepted as a second spelling of "target"; "target" wins when both are present.
    // "arg" and "argument" work the same way below.
    const Value& t = v.has("target") ? v["target"] : v["object"];
    if (t.isNull()) {
        err = "binding \"" + b.method + "\" has no \"target\"";
        return false;
    }
    // A "component" key selects one component, and its class must be registered. Without it the
    // reference names an object, and the method is tried on its components.
    if (t.isObject() && t.has("component")) {
        std::string cls = t["component"].asString();
        const ClassInfo* info = registry::find(cls);
        if (!info) {
            err = "binding \"" + b.method + "\": unknown component class \"" + cls + "\"";
            return false;
        }
        Component* c = r.resolveComponent(t, info, err);
        // Failure is read from the error text, not from a null pointer, so `err` must be empty
        // when this function is entered.
        if (!err.empty()) return false;
        b.target = c;
    } else {
        GameObject* o = r.resolveObject(t, err);
        if (!err.empty()) return false;
        b.targetObject = o;
    }
    b.argument = v.has("arg") ? v["arg"] : v["argument"];
    out = std::move(b);
    return true;
}
// Replaces whichever references are set with their mapped counterparts. An empty or expired
// reference is left alone, so the mapper isn't asked about null.
void FieldOps<UIBinding>::remap(UIBinding& b, const RefRemapper& m) {
    if (Component* c = b.target.get()) b.target = m.map(c);
    if (GameObject* o = b.targetObject.get()) b.targetObject = m.map(o);
}
}  // namespace detail

// ---- Selectable ----
void Selectable::bind(ClassBuilder<Selectable>& b) {
    // Registered through the setter rather than as a plain field, so a change also clears the
    // press and refreshes the tint.
    b.property("interactable", &Selectable::setInteractable);
    b.field("targetGraphic", &Selectable::targetGraphic);
    b.field("normalColor", &Selectable::normalColor);
    b.field("pressedColor", &Selectable::pressedColor);
    b.field("disabledColor", &Selectable::disabledColor);
}
Graphic* Selectable::graphic() const { return targetGraphic ? targetGraphic : getComponent<Graphic>(); }
void Selectable::applyTint() {
    if (!gameObject()) return;
    // Disabled outranks pressed, and pressed outranks normal.
    if (Graphic* g = graphic()) g->setTint(!interactable ? disabledColor : m_pressed ? pressedColor : normalColor);
}
void Selectable::setInteractable(bool on) {
    interactable = on;
    // Drops a press in progress, so the control doesn't come back in its pressed colour when it is
    // made interactable again.
    if (!on) m_pressed = false;
    applyTint();
}
void Selectable::onEnable() { applyTint(); }
void Selectable::onDisable() {
    m_pressed = false;
    applyTint();
}
void Selectable::onPointerDown(const PointerEvent&) {
    if (!usable()) return;
    m_pressed = true;
    applyTint();
}
// Has no usable() check, unlike the press: a control that was disabled while held must still be
// able to leave the pressed state.
void Selectable::onPointerUp(const PointerEvent&) {
    m_pressed = false;
    applyTint();
}

// ---- Button ----
void Button::bind(ClassBuilder<Button>& b) {
    b.field("onClick", &Button::onClick);
    b.method<&Button::click>("click");
}
void Button::click() {
    if (usable()) invokeAll(onClick);
}
void Button::onPointerClick(const PointerEvent&) { click(); }

// ---- Toggle ----
void Toggle::bind(ClassBuilder<Toggle>& b) {
    // In this class `graphic` is the check mark and hides the inherited graphic() function. The
    // tint still goes to the graphic that Selectable picks.
    b.field("graphic", &Toggle::graphic);
    b.field("onValueChanged", &Toggle::onValueChanged);
    // The property uses the silent setter, so assigning it doesn't run onValueChanged handlers.
    b.property("isOn", &Toggle::setIsOnWithoutNotify);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    m_on = on;
    if (graphic && gameObject()) graphic->setEnabled(on);
}
// The state is stored before the handlers run, so a handler that sets the same state again returns
// at the first line instead of recursing.
void Toggle::setIsOn(bool on) {
    if (on == m_on) return;
    setIsOnWithoutNotify(on);
    invokeAll(onValueChanged, Arg(on));
}
void Toggle::onEnable() {
    Selectable::onEnable();
    // Applies the stored state again, since it may have been set before the check mark or the
    // object was available.
    if (graphic) graphic->setEnabled(m_on);
}
void Toggle::onPointerClick(const PointerEvent&) {
    if (usable()) setIsOn(!m_on);
}

// ---- EventTrigger ----
void EventTrigger::bind(ClassBuilder<EventTrigger>& b) {
    b.field("pointerDown", &EventTrigger::pointerDown);
    b.field("pointerUp", &EventTrigger::pointerUp);
    b.field("pointerClick", &EventTrigger::pointerClick);
    b.field("drag", &EventTrigger::drag);
}
// The four handlers run their lists without an interactable or usable() test; this class is a
// plain Component, not a Selectable.
void EventTrigger::onPointerDown(const PointerEvent&) { invokeAll(pointerDown); }
void EventTrigger::onPointerUp(const PointerEvent&) { invokeAll(pointerUp); }
void EventTrigger::onPointerClick(const PointerEvent&) { invokeAll(pointerClick); }
void EventTrigger::onDrag(const PointerEvent&) { invokeAll(drag); }

// ---- shared slide helpers ----
namespace {
bool isVertical(int dir) { return dir == int(SlideDirection::BottomToTop) || dir == int(SlideDirection::TopToBottom); }
bool isReversed(int dir) { return dir == int(SlideDirection::RightToLeft) || dir == int(SlideDirection::TopToBottom); }
// Axis 0 is x and axis 1 is y throughout the slide and scroll code, which lets one loop body serve
// both directions.
float axisOf(Vec2 v, int a) { return a ? v.y : v.x; }
void setAxis(Vec2& v, int a, float x) { (a ? v.y : v.x) = x; }

/// 0..1 position of a screen point along a rectangle's axis.
float along(const Rect& r, Vec2 p, int axis, bool reversed) {
    // For a rectangle starting at x = 100 and 200 wide, a point at x = 150 gives 0.25, or 0.75
    // when reversed. Points outside are clamped to the ends, and an empty rectangle gives 0
    // instead of dividing by zero.
    float size = axis ? r.height : r.width;
    if (size <= 0) return 0;
    float t = ((axis ? p.y : p.x) - (axis ? r.y : r.x)) / size;
    t = std::clamp(t, 0.0f, 1.0f);
    return reversed ? 1 - t : t;
}

const GameObject* parentObject(const RectTransform* rt) {
    Transform* p = rt ? rt->transform().parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}
}  // namespace

// ---- Slider ----
void Slider::bind(ClassBuilder<Slider>& b) {
    b.field("fillRect", &Slider::fillRect);
    b.field("handleRect", &Slider::handleRect);
    b.field("direction", &Slider::direction);
    b.field("onValueChanged", &Slider::onValueChanged);
    b.property("minValue", &Slider::setMinValue);
    b.property("maxValue", &Slider::setMaxValue);
    b.property("wholeNumbers", &Slider::setWholeNumbers);
    // Loading a value is silent, while the "setValue" operation below notifies. A binding that
    // calls it can therefore set off this slider's own handlers.
    b.property("value", &Slider::setValueWithoutNotify);
    b.method<&Slider::setValue>("setValue");
}

// Accepts a minimum above the maximum by ordering the two first, as std::clamp requires. NaN
// becomes the minimum; it would otherwise compare unequal to itself and count as a change on each
// call. With whole numbers in the range 0..10, 3.6 becomes 4.
float Slider::clampValue(float v) const {
    if (std::isnan(v)) v = m_min;
    float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
    v = std::clamp(v, lo, hi);
    if (m_whole) v = std::round(v);
    return v;
}
// The three range setters pass the current value through set() again, so a live slider is clamped
// and redrawn at once. Handlers are not told, even if the value moves.
void Slider::setMinValue(float v) {
    m_min = v;
    set(m_value, false);
}
void Slider::setMaxValue(float v) {
    m_max = v;
    set(m_value, false);
}
void Slider::setWholeNumbers(bool w) {
    m_whole = w;
    set(m_value, false);
}
void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::set(float v, bool notify) {
    // Before the slider is live (while a scene sets its fields in any order) the
    // value is kept as given and clamped once the range is known.
    if (!m_live) {
        m_value = v;
        return;
    }
    // The comparison uses the clamped value, so dragging beyond an end that is already reached
    // doesn't fire the handlers again.
    v = clampValue(v);
    bool changed = v != m_value;
    m_value = v;
    updateVisuals();
    if (changed && notify) invokeAll(onValueChanged, Arg(v));
}

// Also works for a reversed range: with min 10, max 0 and value 7 the result is -3 / -10 = 0.3.
// Equal limits give 0, which avoids a division by zero.
float Slider::normalizedValue() const {
    if (m_max == m_min) return 0;
    return std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
}
void Slider::setNormalizedValue(float t) { setValue(m_min + (m_max - m_min) * std::clamp(t, 0.0f, 1.0f)); }

// Writes the anchors along the sliding axis only, leaving the other axis as laid out. At 0.3 the
// fill spans 0..0.3 and the handle sits at 0.3; reversed, the fill spans 0.7..1 and the handle
// sits at 0.7.
void Slider::updateVisuals() {
    int axis = isVertical(direction) ? 1 : 0;
    bool rev = isReversed(direction);
    float t = normalizedValue();
    if (fillRect) {
        setAxis(fillRect->anchorMin, axis, rev ? 1 - t : 0);
        setAxis(fillRect->anchorMax, axis, rev ? 1 : t);
    }
    if (handleRect) {
        float h = rev ? 1 - t : t;
        setAxis(handleRect->anchorMin, axis, h);
        setAxis(handleRect->anchorMax, axis, h);
    }
}

void Slider::onEnable() {
    Selectable::onEnable();
    // From here on set() clamps and notifies. The value kept so far is clamped once without
    // calling handlers, then shown.
    m_live = true;
    m_value = clampValue(m_value);
    updateVisuals();
}
void Slider::onDisable() {
    Selectable::onDisable();
    // Values set while disabled are again stored as given; value() clamps them on reading until
    // the next enable.
    m_live = false;
}

void Slider::setFromPointer(Vec2 p) {
    // The fraction is measured on the parent of the handle, or of the fill when there is no
    // handle, because the anchors are fractions of that parent. The slider's own rectangle is the
    // last resort.
    const GameObject* area = handleRect ? parentObject(handleRect) : fillRect ? parentObject(fillRect) : nullptr;
    Rect r = ui::screenRectOf(area ? area : gameObject());
    setNormalizedValue(along(r, p, isVertical(direction) ? 1 : 0, isReversed(direction)));
}
void Slider::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    if (usable()) setFromPointer(e.position);
}
void Slider::onDrag(const PointerEvent& e) {
    if (usable()) setFromPointer(e.position);
}

// ---- Scrollbar ----
void Scrollbar::bind(ClassBuilder<Scrollbar>& b) {
    b.field("handleRect", &Scrollbar::handleRect);
    b.field("direction", &Scrollbar::direction);
    b.field("onValueChanged", &Scrollbar::onValueChanged);
    b.property("value", &Scrollbar::setValueWithoutNotify);
    b.property("size", &Scrollbar::setSize);
}
void Scrollbar::setValue(float v) { set(v, true); }
void Scrollbar::setValueWithoutNotify(float v) { set(v, false); }
void Scrollbar::set(float v, bool notify) {
    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    bool changed = v != m_value;
    m_value = v;
    // Before the component is attached to an object the value is only stored; onEnable shows it
    // later. No live flag is needed as in Slider, because the range is fixed at 0..1.
    if (gameObject()) updateVisuals();
    if (changed && notify && gameObject()) invokeAll(onValueChanged, Arg(v));
}
void Scrollbar::setSize(float s) {
    m_size = std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f);
    if (gameObject()) updateVisuals();
}
void Scrollbar::updateVisuals() {
    if (!handleRect) return;
    int axis = isVertical(direction) ? 1 : 0;
    bool rev = isReversed(direction);
    // The handle travels only over the part it doesn't cover. Value 0.25 with size 0.2 gives
    // 0.2..0.4; reversed, the two ends are mirrored and swapped to 0.6..0.8.
    float lo = m_value * (1 - m_size), hi = lo + m_size;
    if (rev) {
        float t = lo;
        lo = 1 - hi;
        hi = 1 - t;
    }
    setAxis(handleRect->anchorMin, axis, lo);
    setAxis(handleRect->anchorMax, axis, hi);
}
void Scrollbar::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}
void Scrollbar::setFromPointer(Vec2 p, bool grab) {
    const GameObject* area = handleRect ? parentObject(handleRect) : nullptr;
    Rect r = ui::screenRectOf(area ? area : gameObject());
    int axis = isVertical(direction) ? 1 : 0;
    bool rev = isReversed(direction);
    float t = along(r, p, axis, rev);  // 0..1 from the start end
    // Handle centre as a fraction of the bar, the inverse of the value computed at the end. With
    // value 0.5 and size 0.2 it is 0.5, and the handle covers 0.4..0.6.
    float centre = m_value * (1 - m_size) + m_size * 0.5f;
    if (grab) {
        // Grabbing the handle keeps it under the finger; a tap beside it jumps there.
        m_grabOffset.x = (t >= centre - m_size * 0.5f && t <= centre + m_size * 0.5f) ? t - centre : 0.0f;
    }
    // A handle that fills the bar has no travel to divide by, so the value is 0.
    float denom = 1 - m_size;
    setValue(denom > 1e-5f ? (t - m_grabOffset.x - m_size * 0.5f) / denom : 0.0f);
}
void Scrollbar::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    if (usable()) setFromPointer(e.position, true);
}
void Scrollbar::onDrag(const PointerEvent& e) {
    // Passing false keeps the offset taken at the press, so the handle doesn't jump to centre
    // itself on the pointer.
    if (usable()) setFromPointer(e.position, false);
}

// ---- ScrollRect ----
void ScrollRect::bind(ClassBuilder<ScrollRect>& b) {
    b.field("content", &ScrollRect::content);
    b.field("viewport", &ScrollRect::viewport);
    b.field("horizontal", &ScrollRect::horizontal);
    b.field("vertical", &ScrollRect::vertical);
    b.field("movementType", &ScrollRect::movementType);
    b.field("elasticity", &ScrollRect::elasticity);
    b.field("inertia", &ScrollRect::inertia);
    b.field("decelerationRate", &ScrollRect::decelerationRate);
    b.field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
    b.field("verticalScrollbar", &ScrollRect::verticalScrollbar);
}

Rect ScrollRect::viewRect() const { return viewport ? viewport->screenRect() : ui::screenRectOf(gameObject()); }
Rect ScrollRect::contentRect() const { return content ? content->screenRect() : Rect{}; }

Vec2 ScrollRect::unitScale() const {
    // pixels per unit of the content's anchored position (its parent's scale)
    if (!content) return {1, 1};
    Transform* p = content->transform().parent();
    ui::detail::Frame f = p ? ui::detail::frameOf(p->gameObject()) : ui::detail::rootFrame(nullptr);
    Vec2 k{std::fabs(f.scale.x * f.unit), std::fabs(f.scale.y * f.unit)};
    // Callers divide by this factor, so a parent scaled to almost nothing counts as 1 to keep the
    // results finite.
    if (k.x < 1e-6f) k.x = 1;
    if (k.y < 1e-6f) k.y = 1;
    return k;
}

// Returns the signed correction that would bring the content back to the view, as if it had first
// been shifted by `extra`. For a view of 0..100, content at 20..320 gives -20 and content at
// -220..80 gives +20. Axes that can't scroll give 0.
Vec2 ScrollRect::overflow(Vec2 extra) const {
    Rect v = viewRect(), c = contentRect();
    c.x += extra.x;
    c.y += extra.y;
    Vec2 o;
    for (int a = 0; a < 2; ++a) {
        float vmin = a ? v.y : v.x, vmax = a ? v.yMax() : v.xMax();
        float cmin = a ? c.y : c.x, cmax = a ? c.yMax() : c.xMax();
        float d = 0;
        if (cmax - cmin <= vmax - vmin) {
            // Y grows upwards here, so lining up the maxima puts short content at the top: content
            // at 10..50 in a view of 0..100 moves by 50.
            d = a ? vmax - cmax : vmin - cmin;  // short content sits at the top / left
        } else if (cmin > vmin) {
            d = vmin - cmin;
        } else if (cmax < vmax) {
            d = vmax - cmax;
        }
        setAxis(o, a, d);
    }
    if (!horizontal) o.x = 0;
    if (!vertical) o.y = 0;
    return o;
}

namespace {
// Damps an overshoot, keeping its sign, so it approaches the view size but never reaches it. With
// a view of 100, 50 past the edge shows as about 21.6 and 100 as about 35.5.
float rubber(float over, float view) {
    if (view <= 0) return 0;
    return (1 - 1 / (std::fabs(over) * 0.55f / view + 1)) * view * (over < 0 ? -1.0f : 1.0f);
}
}  // namespace

void ScrollRect::start() {
    // Gives the speed measurement its starting point, so the first frame isn't measured from zero.
    if (content) m_prevPos = content->anchoredPosition();
    syncScrollbars();
}

// Touching the view stops a glide or spring at once, before any drag begins.
void ScrollRect::onPointerDown(const PointerEvent&) {
    m_velocity = {};
    m_springVel = {};
}

void ScrollRect::onDrag(const PointerEvent& e) {
    if (!content) return;
    Vec2 k = unitScale();
    if (!m_dragging) {
        m_dragging = true;
        // The finger's path is summed apart from the shown position. Adding each move to the
        // damped position would apply the damping again on each event.
        m_dragRaw = content->anchoredPosition();
    }
    if (horizontal) m_dragRaw.x += e.delta.x / k.x;
    if (vertical) m_dragRaw.y += e.delta.y / k.y;
    Vec2 cur = content->anchoredPosition();
    Vec2 pos = m_dragRaw;
    if (movementType != Unrestricted) {
        // The content's rectangle still reflects its current position, so the planned move is
        // passed as extra pixels and the answer is converted back to units.
        Vec2 off = overflow({(pos.x - cur.x) * k.x, (pos.y - cur.y) * k.y});
        off = {off.x / k.x, off.y / k.y};
        Rect v = viewRect();
        for (int a = 0; a < 2; ++a) {
            float o = axisOf(off, a);
            if (o == 0) continue;
            // Adding the correction puts the content exactly on the edge. Elastic then gives back
            // a damped part of the overshoot: 50 units past in a view of 100 ends about 21.6 past.
            float p = axisOf(pos, a) + o;
            if (movementType == Elastic) p -= rubber(o, (a ? v.height / k.y : v.width / k.x));
            setAxis(pos, a, p);
        }
    }
    content->setAnchoredPosition(pos);
}

// The measured velocity is kept, and lateUpdate turns it into the glide.
void ScrollRect::onPointerUp(const PointerEvent&) { m_dragging = false; }

void ScrollRect::lateUpdate() {
    if (!content) return;
    float dt = Time::unscaledDeltaTime();  // lists keep scrolling on a paused game
    Vec2 k = unitScale();
    Vec2 pos = content->anchoredPosition();
    Vec2 off = overflow({});
    off = {off.x / k.x, off.y / k.y};
    if (!m_dragging && dt > 0) {
        for (int a = 0; a < 2; ++a) {
            float p = axisOf(pos, a), v = axisOf(m_velocity, a), o = axisOf(off, a);
            // The spring has priority over the glide and discards its speed. The correction is
            // measured anew each frame, so p + o remains the edge while p approaches it.
            if (movementType == Elastic && o != 0) {
                float sv = axisOf(m_springVel, a);
                p = smoothDamp(p, p + o, sv, elasticity, dt);
                setAxis(m_springVel, a, sv);
                v = 0;
            } else if (inertia && v != 0) {
                // Raising the rate to the power dt makes the slowdown independent of the frame
                // rate. At 0.135, a speed of 1000 is 135 after one second, whatever the number of
                // frames; below 1 unit per second it stops.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                p += v * dt;
            } else {
                v = 0;
            }
            setAxis(pos, a, p);
            setAxis(m_velocity, a, v);
        }
        // The glide may have carried the content past an edge in this step, so the new position is
        // checked and pulled back before it is written.
        if (movementType == Clamped) {
            Vec2 cur = content->anchoredPosition();
            Vec2 o2 = overflow({(pos.x - cur.x) * k.x, (pos.y - cur.y) * k.y});
            pos = {pos.x + o2.x / k.x, pos.y + o2.y / k.y};
        }
        if (!(pos == content->anchoredPosition())) content->setAnchoredPosition(pos);
    }
    // Blends each frame's speed into the running one to even out jitter. Moving 10 units in 0.02 s
    // is 500 per second, with a weight of 0.2, so the speed rises from 0 to 100. Holding still
    // lets it fade, so a pause before release gives little or no glide.
    if (m_dragging && inertia && dt > 0) {
        Vec2 nv = (pos - m_prevPos) / dt;
        float t = std::min(1.0f, dt * 10);
        m_velocity = m_velocity + (nv - m_velocity) * t;
    }
    // Updated on frames without a drag too, so the next drag isn't measured against an old
    // position.
    m_prevPos = pos;
    syncScrollbars();
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect v = viewRect(), c = contentRect();
    Vec2 n;
    for (int a = 0; a < 2; ++a) {
        float span = (a ? c.height - v.height : c.width - v.width);
        float d = (a ? v.y - c.y : v.x - c.x);
        // A content 300 high with its bottom 50 below that of a view 100 high gives 50 / 200 =
        // 0.25. Content that exceeds the view by half a pixel or less counts as not scrollable and
        // gives 0.
        setAxis(n, a, span > 0.5f ? std::clamp(d / span, 0.0f, 1.0f) : 0.0f);
    }
    return n;
}

void ScrollRect::setNormalizedPosition(Vec2 np) {
    if (!content) return;
    Rect v = viewRect(), c = contentRect();
    Vec2 k = unitScale();
    Vec2 pos = content->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        float span = (a ? c.height - v.height : c.width - v.width);
        if (span <= 0) continue;
        // The inverse of normalizedPosition: it finds where the content's minimum edge should be
        // in pixels, then moves by the difference, converted to units. Content no larger than the
        // view isn't moved.
        float targetMin = (a ? v.y : v.x) - std::clamp(axisOf(np, a), 0.0f, 1.0f) * span;
        float delta = targetMin - (a ? c.y : c.x);
        setAxis(pos, a, axisOf(pos, a) + delta / (a ? k.y : k.x));
    }
    content->setAnchoredPosition(pos);
    // A glide still running would carry the content away from the position just set.
    m_velocity = {};
}

void ScrollRect::syncScrollbars() {
    if (!content) return;
    Scrollbar* bars[2] = {horizontalScrollbar, verticalScrollbar};
    for (int a = 0; a < 2; ++a) {
        Scrollbar* s = bars[a];
        if (!s) continue;
        // The stored -1 means this bar hasn't been synchronised yet, so its initial value is
        // overwritten by the content's position instead of moving the content.
        if (m_lastBar[a] >= 0 && s->value() != m_lastBar[a]) {
            // The player moved the bar: the content follows it.
            Vec2 np = normalizedPosition();
            // Only this axis takes the bar's value; the other keeps the position just read.
            setAxis(np, a, s->value());
            setNormalizedPosition(np);
        }
        Rect v = viewRect(), c = contentRect();
        float cs = a ? c.height : c.width, vs = a ? v.height : v.width;
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25, and
        // content that fits gives a full bar.
        s->setSize(cs > 0 ? std::clamp(vs / cs, 0.0f, 1.0f) : 1.0f);
        // Set silently, so following the content doesn't run the bar's handlers. The value is read
        // back after the bar has clamped it, which makes the exact comparison in the next pass
        // valid.
        s->setValueWithoutNotify(axisOf(normalizedPosition(), a));
        m_lastBar[a] = s->value();
    }
}

}  // namespace rl
