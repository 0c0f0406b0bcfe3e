#pragma once
// Shared by the UI module's sources: layout frames and hierarchy walks.
#include <vector>

#include "platform/ui/RectTransform.h"

namespace rl::ui::detail {

/// Maps an object's layout rectangle to the screen: screen = offset + scale * layout.
/// Layout rectangles are pixels of the canvas before any local scale.
struct Frame {
    Rect layout;
    Vec2 scale{1, 1};
    Vec2 offset;
    float unit = 1;  ///< pixels per canvas unit
    Vec2 pivot;      ///< the pivot in layout pixels
};

Frame rootFrame(const Canvas* c);
Frame childFrame(const Frame& parent, const GameObject* child);
Frame frameOf(const GameObject* o);
Rect toScreen(const Frame& f);
Rect intersect(const Rect& a, const Rect& b);

Frame childFrame(const Frame& parent, const GameObject* child);
bool maskedBy(const GameObject* o);

template <class Fn>
void walkNode(GameObject* o, const Frame& f, const Rect* clip, Fn& fn) {
    Rect own;
    const Rect* useClip = clip;
    if (maskedBy(o)) {
        own = toScreen(f);
        if (clip) own = intersect(own, *clip);
        useClip = &own;
    }
    fn(o, f, useClip);
    for (Transform* t : o->transform().children()) {
        GameObject* c = t->gameObject();
        if (!c->activeInHierarchy() || c->destroyed()) continue;
        if (const Canvas* nested = c->getComponent<Canvas>(); nested && !nested->enabled()) continue;
        walkNode(c, childFrame(f, c), useClip, fn);
    }
}

/// Depth-first, parents before children, over the active objects under a root
/// canvas; subtrees of disabled nested canvases are skipped. `clip` is the
/// intersection of the RectMask2D rectangles above (null when none).
/// fn(GameObject*, const Frame&, const Rect* clip).
template <class Fn>
void walk(const Canvas* root, Fn&& fn) {
    if (!root || !root->isActiveAndEnabled()) return;
    walkNode(root->gameObject(), rootFrame(root), nullptr, fn);
}

/// Every touch-catching graphic's object under the point, front to back.
std::vector<GameObject*> raycastCanvases(Vec2 p);
/// The same into kept lists (`scratch` holds one canvas's hits).
void raycastCanvases(Vec2 p, std::vector<GameObject*>& out, std::vector<GameObject*>& scratch,
                     std::vector<Canvas*>& canvases);

/// The canvas catches touches (no raycaster, or an enabled one).
bool canvasCatchesTouches(const Canvas* c);

}  // namespace rl::ui::detail
