#pragma once
// Building blocks of the menu scene: page objects with their animator, buttons
// that pop in and give under the finger, and bindings to the pages.
#include <string>

#include "UiParts.h"

namespace menu {

using sg::json;

// Ids of the menu scene's shared objects.
inline const std::string kMenupage = "menu/menupage";
inline const std::string kMissions = "menu/missions";
inline const std::string kModes = "menu/modes";
inline const std::string kDaynight = "menu/daynight";
inline const std::string kUpgrade = "menu/upgrade";
inline const std::string kSettings = "menu/settings";
inline const std::string kCanvas = "menu/canvas";

/// The Text component's 9-way alignment by its number (0 upper left .. 8 lower right).
inline const char* alignment(int a) {
    static const char* names[9] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                   "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    return names[a >= 0 && a < 9 ? a : 4];
}

/// A binding to a page's operation, with an optional whole-number argument.
inline json on(const std::string& pageId, const std::string& cls, const std::string& method, int arg = -1) {
    json b = {{"target", sg::ref(pageId, cls)}, {"method", method}};
    if (arg >= 0) b["arg"] = arg;
    return json::array({b});
}

/// A page filling the canvas, stored switched on (it hides itself once registered),
/// with the page animator that plays "Setin" and "Setout".
inline sg::Node& page(sg::Node& canvas, const std::string& name, const std::string& id, const std::string& cls) {
    sg::Node& p = canvas.child(name, id);
    ui::rect(p, ui::stretch());
    p.add("Animator").set("controller", "anim/page.controller.json");
    p.add(cls).ref("Setanim", id, "Animator");
    return p;
}

/// A picture button with an optional icon and caption. It pops in `pop` seconds
/// after it is shown (none when negative) and gives under the finger.
inline sg::Node& button(sg::Node& parent, const std::string& name, const std::string& id, const ui::Box& box,
                        const std::string& picture, const std::string& icon, const std::string& caption, json onClick,
                        float pop = 0.3f, int fontSize = 0) {
    sg::Node& b = parent.child(name, id);
    ui::rect(b, box);
    ui::image(b, "ui/" + picture + ".png", sg::color("#ffffff"), true);
    // The press feedback first: it must see the button's size before the pop-in flattens it.
    b.add("UIButtonClickAnimation");
    if (pop >= 0) b.add("Buttonanim").set("delayvalue", pop);
    b.add("Button").set("onClick", std::move(onClick));
    const float h = box.size.y;
    float textLeft = caption.empty() ? 0 : 14;
    if (!icon.empty()) {
        sg::Node& i = b.child("Icon");
        if (caption.empty())
            ui::rect(i, ui::centred(0, 0, h * 0.62f, h * 0.62f));
        else
            ui::rect(i, {0, 0.5f, 0, 0.5f, 0, 0.5f, 16, 1, h * 0.6f, h * 0.6f});
        ui::image(i, "ui/icon_" + icon + ".png");
        if (!caption.empty()) textLeft = 16 + h * 0.6f;
    }
    if (!caption.empty()) {
        sg::Node& label = b.child("Label", id + "/label");
        ui::rect(label, {0, 0, 1, 1, 0, 0.5f, textLeft, 2, -textLeft - 12, 0});
        ui::text(label, caption, fontSize > 0 ? fontSize : int(h * 0.36f), "MiddleCenter");
    }
    return b;
}

/// A label on its own object.
inline sg::Node& label(sg::Node& parent, const std::string& name, const std::string& id, const ui::Box& box,
                       const std::string& s, int size, int align, const json& color = sg::color("#ffffff"),
                       bool bold = true) {
    sg::Node& n = parent.child(name, id);
    ui::rect(n, box);
    ui::text(n, s, size, alignment(align), color, bold);
    return n;
}

/// A picture on its own object that lets touches through.
inline sg::Node& picture(sg::Node& parent, const std::string& name, const ui::Box& box, const std::string& sprite,
                         const json& color = sg::color("#ffffff")) {
    sg::Node& n = parent.child(name);
    ui::rect(n, box);
    ui::image(n, sprite, color);
    return n;
}

/// A page title across the top.
inline void title(sg::Node& page, const std::string& s) {
    sg::Node& band = page.child("Titleband");
    ui::rect(band, {0, 1, 1, 1, 0.5f, 1, 0, -18, -420, 84});
    ui::image(band, "ui/panel.png", sg::color(1, 1, 1, 0.92f)).set("imageType", "Sliced");
    label(band, "Title", band.id() + "/title", ui::stretch(), s, 44, 4, sg::color("#ffd27a"));
}

/// The round back button in the top-left corner.
inline sg::Node& backButton(sg::Node& page, const std::string& id, json onClick) {
    return button(page, "Backbutton", id, {0, 1, 0, 1, 0, 1, 28, -22, 84, 84}, "button_round", "back", "",
                  std::move(onClick), 0.15f);
}

}  // namespace menu
