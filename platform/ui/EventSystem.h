#pragma once
// The event system: turns touches into pointer notifications on UI elements.
//
// Each frame, right after the input system has applied the frame's touches, every
// touch is handled on its own (multi-touch):
//  - down: the ray caster finds the elements under the touch, front to back (canvas
//    sort order, then hierarchy order: later siblings in front). The topmost hit and
//    then its parents are searched for the first object with a component that
//    takes pointer-down; its components get onPointerDown. The drag receiver and
//    the click receiver are found the same way from the topmost hit.
//  - move: the drag receiver gets onDrag every frame the touch moves, even after the
//    finger has left the element, until the touch ends. When the drag receiver is
//    another object than the pressed one (a list scrolling under a button), the
//    drag starts only past `dragThreshold` pixels and the press is released
//    without a click.
//  - up: the pressed object gets onPointerUp; when the touch ends over the same
//    click receiver it was pressed on, that receiver gets onPointerClick.
// Only enabled components on active objects receive notifications.
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/ui/Graphic.h"

namespace rl {

class Canvas;
class EventSystem;
class InputSystem;

struct PointerEvent {
    int pointerId = -1;
    Vec2 position;                  ///< pixels, bottom-left origin
    Vec2 delta;                     ///< movement since the last notification, pixels
    Vec2 pressPosition;             ///< where the touch went down
    GameObject* pressed = nullptr;  ///< the object that took the press (may be null)
    GameObject* current = nullptr;  ///< topmost element under the touch now
};

class UISystem : public System {
public:
    UISystem();
    ~UISystem() override;
    void beginFrame() override;
    void onObjectDestroyed(GameObject* o) override;

    /// Every active raycast-target graphic's object under the point, front to back.
    std::vector<GameObject*> raycastAll(Vec2 screenPoint) const;
    bool isPointerOverUI(int pointerId) const;
    /// The touch with this id is pressing or dragging an element.
    bool pointerCaptured(int pointerId) const;

    /// Feeds one pointer step straight in (the frame loop does this from the touches).
    void pointerDown(int id, Vec2 pos);
    void pointerMove(int id, Vec2 pos);
    void pointerUp(int id, Vec2 pos);

    float dragThreshold = 10;  ///< pixels

    /// Draws every visible canvas (the draw2d pass).
    void draw();
    /// Adds the draw2d pass now or, when the render module is not installed yet,
    /// at the first frame it is (install asks for it when there is a window).
    void attachDrawPass();

    /// The scene's handle on this system (the last EventSystem component woken).
    EventSystem* handle() const;
    void setHandle(EventSystem* e);

private:
    struct Pointer {
        int id = -1;
        Ref<GameObject> press, drag, click, raw;
        Vec2 pressPos, lastPos;
        bool dragging = false;
        bool active = false;
        bool fromInput = false;  // made from a touch (not a direct call)
    };
    Pointer* pointer(int id, bool create);
    GameObject* topAt(Vec2 p);  // topmost element under the point
    PointerEvent event(const Pointer& p, Vec2 pos, Vec2 delta, GameObject* current) const;
    std::vector<Pointer> m_pointers;
    int m_pass = -1;
    bool m_wantPass = false;
    UIMesh m_mesh;
    std::vector<Canvas*> m_canvases, m_hitCanvases;
    std::vector<GameObject*> m_hits, m_scratch;
    std::vector<Touch> m_touches;
    bool m_inFrame = false;
    Ref<EventSystem> m_handle;
};

/// A scene's handle on the event system (the game keeps references to it).
class EventSystem : public Component {
    RL_CLASS(EventSystem, Component)
public:
    static void bind(ClassBuilder<EventSystem>&) {}
    /// The current world's handle; nullptr when it has none.
    static EventSystem* current();
    std::vector<GameObject*> raycastAll(Vec2 screenPoint) const;
    bool isPointerOverGameObject(int pointerId) const;
    void awake() override;
};

namespace ui {
/// Adds the event system (and the input system when missing; install input first).
UISystem* install(World& world, const EngineConfig& cfg);
void registerClasses();
/// The current world's event system; nullptr when not installed.
UISystem* system();

std::vector<GameObject*> raycastAll(Vec2 screenPoint);
/// The same into `out` (cleared first), reusing its storage: no allocation per call.
void raycastAll(Vec2 screenPoint, std::vector<GameObject*>& out);
/// True when the touch with this id is over an element that catches touches, or
/// is pressing or dragging one (touch look ignores such touches).
bool isPointerOverUI(int pointerId);

/// Test helpers through injected touches (applied at the next frame; the release
/// shows one frame later). `click` taps the centre of the object's rectangle and
/// returns whether that point reaches it (or a child) first.
bool click(GameObject* target, int touchId = 0);
void pressAt(Vec2 screenPoint, int touchId = 0);
/// Centre of the object's screen rectangle.
Vec2 centerOf(const GameObject* o);
}  // namespace ui

}  // namespace rl
