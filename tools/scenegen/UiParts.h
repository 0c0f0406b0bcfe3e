#pragma once
// Building blocks for the mission scene's canvases: rectangles, pictures, labels
// and bindings to the mission controller.
#include <initializer_list>
#include <string>

#include "Ids.h"
#include "SceneBuilder.h"

namespace ui {

using sg::json;

struct Box {
    float ax0, ay0, ax1, ay1;  // anchors, 0..1 of the parent
    float px, py;              // pivot
    float x, y;                // anchored position, canvas units
    float w, h;                // size delta, canvas units
};

inline sg::Comp& rect(sg::Node& n, const Box& b) {
    return n.add("RectTransform")
        .set("anchorMin", sg::vec(b.ax0, b.ay0))
        .set("anchorMax", sg::vec(b.ax1, b.ay1))
        .set("pivot", sg::vec(b.px, b.py))
        .set("anchoredPosition", sg::vec(b.x, b.y))
        .set("sizeDelta", sg::vec(b.w, b.h));
}
inline Box centred(float x, float y, float w, float h) { return {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, x, y, w, h}; }
/// Fills the parent, less `inset` canvas units on every side.
inline Box stretch(float inset = 0) { return {0, 0, 1, 1, 0.5f, 0.5f, 0, 0, -2 * inset, -2 * inset}; }

inline sg::Comp& image(sg::Node& n, const std::string& sprite, const json& color = sg::color("#ffffff"),
                       bool touches = false) {
    sg::Comp& c = n.add("Image").set("color", color).set("raycastTarget", touches);
    if (!sprite.empty()) c.set("sprite", sprite);
    return c;
}

/// A label with a dark outline; `align` is the Text component's 9-way alignment.
inline sg::Comp& text(sg::Node& n, const std::string& s, int size, int align, const json& color = sg::color("#ffffff"),
                      bool bold = true, float outline = 1.2f) {
    return n.add("Text")
        .set("text", s)
        .set("fontSize", size)
        .set("fontStyle", bold ? 1 : 0)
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
