#pragma once
// Building blocks for the mission scene's canvases: rectangles, pictures, labels
// and bindings to the mission controller.
#include <initializer_list>
#include <string>

#include "Ids.h"
#include "SceneBuilder.h"

namespace ui {

using sg::json;

struct Point {
    float x, y;
};

/// A RectTransform's placement. Write the odd ones with named fields:
///   Box{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .pos = {60, 0}, .size = {-70, 0}}
/// and the common ones with the helpers below.
struct Box {
    Point anchorMin, anchorMax;  // 0..1 of the parent
    Point pivot;                 // 0..1 of the box
    Point pos;                   // anchored position, canvas units
    Point size;                  // size delta, canvas units (the size itself when both anchors are one point)
};

inline sg::Comp& rect(sg::Node& n, const Box& b) {
    return n.add("RectTransform")
        .set("anchorMin", sg::vec(b.anchorMin.x, b.anchorMin.y))
        .set("anchorMax", sg::vec(b.anchorMax.x, b.anchorMax.y))
        .set("pivot", sg::vec(b.pivot.x, b.pivot.y))
        .set("anchoredPosition", sg::vec(b.pos.x, b.pos.y))
        .set("sizeDelta", sg::vec(b.size.x, b.size.y));
}
/// A w × h box whose pivot sits `x, y` canvas units from one anchor point of the parent.
inline Box pinned(Point anchor, Point pivot, float x, float y, float w, float h) {
    return {anchor, anchor, pivot, {x, y}, {w, h}};
}
/// Pinned by the same corner or edge middle of the box and of its parent.
inline Box topLeft(float x, float y, float w, float h) { return pinned({0, 1}, {0, 1}, x, y, w, h); }
inline Box topCentre(float x, float y, float w, float h) { return pinned({0.5f, 1}, {0.5f, 1}, x, y, w, h); }
inline Box topRight(float x, float y, float w, float h) { return pinned({1, 1}, {1, 1}, x, y, w, h); }
inline Box leftMiddle(float x, float y, float w, float h) { return pinned({0, 0.5f}, {0, 0.5f}, x, y, w, h); }
inline Box rightMiddle(float x, float y, float w, float h) { return pinned({1, 0.5f}, {1, 0.5f}, x, y, w, h); }
inline Box centred(float x, float y, float w, float h) { return pinned({0.5f, 0.5f}, {0.5f, 0.5f}, x, y, w, h); }
/// Fills the parent, less `inset` canvas units on every side.
inline Box stretch(float inset = 0) { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}}; }

inline sg::Comp& image(sg::Node& n, const std::string& sprite, const json& color = sg::color("#ffffff"),
                       bool touches = false) {
    sg::Comp& c = n.add("Image").set("color", color).set("raycastTarget", touches);
    if (!sprite.empty()) c.set("sprite", sprite);
    return c;
}

/// A label with a dark outline; `align` names the Text component's 9-way alignment ("MiddleCenter").
inline sg::Comp& text(sg::Node& n, const std::string& s, int size, const char* align,
                      const json& color = sg::color("#ffffff"), bool bold = true, float outline = 1.2f) {
    return n.add("Text")
        .set("text", s)
        .set("fontSize", size)
        .set("fontStyle", bold ? "Bold" : "Normal")
        .set("alignment", align)
        .set("color", color)
        .set("raycastTarget", false)
        .set("outlineWidth", outline)
        .set("outlineColor", sg::color(0, 0, 0, 0.6f));
}

/// Bindings that call the mission controller's operations in turn.
inline json calls(std::initializer_list<const char*> methods) {
    json list = json::array();
    for (const char* m : methods)
        list.push_back({{"target", sg::ref(ids::kMissionController, "UIcontrol")}, {"method", m}});
    return list;
}
inline json call(const std::string& method) { return calls({method.c_str()}); }

}  // namespace ui
