#pragma once
// Controls: buttons, toggles, sliders, scroll bars, scroll views and pointer
// bindings. Handlers are bound in scenes as
//   [{"target": {"ref": "id", "component": "Class"}, "method": "Name", "arg": 3}]
// or {"target": {"ref": "id"}} to call the method on every component of that
// object that has it. The call goes through the class registry, so a wrong
// method or argument logs one line and does nothing.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/ui/Graphic.h"

namespace rl {

struct PointerEvent;

struct UIBinding {
    Ref<Component> target;         ///< one component, or
    Ref<GameObject> targetObject;  ///< every component of this object that has `method`
    std::string method;
    Value argument;  ///< null = none (a slider then passes its value)

    /// Calls the bound method; `dynamic` is passed when the binding has no argument.
    void invoke(const Arg& dynamic = Arg::none()) const;
};
void invokeAll(const std::vector<UIBinding>& list, const Arg& dynamic = Arg::none());

namespace detail {
template <>
struct FieldOps<UIBinding> {
    static constexpr bool isReference = true;
    static bool set(UIBinding& out, const Value& v, FieldResolver& r, std::string& err);
    static void remap(UIBinding& b, const RefRemapper& m);
};
}  // namespace detail

/// Base of the controls: interactable flag and colour tint of the target graphic.
class Selectable : public Component {
    RL_CLASS(Selectable, Component)
public:
    static void bind(ClassBuilder<Selectable>& b);
    bool interactable = true;
    Graphic* targetGraphic = nullptr;  ///< null = the Graphic on this object
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool pressed() const { return m_pressed; }
    void setInteractable(bool on);
    /// Interactable and active.
    bool usable() const { return interactable && isActiveAndEnabled(); }

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

protected:
    void applyTint();
    Graphic* graphic() const;

private:
    bool m_pressed = false;
};

/// A press that is released on the button is a click.
class Button : public Selectable {
    RL_CLASS(Button, Selectable)
public:
    static void bind(ClassBuilder<Button>& b);
    std::vector<UIBinding> onClick;
    /// Runs the click handlers as a tap would (nothing when not usable).
    void click();
    void onPointerClick(const PointerEvent& e) override;
};

class Toggle : public Selectable {
    RL_CLASS(Toggle, Selectable)
public:
    static void bind(ClassBuilder<Toggle>& b);
    Graphic* graphic = nullptr;             ///< the check mark, shown while on
    std::vector<UIBinding> onValueChanged;  ///< gets the new state (bool)
    bool isOn() const { return m_on; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void onEnable() override;
    void onPointerClick(const PointerEvent& e) override;

private:
    bool m_on = true;
};

/// Calls bindings on pointer down, up, click and drag, whatever else is on the object.
class EventTrigger : public Component {
    RL_CLASS(EventTrigger, Component)
public:
    static void bind(ClassBuilder<EventTrigger>& b);
    std::vector<UIBinding> pointerDown, pointerUp, pointerClick, drag;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
};

enum class SlideDirection : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable {
    RL_CLASS(Slider, Selectable)
public:
    static void bind(ClassBuilder<Slider>& b);
    RectTransform* fillRect = nullptr;    ///< stretched from the start to the value
    RectTransform* handleRect = nullptr;  ///< placed at the value; its parent is the drag area
    int direction = int(SlideDirection::LeftToRight);
    std::vector<UIBinding> onValueChanged;  ///< gets the value (float)

    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    bool wholeNumbers() const { return m_whole; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool w);
    float value() const { return m_live ? m_value : clampValue(m_value); }
    /// Clamped to min..max (rounded with wholeNumbers); fires onValueChanged when it changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

private:
    void setFromPointer(Vec2 screenPoint);
    void set(float v, bool notify);
    void updateVisuals();
    float clampValue(float v) const;
    float m_min = 0, m_max = 1, m_value = 0;
    bool m_whole = false;
    bool m_live = false;  // enabled on an active object: the range is settled
};

class Scrollbar : public Selectable {
    RL_CLASS(Scrollbar, Selectable)
public:
    static void bind(ClassBuilder<Scrollbar>& b);
    RectTransform* handleRect = nullptr;  ///< its parent is the sliding area
    int direction = int(SlideDirection::BottomToTop);
    std::vector<UIBinding> onValueChanged;  ///< gets the value (float)

    float value() const { return m_value; }
    void setValue(float v);  ///< 0..1
    void setValueWithoutNotify(float v);
    float size() const { return m_size; }
    void setSize(float s);  ///< 0..1: the handle's share of the bar

    void onEnable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

private:
    void setFromPointer(Vec2 screenPoint, bool jump);
    void set(float v, bool notify);
    void updateVisuals();
    float m_value = 0, m_size = 0.2f;
    Vec2 m_grabOffset;  // pointer minus handle centre, pixels
};

/// A scrolling view of a content rectangle inside a viewport.
class ScrollRect : public Component {
    RL_CLASS(ScrollRect, Component)
public:
    static void bind(ClassBuilder<ScrollRect>& b);
    enum Movement : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  ///< null = this object's rectangle
    bool horizontal = true, vertical = true;
    int movementType = Elastic;
    float elasticity = 0.1f;  ///< seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  ///< velocity kept after one second
    Scrollbar* horizontalScrollbar = nullptr;
    Scrollbar* verticalScrollbar = nullptr;

    Vec2 velocity() const { return m_velocity; }  ///< canvas units per second
    /// 0..1 per axis: 0 = left / bottom end shown, 1 = right / top end.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    void stopMovement() { m_velocity = {}; }

    void start() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void lateUpdate() override;

private:
    Rect viewRect() const;              // screen pixels
    Rect contentRect() const;           // screen pixels
    Vec2 overflow(Vec2 extraPx) const;  // how far the content sits past the view, pixels
    Vec2 unitScale() const;
    void syncScrollbars();
    bool m_dragging = false;
    Vec2 m_dragRaw;  // content position the finger asks for, units (before rubber-banding)
    Vec2 m_velocity;
    Vec2 m_prevPos;
    Vec2 m_springVel;
    float m_lastBar[2] = {-1, -1};  // scroll bar values we set; another value means a drag
};

}  // namespace rl
