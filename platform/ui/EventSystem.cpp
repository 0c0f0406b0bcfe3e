/*
 * Turns each frame's touches into pointer calls on scene objects, and draws the graphics of the
 * root canvases. beginFrame feeds touches to pointerDown, pointerMove and pointerUp. A press
 * hit-tests the canvases, settles which objects get the press, click and drag, and keeps them in a
 * per-finger record in m_pointers that later moves and the release work from. Handlers run in the
 * middle of these steps and may change m_pointers, so a record must be looked up again after a
 * delivery before it is used.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIInternal.h"

namespace rl {

// Declared here because registerClasses passes its address to the asset loader registry.
std::shared_ptr<Asset> loadSpriteAsset(const std::string& resolved, const std::string& name);

namespace {

/// First object from `o` upward with an enabled component that takes `hook`.
GameObject* receiverFor(GameObject* o, unsigned hook) {
    for (GameObject* g = o; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr) {
        // A switched-off object is passed over but the climb goes on, so an active ancestor can
        // still receive the event.
        if (!g->activeInHierarchy()) continue;
        for (auto& c : g->components())
            if (c->enabled() && c->classInfo() && (c->classInfo()->hooks & hook)) return g;
    }
    return nullptr;
}

// Calls `fn` on the components of this one object that take `hook`; it does not climb, so callers
// pass an object already found by receiverFor. At most kMax components are called.
void deliver(GameObject* o, unsigned hook, void (Component::*fn)(const PointerEvent&), const PointerEvent& e) {
    if (!o || !o->activeInHierarchy()) return;
    // Receivers are taken first (a handler may add or remove components), by handle
    // so one destroyed by an earlier handler is skipped.
    constexpr int kMax = 16;
    std::pair<Component*, Handle> list[kMax];
    int n = 0;
    for (auto& c : o->components())
        if (n < kMax && c->enabled() && c->classInfo() && (c->classInfo()->hooks & hook))
            list[n++] = {c.get(), c->handle()};
    // The handle is tested before the pointer is touched, and the enabled state is read again
    // because an earlier handler may have switched the component or its object off.
    for (int i = 0; i < n; ++i)
        if (list[i].second.alive() && list[i].first->isActiveAndEnabled()) (list[i].first->*fn)(e);
}
}  // namespace

UISystem::UISystem() = default;

UISystem::~UISystem() {
    // The pass holds a lambda that captures `this`, so it must not outlive the system. With the
    // render module already gone there is nothing to remove it from.
    if (m_pass >= 0 && render::system()) draw2d::removePass(m_pass);
}

void UISystem::onObjectDestroyed(GameObject*) {}

void UISystem::attachDrawPass() {
    // Remembered so that beginFrame can try again each frame while m_pass is still negative.
    m_wantPass = true;
    // The render module may be installed after us: the pass is added once it exists.
    if (m_pass < 0 && render::system()) m_pass = draw2d::addPass([this] { draw(); }, 100);
}

std::vector<GameObject*> UISystem::raycastAll(Vec2 p) const { return ui::detail::raycastCanvases(p); }

std::vector<GameObject*> ui::detail::raycastCanvases(Vec2 p) {
    std::vector<GameObject*> out, scratch;
    std::vector<Canvas*> canvases;
    raycastCanvases(p, out, scratch, canvases);
    return out;
}

// Fills `out` front to back. Canvases are taken last to first and each canvas's hits are reversed,
// the opposite of the order draw() submits them in: if canvas A yields a1, a2 and then canvas B
// yields b1, the result is b1, a2, a1. `hits` and `canvases` are only scratch, passed in so their
// memory can be reused.
void ui::detail::raycastCanvases(Vec2 p, std::vector<GameObject*>& out, std::vector<GameObject*>& hits,
                                 std::vector<Canvas*>& canvases) {
    out.clear();
    Canvas::rootCanvases(canvases);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (!ui::detail::canvasCatchesTouches(*it)) continue;
        hits.clear();
        ui::detail::walk(*it, [&](GameObject* o, const ui::detail::Frame& f, const Rect* clip) {
            const Graphic* g = o->getComponent<Graphic>();
            if (!g || !g->enabled() || !g->raycastTarget) return;
            // A graphic cut off by a mask cannot be hit outside the visible part, even where its
            // own rectangle reaches further.
            if (clip && !clip->contains(p)) return;
            if (ui::detail::toScreen(f).contains(p)) hits.push_back(o);
        });
        out.insert(out.end(), hits.rbegin(), hits.rend());
    }
}

GameObject* UISystem::topAt(Vec2 p) {
    ui::detail::raycastCanvases(p, m_hits, m_scratch, m_hitCanvases);
    return m_hits.empty() ? nullptr : m_hits.front();
}

// Finds the record of a finger, adding one if `create` is set. The result points into m_pointers,
// so adding or erasing a record can leave it dangling.
UISystem::Pointer* UISystem::pointer(int id, bool create) {
    for (Pointer& p : m_pointers)
        if (p.id == id) return &p;
    if (!create) return nullptr;
    m_pointers.push_back(Pointer{});
    m_pointers.back().id = id;
    return &m_pointers.back();
}

PointerEvent UISystem::event(const Pointer& p, Vec2 pos, Vec2 delta, GameObject* current) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = pos;
    e.delta = delta;
    e.pressPosition = p.pressPos;
    // Null once a drag has taken over the press; pointerMove then fills the field in by hand.
    e.pressed = p.press.get();
    e.current = current;
    return e;
}

void UISystem::pointerDown(int id, Vec2 pos) {
    Pointer* p = pointer(id, true);
    if (p->active) {
        // A second press without a release (a lost touch end): let the old press go first, unclicked.
        GameObject* old = p->press.get();
        PointerEvent e = event(*p, p->lastPos, {}, nullptr);
        if (old) deliver(old, kHookPointerUp, &Component::onPointerUp, e);
        p = pointer(id, true);
    }
    // Receivers are searched upward from the topmost hit only, so a label on a button passes the
    // press to the button, while graphics behind the label get nothing. The three searches are
    // separate: press, click and drag may end up on different objects. A press on empty space
    // still makes an active record, with no receivers.
    GameObject* raw = topAt(pos);
    GameObject* press = receiverFor(raw, kHookPointerDown);
    if (!press) press = receiverFor(raw, kHookPointerClick);
    p->raw = raw;
    p->press = press;
    p->click = receiverFor(raw, kHookPointerClick);
    p->drag = receiverFor(raw, kHookDrag);
    p->pressPos = p->lastPos = pos;
    p->dragging = false;
    p->active = true;
    // Marks records made from real touches; the clean-up in beginFrame leaves the others, made by
    // direct calls, alone.
    p->fromInput = m_inFrame;
    // Delivered last, so a handler that asks pointerCaptured already sees the press, and the
    // record is not used after handlers have run.
    if (press) deliver(press, kHookPointerDown, &Component::onPointerDown, event(*p, pos, {}, raw));
}

void UISystem::pointerMove(int id, Vec2 pos) {
    Pointer* p = pointer(id, false);
    if (!p || !p->active) return;
    Vec2 delta = pos - p->lastPos;
    if (delta.x == 0 && delta.y == 0) return;
    p->lastPos = pos;
    GameObject* drag = p->drag.get();
    if (!drag) return;
    if (!p->dragging) {
        // An object that takes both press and drag, such as a slider, follows the finger from the
        // first movement. Otherwise the distance is measured from the press point, not per move:
        // with a threshold of 10, moves of 4 and then 7 the same way start the drag at 11, and the
        // first drag event carries a delta of 7.
        if (drag == p->press.get()) {
            p->dragging = true;
        } else if ((pos - p->pressPos).length() >= dragThreshold) {
            p->dragging = true;
            // Something behind the pressed element takes the drag (a list under a
            // button): the press ends without a click.
            GameObject* pr = p->press.get();
            // Cleared before the handler runs, so the later release sends this object neither a
            // second pointer-up nor a click.
            p->press = nullptr;
            p->click = nullptr;
            if (pr) {
                PointerEvent e = event(*p, pos, delta, nullptr);
                e.pressed = pr;
                deliver(pr, kHookPointerUp, &Component::onPointerUp, e);
                p = pointer(id, false);  // the handler may have touched the pointer list
                if (!p) return;
            }
        }
    }
    if (!p->dragging) return;
    // The drag goes to the object chosen at the press, even after the finger has left it; only
    // `current` follows the position.
    deliver(drag, kHookDrag, &Component::onDrag, event(*p, pos, delta, topAt(pos)));
}

void UISystem::pointerUp(int id, Vec2 pos) {
    Pointer* p = pointer(id, false);
    if (!p || !p->active) return;
    // Delivers any movement since the last position as a drag first, which may also start a drag
    // and cancel the click. Without movement this does nothing.
    pointerMove(id, pos);
    p = pointer(id, false);  // handlers of the last drag may have changed the pointer list
    if (!p) return;
    // Hit-tested after that last drag, since its handlers may have moved or hidden things.
    GameObject* current = topAt(pos);
    PointerEvent e = event(*p, pos, {}, current);
    GameObject* press = p->press.get();
    GameObject* click = p->click.get();
    GameObject* drag = p->drag.get();
    const bool dragging = p->dragging;
    if (press) deliver(press, kHookPointerUp, &Component::onPointerUp, e);
    // The click needs the release to lead up to the same receiver as the press. Pressing a
    // button's label and releasing on its background counts; sliding off the button does not.
    if (click && receiverFor(current, kHookPointerClick) == click)
        deliver(click, kHookPointerClick, &Component::onPointerClick, e);
    // The drag receiver also needs to hear of the release, but when it is the press object it was
    // told above.
    if (dragging && drag && drag != press) deliver(drag, kHookPointerUp, &Component::onPointerUp, e);
    // Remove by id: handlers above may have added pointers and moved the vector.
    std::erase_if(m_pointers, [id](const Pointer& q) { return q.id == id; });
}

void UISystem::beginFrame() {
    if (m_wantPass && m_pass < 0) attachDrawPass();
    InputSystem* in = Input::system();
    if (!in) return;
    // Copy: handlers may inject more touches (applied next frame) while we walk.
    std::vector<Touch>& touches = m_touches;
    touches.assign(in->touches().begin(), in->touches().end());
    m_inFrame = true;
    for (const Touch& t : touches) {
        switch (t.phase) {
            case TouchPhase::Began:
                pointerDown(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
                pointerMove(t.fingerId, t.position);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                pointerUp(t.fingerId, t.position);
                break;
        }
    }
    m_inFrame = false;
    // A pointer whose touch vanished without an end (a world reset) is let go.
    std::erase_if(m_pointers, [&](const Pointer& p) {
        return p.fromInput &&
               std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p.id; });
    });
}

// True while an element holds the finger. If only a drag receiver was found, the finger counts as
// captured once the drag has started, not before.
bool UISystem::pointerCaptured(int id) const {
    for (const Pointer& p : m_pointers)
        if (p.id == id && p.active && (p.press.get() || (p.dragging && p.drag.get()))) return true;
    return false;
}

bool UISystem::isPointerOverUI(int id) const {
    // Checked first, so a finger that began on the UI still counts as over it after sliding off.
    // Otherwise a negative id means the mouse, and an id with no current touch gives false.
    if (pointerCaptured(id)) return true;
    Vec2 pos;
    bool found = false;
    if (id < 0) {
        pos = Input::mousePosition();
        found = true;
    } else {
        for (int i = 0; i < Input::touchCount(); ++i)
            if (Input::touch(i).fingerId == id) {
                pos = Input::touch(i).position;
                found = true;
                break;
            }
    }
    return found && !raycastAll(pos).empty();
}

void UISystem::draw() {
    Vec2 screen = ui::screenSize();
    UIMesh& mesh = m_mesh;  // kept between frames so drawing allocates nothing once warmed up
    Canvas::rootCanvases(m_canvases);
    for (Canvas* c : m_canvases) {
        ui::detail::walk(c, [&](GameObject* o, const ui::detail::Frame& f, const Rect* clip) {
            Graphic* g = o->getComponent<Graphic>();
            if (!g || !g->enabled()) return;
            mesh.clear();
            // The absolute value keeps this positive when the object is mirrored by a negative y
            // scale.
            float ppu = std::fabs(f.unit * f.scale.y);
            g->populate(mesh, ui::detail::toScreen(f), ppu);
            if (mesh.verts.empty()) return;
            for (Vertex2D& v : mesh.verts) v.y = screen.y - v.y;  // draw2d counts from the top
            Rect flipped;
            if (clip) {
                // The rectangle's top edge becomes its y after the flip: on a screen 1080 high, a
                // clip from 100 to 300 turns into y = 780 with height 200.
                flipped = {clip->x, screen.y - clip->yMax(), clip->width, clip->height};
                if (flipped.width <= 0 || flipped.height <= 0) return;
            }
            draw2d::submit(mesh.verts.data(), mesh.verts.size(), mesh.texture, clip ? &flipped : nullptr,
                           mesh.alphaMask);
        });
    }
}

// ---- EventSystem component ----
EventSystem* UISystem::handle() const { return m_handle.get(); }
void UISystem::setHandle(EventSystem* e) { m_handle = e; }

EventSystem* EventSystem::current() {
    UISystem* u = ui::system();
    return u ? u->handle() : nullptr;
}
// Registers with the world's UISystem, if it has one; when several wake, the last one is what
// current() returns.
void EventSystem::awake() {
    if (World* w = world())
        if (UISystem* u = w->system<UISystem>()) u->setHandle(this);
}
std::vector<GameObject*> EventSystem::raycastAll(Vec2 p) const { return ui::raycastAll(p); }
bool EventSystem::isPointerOverGameObject(int id) const { return ui::isPointerOverUI(id); }

namespace ui {
// Repeated calls return the system already there. Input is added if absent, because beginFrame
// reads its touches from it. A headless run gets no draw pass but still handles pointers.
UISystem* install(World& world, const EngineConfig& cfg) {
    if (UISystem* s = world.system<UISystem>()) return s;
    if (!world.system<InputSystem>()) input::install(world, cfg);
    UISystem* s = world.addSystem(std::make_unique<UISystem>());
    if (!cfg.headless) s->attachDrawPass();
    return s;
}

void registerClasses() {
    registerClass<RectTransform>();
    registerClass<Canvas>();
    registerClass<CanvasScaler>();
    registerClass<GraphicRaycaster>();
    registerClass<RectMask2D>();
    registerClass<Graphic>();
    registerClass<Image>();
    registerClass<RawImage>();
    registerClass<Text>();
    registerClass<Selectable>();
    registerClass<Button>();
    registerClass<Toggle>();
    registerClass<EventTrigger>();
    registerClass<Slider>();
    registerClass<Scrollbar>();
    registerClass<ScrollRect>();
    registerClass<EventSystem>();
    assets::registerLoader(typeid(Sprite), &loadSpriteAsset);
    assets::registerLoader(typeid(Font), &loadFontAsset);
}

UISystem* system() {
    World* w = World::current();
    return w ? w->system<UISystem>() : nullptr;
}

std::vector<GameObject*> raycastAll(Vec2 p) {
    return detail::raycastCanvases(p);  // hit-testing needs no installed system
}

void raycastAll(Vec2 p, std::vector<GameObject*>& out) {
    // Scratch kept between calls; the game runs on one thread.
    static std::vector<GameObject*> hits;
    static std::vector<Canvas*> canvases;
    detail::raycastCanvases(p, out, hits, canvases);
}

bool isPointerOverUI(int id) {
    UISystem* s = system();
    return s && s->isPointerOverUI(id);
}

Vec2 centerOf(const GameObject* o) { return screenRectOf(o).center(); }

// Queues a tap at the target's centre and tells whether it should land there, judged from the
// layout now, before any handler has run. A hit on a child of the target counts, as events climb
// to parents. The tap is sent even when the result is false, so whatever covers the target
// receives it.
bool click(GameObject* target, int touchId) {
    if (!target) return false;
    Vec2 c = centerOf(target);
    std::vector<GameObject*> hits = raycastAll(c);
    bool reaches =
        !hits.empty() && (hits.front() == target || hits.front()->transform().isChildOf(&target->transform()));
    Input::injectTouchDown(touchId, c);
    Input::injectTouchUp(touchId, c);
    return reaches;
}

void pressAt(Vec2 p, int touchId) {
    Input::injectTouchDown(touchId, p);
    Input::injectTouchUp(touchId, p);
}
}  // namespace ui

}  // namespace rl
