/*
 * Places UI elements on the screen and answers questions about where they are. A frame starts as
 * the full screen at the root canvas and is refined level by level down the hierarchy, carrying an
 * unscaled layout rectangle, the pixels per canvas unit, and a scale and offset gathered from
 * local scales. RectTransform's queries and the point tests compute it afresh, so they follow any
 * change at once but cost a walk up the parents. Canvases join a shared list when enabled and
 * leave it when disabled, and rootCanvases filters and sorts that list.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/EngineConfig.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIInternal.h"

namespace rl {

namespace {
// Enabled canvases on active objects, in enable order. Weak: a world torn down
// without disable steps leaves only dead references behind.
std::vector<Ref<Canvas>> g_canvases;
Vec2 g_screenOverride{0, 0};

// Starts at the parent, so an object's own canvas does not count as being above it.
bool hasCanvasAbove(const GameObject* o) {
    for (Transform* p = o->transform().parent(); p; p = p->parent())
        if (p->gameObject()->getComponent<Canvas>()) return true;
    return false;
}
}  // namespace

namespace ui {
// An override wins only if both sides are positive, so setting {0, 0} turns it off. The configured
// size serves while draw2d reports no usable one.
Vec2 screenSize() {
    if (g_screenOverride.x > 0 && g_screenOverride.y > 0) return g_screenOverride;
    Vec2 s = draw2d::screenSize();
    if (s.x <= 0 || s.y <= 0) {
        const EngineConfig& c = engineConfig();
        s = {float(c.width), float(c.height)};
    }
    return s;
}
void setScreenSizeOverride(Vec2 size) { g_screenOverride = size; }

namespace detail {
// The root canvas fills the screen whatever its own RectTransform says, because its frame is made
// from the screen size alone.
Frame rootFrame(const Canvas* c) {
    Vec2 s = screenSize();
    Frame f;
    f.layout = {0, 0, s.x, s.y};
    f.unit = c ? c->scaleFactor() : 1.0f;
    f.pivot = {s.x * 0.5f, s.y * 0.5f};
    return f;
}

// An object without a RectTransform passes its parent's frame on unchanged, so its own position
// and scale do not affect the children's layout.
Frame childFrame(const Frame& parent, const GameObject* child) {
    const RectTransform* rt = child->getComponent<RectTransform>();
    if (!rt) return parent;
    const Rect& P = parent.layout;
    const float u = parent.unit;
    Vec2 a0{P.x + P.width * rt->anchorMin.x, P.y + P.height * rt->anchorMin.y};
    Vec2 a1{P.x + P.width * rt->anchorMax.x, P.y + P.height * rt->anchorMax.y};
    // The size is the distance between the anchors plus sizeDelta in pixels. In a parent 800 wide
    // with unit 2, anchors 0 and 1 with a sizeDelta of -20 give 760, while two equal anchors with
    // 100 give 200.
    Vec2 size{a1.x - a0.x + rt->sizeDelta.x * u, a1.y - a0.y + rt->sizeDelta.y * u};
    Vec3 lp = child->transform().localPosition();
    Vec2 pivotPt{a0.x + (a1.x - a0.x) * rt->pivot.x + lp.x * u, a0.y + (a1.y - a0.y) * rt->pivot.y + lp.y * u};
    Vec3 ls = child->transform().localScale();
    Frame f;
    f.unit = u;
    f.pivot = pivotPt;
    f.layout = {pivotPt.x - size.x * rt->pivot.x, pivotPt.y - size.y * rt->pivot.y, size.x, size.y};
    f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    // Scaling must leave the pivot where it is, and this offset makes up for the shift. With an
    // unscaled parent, a pivot at 100 and a scale of 2, the offset is -100: 100 stays at 100, and
    // 150 goes to 200.
    f.offset = {parent.offset.x + parent.scale.x * pivotPt.x * (1 - ls.x),
                parent.offset.y + parent.scale.y * pivotPt.y * (1 - ls.y)};
    return f;
}

// Collects the object and its parents, at most 64 levels, then applies childFrame from the top
// down, since each frame needs its parent's.
Frame frameOf(const GameObject* o) {
    const GameObject* chain[64];
    int n = 0;
    for (const GameObject* g = o; g && n < 64;
         g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr)
        chain[n++] = g;
    int top = -1;
    // Searching from the far end finds the outermost canvas. Canvases nested below it are laid out
    // like ordinary elements and do not bring their own scale factor.
    for (int i = n - 1; i >= 0; --i)
        if (const Canvas* c = chain[i]->getComponent<Canvas>()) {
            top = i;
            (void)c;
            break;
        }
    Frame f;
    int from;
    if (top >= 0) {
        f = rootFrame(chain[top]->getComponent<Canvas>());
        from = top - 1;
    } else {
        // With no canvas above, the whole chain is laid out against the screen with one pixel per
        // unit.
        f = rootFrame(nullptr);
        from = n - 1;
    }
    for (int i = from; i >= 0; --i) f = childFrame(f, chain[i]);
    return f;
}

// A negative scale swaps the edges, so they are put in order again: layout 0..100 with scale -1
// and offset 200 gives 100..200.
Rect toScreen(const Frame& f) {
    float x0 = f.offset.x + f.scale.x * f.layout.x, x1 = f.offset.x + f.scale.x * f.layout.xMax();
    float y0 = f.offset.y + f.scale.y * f.layout.y, y1 = f.offset.y + f.scale.y * f.layout.yMax();
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// Rectangles that don't overlap give a size of zero, never a negative one.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool maskedBy(const GameObject* o) {
    const RectMask2D* m = o->getComponent<RectMask2D>();
    return m && m->enabled();
}

// A canvas without a raycaster still catches touches; only a disabled raycaster turns them off.
bool canvasCatchesTouches(const Canvas* c) {
    const GraphicRaycaster* r = c->getComponent<GraphicRaycaster>();
    return !r || r->enabled();
}
}  // namespace detail

// Undoes the frame's scale and unit to give canvas units from the pivot. When it returns false,
// local is left untouched.
bool screenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 p, Vec2& local) {
    if (!rect || !rect->gameObject()) return false;
    detail::Frame f = detail::frameOf(rect->gameObject());
    Vec2 k{f.scale.x * f.unit, f.scale.y * f.unit};
    // An element scaled to almost nothing has no usable inverse.
    if (std::fabs(k.x) < 1e-6f || std::fabs(k.y) < 1e-6f) return false;
    Vec2 pivotScreen{f.offset.x + f.scale.x * f.pivot.x, f.offset.y + f.scale.y * f.pivot.y};
    local = {(p.x - pivotScreen.x) / k.x, (p.y - pivotScreen.y) / k.y};
    return true;
}

bool rectangleContainsScreenPoint(const RectTransform* rect, Vec2 p) {
    return rect && rect->gameObject() && rect->screenRect().contains(p);
}

Rect screenRectOf(const GameObject* o) { return o ? detail::toScreen(detail::frameOf(o)) : Rect{}; }
}  // namespace ui

// ---- RectTransform ----
void RectTransform::bind(ClassBuilder<RectTransform>& b) {
    b.field("anchorMin", &RectTransform::anchorMin);
    b.field("anchorMax", &RectTransform::anchorMax);
    b.field("pivot", &RectTransform::pivot);
    b.field("sizeDelta", &RectTransform::sizeDelta);
    b.property("anchoredPosition", &RectTransform::setAnchoredPosition);
}

Vec2 RectTransform::anchoredPosition() const {
    Vec3 p = transform().localPosition();
    return {p.x, p.y};
}
void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec3 lp = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, lp.z});
}
void RectTransform::setSize(Vec2 size) {
    // sizeDelta equals the size only when the anchors coincide, so anchorMax is moved onto
    // anchorMin first.
    anchorMax = anchorMin;
    sizeDelta = size;
}
Rect RectTransform::rect() const {
    ui::detail::Frame f = ui::detail::frameOf(gameObject());
    // Dividing by the unit gives canvas units. Local scales are not in layout, so they do not
    // change this result, unlike that of screenRect.
    float w = f.layout.width / f.unit, h = f.layout.height / f.unit;
    return {-pivot.x * w, -pivot.y * h, w, h};
}
Rect RectTransform::screenRect() const { return ui::detail::toScreen(ui::detail::frameOf(gameObject())); }
Vec2 RectTransform::screenScale() const {
    ui::detail::Frame f = ui::detail::frameOf(gameObject());
    return {f.scale.x * f.unit, f.scale.y * f.unit};
}
Vec2 RectTransform::screenPivot() const {
    ui::detail::Frame f = ui::detail::frameOf(gameObject());
    return {f.offset.x + f.scale.x * f.pivot.x, f.offset.y + f.scale.y * f.pivot.y};
}
// Keeps climbing after a hit, so the outermost canvas is returned, the same one that frameOf
// starts from.
Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->getComponent<Canvas>()) found = c;
    return found;
}

// ---- Canvas ----
void Canvas::bind(ClassBuilder<Canvas>& b) {
    b.field("sortOrder", &Canvas::sortOrder);
    b.field("referenceResolution", &Canvas::referenceResolution);
    b.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    b.field("scaleFactor", &Canvas::constantScale);
}

// An enabled CanvasScaler on the object takes precedence. Otherwise the canvas's own fields are
// put into a temporary scaler, so both ways share one formula.
float Canvas::scaleFactor() const {
    Vec2 s = ui::screenSize();
    if (gameObject())
        if (const CanvasScaler* cs = getComponent<CanvasScaler>(); cs && cs->enabled()) return cs->compute(s);
    CanvasScaler tmp;
    tmp.uiScaleMode = referenceResolution.x > 0 && referenceResolution.y > 0 ? CanvasScaler::ScaleWithScreenSize
                                                                             : CanvasScaler::ConstantPixelSize;
    tmp.referenceResolution = referenceResolution;
    tmp.matchWidthOrHeight = matchWidthOrHeight;
    tmp.scaleFactor = constantScale;
    return tmp.compute(s);
}

std::vector<Canvas*> Canvas::rootCanvases() {
    std::vector<Canvas*> out;
    rootCanvases(out);
    return out;
}

void Canvas::rootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    World* w = World::current();
    // Dead references must go first, because the loop below uses each one without a null check.
    std::erase_if(g_canvases, [](const Ref<Canvas>& r) { return !r; });
    for (const Ref<Canvas>& r : g_canvases)
        if (Canvas* c = r.get(); c->world() == w && c->isActiveAndEnabled() && !hasCanvasAbove(c->gameObject()))
            out.push_back(c);
    // Insertion sort: stable, few canvases, and no scratch buffer each frame.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j - 1]->sortOrder > out[j]->sortOrder; --j) std::swap(out[j - 1], out[j]);
}

// The check against duplicates keeps a canvas from being listed, and so returned, twice.
void Canvas::onEnable() {
    for (const Ref<Canvas>& r : g_canvases)
        if (r.get() == this) return;
    g_canvases.push_back(this);
}
void Canvas::onDisable() {
    std::erase_if(g_canvases, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}
// Harmless after an earlier disable, since there is then no entry left to remove.
void Canvas::onDestroy() { onDisable(); }

void CanvasScaler::bind(ClassBuilder<CanvasScaler>& b) {
    b.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    b.field("referenceResolution", &CanvasScaler::referenceResolution);
    b.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    b.field("scaleFactor", &CanvasScaler::scaleFactor);
}

// Blends the width and height ratios on a logarithmic scale, so doubling one and halving the other
// cancel out at 0.5. For a 1600x600 screen and an 800x600 reference, lw = 1 and lh = 0, and a
// match of 0.5 gives 2^0.5, about 1.41. Sizes that are not positive give 1.
float CanvasScaler::compute(Vec2 screen) const {
    if (uiScaleMode != ScaleWithScreenSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

std::vector<GameObject*> GraphicRaycaster::raycast(Vec2 p) const {
    std::vector<GameObject*> hits;
    raycast(p, hits);
    return hits;
}

// Tests the whole tree of the outermost canvas, even when this component sits on a nested one.
// hits is emptied first, so a disabled raycaster leaves it empty.
void GraphicRaycaster::raycast(Vec2 p, std::vector<GameObject*>& hits) const {
    hits.clear();
    Canvas* root = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->getComponent<Canvas>()) root = c;
    if (!root || !enabled()) return;
    ui::detail::walk(root, [&](GameObject* o, const ui::detail::Frame& f, const Rect* clip) {
        const Graphic* g = o->getComponent<Graphic>();
        if (!g || !g->enabled() || !g->raycastTarget) return;
        // A point outside the clip rectangle misses the element even where its own rectangle
        // covers it.
        if (clip && !clip->contains(p)) return;
        if (ui::detail::toScreen(f).contains(p)) hits.push_back(o);
    });
    // Puts the elements visited last at the front of the list.
    std::reverse(hits.begin(), hits.end());
}

}  // namespace rl
