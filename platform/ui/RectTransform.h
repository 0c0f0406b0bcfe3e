#pragma once
// Screen-space canvases and rectangle layout.
//
// Frames: screen rectangles are pixels from the BOTTOM-left corner of the window,
// +y up (the same frame as touches). Layout values (anchoredPosition, sizeDelta,
// font sizes) are canvas units; a canvas unit is `Canvas::scaleFactor()` pixels.
//
// A RectTransform's anchoredPosition IS its Transform's local position (x, y), so
// anything that moves the Transform (a move tween) moves the rectangle. The
// Transform's local scale scales the rectangle and everything under it about the
// rectangle's pivot (scale tweens work). Rotation is not applied to rectangles.
// An object under a canvas without a RectTransform passes its parent's rectangle
// through to its children unchanged.
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace rl {

class Canvas;

class RectTransform : public Component {
    RL_CLASS(RectTransform, Component)
public:
    static void bind(ClassBuilder<RectTransform>& b);

    Vec2 anchorMin{0.5f, 0.5f};  ///< 0..1 of the parent rectangle
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};    ///< 0..1 of this rectangle; (0, 0) = bottom-left
    Vec2 sizeDelta{100, 100};  ///< canvas units added to the anchors' span

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    /// Sets anchors to one point and the size in canvas units.
    void setSize(Vec2 size);

    /// The rectangle in its own units around the pivot: x, y = -pivot * size.
    Rect rect() const;
    /// The rectangle on screen, pixels (local scales of it and its ancestors included).
    Rect screenRect() const;
    /// Pixels per local unit along x and y (canvas scale times the scales above).
    Vec2 screenScale() const;
    /// The pivot's point on screen, pixels.
    Vec2 screenPivot() const;
    /// The root canvas above (or on) this object; nullptr when none.
    Canvas* canvas() const;
};

/// A screen-space overlay that its children draw into.
class Canvas : public Component {
    RL_CLASS(Canvas, Component)
public:
    static void bind(ClassBuilder<Canvas>& b);

    int sortOrder = 0;  ///< higher draws later (in front) and is hit first
    /// Canvas units scale with the screen when this is non-zero: pixels per unit =
    /// 2^lerp(log2(w / ref.x), log2(h / ref.y), matchWidthOrHeight).
    Vec2 referenceResolution{0, 0};
    float matchWidthOrHeight = 0;  ///< 0 = match width, 1 = match height
    float constantScale = 1;       ///< pixels per unit when referenceResolution is zero

    /// Pixels per canvas unit now (a CanvasScaler on the object takes precedence).
    float scaleFactor() const;
    /// True when it draws and catches touches (enabled on an active object).
    bool visible() const { return isActiveAndEnabled(); }

    /// Enabled root canvases of the current world in drawing order (back to front).
    static std::vector<Canvas*> rootCanvases();
    static void rootCanvases(std::vector<Canvas*>& out);  ///< the same into a kept list

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

/// The canvas's scaling rule as a separate switchable piece.
class CanvasScaler : public Component {
    RL_CLASS(CanvasScaler, Component)
public:
    static void bind(ClassBuilder<CanvasScaler>& b);
    enum Mode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    int uiScaleMode = ScaleWithScreenSize;
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;
    float compute(Vec2 screen) const;
};

/// Routes touches to a canvas's controls; a canvas whose raycaster is disabled
/// catches none (a canvas without one catches them too).
class GraphicRaycaster : public Component {
    RL_CLASS(GraphicRaycaster, Component)
public:
    static void bind(ClassBuilder<GraphicRaycaster>&) {}
    /// Objects of this canvas under the point, front to back.
    std::vector<GameObject*> raycast(Vec2 screenPoint) const;
    /// The same into `out` (cleared first), reusing its storage: no allocation per call.
    void raycast(Vec2 screenPoint, std::vector<GameObject*>& out) const;
};

/// Clips the graphics under it to its rectangle (drawing and touches).
class RectMask2D : public Component {
    RL_CLASS(RectMask2D, Component)
public:
    static void bind(ClassBuilder<RectMask2D>&) {}
};

namespace ui {
/// The drawable size in pixels (the window, the headless configured size, or the override).
Vec2 screenSize();
/// Forces the screen size (tests of layout at several sizes); {0, 0} clears it.
void setScreenSizeOverride(Vec2 size);

/// The point in the rectangle's own units, relative to its pivot. False when the
/// rectangle has no area on screen.
bool screenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screenPoint, Vec2& local);
bool rectangleContainsScreenPoint(const RectTransform* rect, Vec2 screenPoint);
/// Screen rectangle of any object under a canvas (its RectTransform's or the passed-through one).
Rect screenRectOf(const GameObject* o);
}  // namespace ui

/// The two helpers above under the names the game code calls them by.
struct RectTransformUtility {
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* r, Vec2 p, Vec2& local) {
        return ui::screenPointToLocalPointInRectangle(r, p, local);
    }
    static bool RectangleContainsScreenPoint(const RectTransform* r, Vec2 p) {
        return ui::rectangleContainsScreenPoint(r, p);
    }
};

}  // namespace rl
