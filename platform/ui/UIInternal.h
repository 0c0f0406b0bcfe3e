#pragma once
// Shared by the UI module's sources: layout frames and hierarchy walks.
#include <functional>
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

/// Depth-first, parents before children, over the active objects under a root
/// canvas; subtrees of disabled nested canvases are skipped. `clip` is the
/// intersection of the RectMask2D rectangles above (null when none).
void walk(const Canvas* root, const std::function<void(GameObject*, const Frame&, const Rect* clip)>& fn);

/// Every touch-catching graphic's object under the point, front to back.
std::vector<GameObject*> raycastCanvases(Vec2 p);

/// The canvas catches touches (no raycaster, or an enabled one).
bool canvasCatchesTouches(const Canvas* c);

}  // namespace rl::ui::detail
