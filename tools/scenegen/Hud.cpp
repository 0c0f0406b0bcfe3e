// The heads-up display and on-screen controls of a mission, on one canvas laid
// out for a 1280x720 landscape phone (canvas units; the canvas keeps 720 units
// of height on any screen):
//   top-left     kill counter, health bar under it
//   top-middle   sensitivity slider
//   top-right    pause button, mini-map left of it
//   centre       crosshair; scope, blood and head-shot marker over the view
//   bottom-left  movement joystick (made with the player, under id "joystick")
//   bottom-right fire button with zoom, jump, crouch and reload around it
// Ids are "hud/<name>"; Mission.cpp refers to them.
#include <string>

#include "Ids.h"
#include "Sections.h"
#include "UiParts.h"
#include "mission/Checkslidervalue.h"

namespace {

using sg::json;
using namespace ui;

/// Side of the scope picture, canvas units: the full height of the 720-unit canvas.
constexpr float kScopeSize = 720;

// HUD labels sit on one line and carry a slightly heavier outline over the world.
sg::Comp& hudText(sg::Node& n, const std::string& s, int size, const char* align,
                  const json& color = sg::color("#ffffff"), bool bold = true) {
    return text(n, s, size, align, color, bold, 1.5f).set("wrap", false).set("outlineColor", sg::color(0, 0, 0, 0.7f));
}

// A round control of the right-hand cluster: ring picture, tint, icon.
sg::Node& roundButton(sg::Node& parent, const std::string& name, const std::string& id, float x, float y, float size,
                      const std::string& icon, const json& tint) {
    sg::Node& b = parent.child(name, id);
    rect(b, pinned({1, 0}, {0.5f, 0.5f}, x, y, size, size));
    image(b, "ui/button_round.png", tint, true);
    sg::Node& i = b.child("Icon");
    rect(i, centred(0, 0, size * 0.55f, size * 0.55f));
    image(i, "ui/icon_" + icon + ".png");
    return b;
}

}  // namespace

void buildHud(sg::Scene& s) {
    sg::Node& hud = s.root("HUD", ids::kHudCanvas).layer(layers::kUI);
    hud.add("Canvas").set("sortOrder", 0);
    hud.add("CanvasScaler")
        .set("uiScaleMode", 1)
        .set("referenceResolution", sg::vec(1280, 720))
        .set("matchWidthOrHeight", 1.0f);
    hud.add("GraphicRaycaster");
    hud.add("Canvashandler");

    // The scope picture: a round lens the height of the screen, dark outside the
    // circle; the guns switch the image on and off (the object stays active and
    // carries the zoom value the look and the rifle read).
    sg::Node& scope = hud.child("Sniperscope", "hud/scope");
    rect(scope, centred(0, 0, kScopeSize, kScopeSize));
    image(scope, "ui/scope_ranger_1.png").enabled(false);
    scope.add("ZoomScript").set("Height_Min", 0.2f).set("Height_Max", 0.8f);

    // Shown with the scope: the dark surround from the lens to the screen's sides
    // (any width, 4:3 to 21:9 and beyond), the zoom slider and the magnification.
    sg::Node& scopeset = hud.child("Scopeset", "hud/scopeset").active(false);
    rect(scopeset, stretch());
    sg::Node& left = scopeset.child("Leftshade");
    rect(left, Box{.anchorMin = {0, 0},
                   .anchorMax = {0.5f, 1},
                   .pivot = {0, 0.5f},
                   .pos = {0, 0},
                   .size = {-kScopeSize / 2 + 1, 0}});
    image(left, "", sg::color("#000000"));
    sg::Node& right = scopeset.child("Rightshade");
    rect(right, Box{.anchorMin = {0.5f, 0},
                    .anchorMax = {1, 1},
                    .pivot = {1, 0.5f},
                    .pos = {0, 0},
                    .size = {-kScopeSize / 2 + 1, 0}});
    image(right, "", sg::color("#000000"));

    // The zoom slider left of the lens, bottom = the gun's least magnification.
    sg::Node& zoomSlider = scopeset.child("Zoomslider", "hud/scopeset/zoom");
    rect(zoomSlider, centred(-kScopeSize / 2 - 62, 50, 34, 200));
    image(zoomSlider, "", sg::color(1, 1, 1, 0.16f), true);
    sg::Node& zarea = zoomSlider.child("Fill Area");
    rect(zarea, stretch(6));
    sg::Node& zfill = zarea.child("Fill", "hud/scopeset/zoom/fill");
    rect(zfill, Box{.anchorMin = {0, 0}, .anchorMax = {1, 0.5f}, .pivot = {0.5f, 0.5f}, .pos = {0, 0}, .size = {0, 0}});
    image(zfill, "", sg::color("#f5b53c"));
    sg::Node& zhandleArea = zoomSlider.child("Handle Slide Area");
    rect(zhandleArea,
         Box{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .pos = {0, 0}, .size = {0, -24}});
    sg::Node& zhandle = zhandleArea.child("Handle", "hud/scopeset/zoom/handle");
    rect(zhandle, centred(0, 0, 44, 44));
    image(zhandle, "ui/joystick_knob.png");
    zoomSlider.add("Slider")
        .ref("fillRect", "hud/scopeset/zoom/fill", "RectTransform")
        .ref("handleRect", "hud/scopeset/zoom/handle", "RectTransform")
        .set("direction", 2)  // bottom to top
        .set("minValue", 0)
        .set("maxValue", 16)
        .set("wholeNumbers", true)
        .set("value", 0)
        .set("onValueChanged",
             sg::json::array({{{"target", sg::ref("hud/scope", "ZoomScript")}, {"method", "SetZoomvalue"}}}));
    // The magnification read-out over the slider, written by the rifle (clear of
    // the health bar above and the joystick below at 4:3 too).
    sg::Node& readout = scopeset.child("Readout", "hud/scopeset/readout");
    rect(readout, centred(-kScopeSize / 2 - 62, 182, 110, 34));
    hudText(readout, "", 26, "MiddleCenter", sg::color("#ffd24a"));

    // Blood over the whole view after a hit; the player body shows it and it goes
    // away by itself.
    sg::Node& blood = hud.child("Hiteffect", "hud/blood").active(false);
    rect(blood, stretch());
    image(blood, "ui/blood_1.png", sg::color(1, 1, 1, 0.85f));
    blood.add("Disableit").set("Timedelay", 0.6f);

    sg::Node& controls = hud.child("Allcontrols", "hud/allcontrols");
    rect(controls, stretch());

    sg::Node& cross = controls.child("Crosshair", "hud/crosshair");
    rect(cross, centred(0, 0, 64, 64));
    image(cross, "ui/crosshair.png");

    // Kill counter: "kills / target", written by the mission controller.
    sg::Node& kills = controls.child("Killcounter", "hud/kills");
    rect(kills, topLeft(20, -18, 190, 58));
    image(kills, "ui/panel.png", sg::color(1, 1, 1, 0.9f)).set("imageType", "Sliced");
    sg::Node& kicon = kills.child("Icon");
    rect(kicon, leftMiddle(10, 0, 42, 42));
    image(kicon, "ui/icon_headshot.png", sg::color("#ff6a50"));
    sg::Node& ktext = kills.child("Targettext", "hud/kills/text");
    rect(ktext, Box{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .pos = {60, 0}, .size = {-70, 0}});
    hudText(ktext, "0 / 0", 30, "MiddleLeft");

    // Health bar under the counter: frame, then the fill (hit points / 100).
    sg::Node& health = controls.child("Healthbar", "hud/health");
    rect(health, topLeft(20, -88, 250, 30));
    image(health, "ui/bar_frame.png");
    sg::Node& fill = health.child("Healthvalue", "hud/health/fill");
    rect(fill, stretch());
    image(fill, "ui/bar_fill.png", sg::color("#4fd25a"))
        .set("imageType", "Filled")
        .set("fillMethod", "Horizontal")
        .set("fillOrigin", 0);
    sg::Node& hlabel = health.child("Label");
    rect(hlabel, stretch());
    hudText(hlabel, "HEALTH", 16, "MiddleCenter");

    // Sensitivity slider, 0..10; the value is stored rounded up.
    sg::Node& sens = controls.child("Sensitivity", "hud/sensitivity");
    rect(sens, topCentre(0, -40, 300, 26));
    image(sens, "ui/bar_frame.png", sg::color("#ffffff"), true);
    sg::Node& area = sens.child("Fill Area");
    rect(area, stretch(4));
    sg::Node& sfill = area.child("Fill", "hud/sensitivity/fill");
    rect(sfill, Box{.anchorMin = {0, 0}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 0.5f}, .pos = {0, 0}, .size = {0, 0}});
    image(sfill, "ui/bar_fill.png", sg::color("#f5b53c"));
    sg::Node& harea = sens.child("Handle Slide Area");
    rect(harea, Box{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .pos = {0, 0}, .size = {-20, 0}});
    sg::Node& handle = harea.child("Handle", "hud/sensitivity/handle");
    rect(handle, centred(0, 0, 40, 40));
    image(handle, "ui/joystick_knob.png");
    sg::Node& slabel = sens.child("Label");
    rect(slabel, Box{.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 1}, .pos = {0, -4}, .size = {0, 24}});
    hudText(slabel, "SENSITIVITY", 16, "UpperCenter");
    sg::Comp& slider = sens.add("Slider");
    slider.ref("fillRect", "hud/sensitivity/fill", "RectTransform")
        .ref("handleRect", "hud/sensitivity/handle", "RectTransform")
        .set("minValue", 0)
        .set("maxValue", 10)
        .set("wholeNumbers", false)
        .set("value", Checkslidervalue::kDefaultSensitivity);
    json changed = call("CheckSlidervalue");
    changed.push_back({{"target", sg::ref("hud/sensitivity", "Checkslidervalue")}, {"method", "CheckSlidervaluefunc"}});
    slider.set("onValueChanged", changed);
    sens.add("Checkslidervalue").ref("_Slidervalue", "hud/sensitivity", "Slider");

    // Pause, top-right.
    sg::Node& pause = controls.child("Pausebutton", "hud/pause");
    rect(pause, topRight(-20, -18, 74, 74));
    image(pause, "ui/button_round.png", sg::color("#ffffff"), true);
    sg::Node& picon = pause.child("Icon");
    rect(picon, centred(0, 0, 42, 42));
    image(picon, "ui/icon_pause.png");
    pause.add("Button").set("onClick", sg::withClick(call("Showpauseset"), "pages/click"));  // Pages.cpp makes it

    // Fire: held down while pressed.
    sg::Node& fire = roundButton(controls, "Firebutton", "hud/fire", -150, 165, 190, "fire", sg::color("#ff7a66"));
    fire.add("EventTrigger").set("pointerDown", call("Shootnow")).set("pointerUp", call("Stopshootnow"));

    sg::Node& zoom = roundButton(controls, "Zoombutton", "hud/zoom", -150, 355, 110, "zoom", sg::color("#ffffff"));
    zoom.add("Button").set("onClick", call("CheckZoomstatus"));

    sg::Node& jump = roundButton(controls, "Jumpbutton", "hud/jump", -300, 305, 100, "jump", sg::color("#ffffff"));
    jump.add("EventTrigger").set("pointerDown", call("CheckJumpfunc")).set("pointerUp", call("DisableJumpe"));

    sg::Node& crouch =
        roundButton(controls, "Crouchbutton", "hud/crouch", -345, 165, 100, "crouch", sg::color("#ffffff"));
    crouch.add("Button").set("onClick", call("CheckCrouchStatus"));

    // No reload button: the rifle reloads by itself when its clip runs empty.

    // Mini-map, top-right beside pause: the map camera renders into the raw image;
    // it goes with the other controls when a result page opens.
    // The map is cut to the circle inside its round frame.
    sg::Node& map = controls.child("Mapset", "hud/minimap");
    rect(map, topRight(-108, -18, 190, 190));
    sg::Node& mapImage = map.child("Minimap", "minimap_image");
    rect(mapImage, stretch(7));
    mapImage.add("RawImage").set("color", sg::color(1, 1, 1, 0.95f)).set("raycastTarget", false).set("round", true);
    sg::Node& mapFrame = map.child("Frame");
    rect(mapFrame, stretch());
    image(mapFrame, "ui/map_frame.png");

    // Helicopter warning under the slider; the soldiers' side shows it.
    sg::Node& alert = hud.child("Chopperalert", "hud/chopper_alert").active(false);
    rect(alert, topCentre(0, -110, 560, 56));
    image(alert, "ui/panel.png", sg::color("#ffd0c8")).set("imageType", "Sliced");
    sg::Node& atext = alert.child("Text");
    rect(atext, stretch());
    hudText(atext, "WARNING: HELICOPTER INCOMING!", 26, "MiddleCenter", sg::color("#ff5040"));
    alert.add("Disableit").set("Timedelay", 4.0f);

    // Head-shot marker above the crosshair; the bullet ray shows it, it hides itself.
    sg::Node& head = hud.child("Headshot", "hud/headshot").active(false);
    rect(head, centred(0, 120, 320, 64));
    sg::Node& hicon = head.child("Icon");
    rect(hicon, leftMiddle(0, 0, 60, 60));
    image(hicon, "ui/icon_headshot.png", sg::color("#ffd24a"));
    sg::Node& htext = head.child("Text");
    rect(htext, Box{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .pos = {70, 0}, .size = {-70, 0}});
    hudText(htext, "HEAD SHOT!", 36, "MiddleLeft", sg::color("#ffd24a"));
    head.add("Disableit").set("Timedelay", 1.2f);

    // Captions of what is heard (the captions setting), low in the middle, clear of
    // the stick and the fire cluster on either side.
    sg::Node& captions = hud.child("Captions", "hud/captions");
    rect(captions,
         Box{.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .pivot = {0.5f, 0}, .pos = {0, 40}, .size = {600, 130}});
    sg::Node& cpanel = captions.child("Panel", "hud/captions/panel").active(false);
    rect(cpanel, Box{.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .pos = {0, 0}, .size = {0, 48}});
    image(cpanel, "ui/white.png", sg::color(0, 0, 0, 0.55f)).set("raycastTarget", false);
    sg::Node& ctext = cpanel.child("Text", "hud/captions/text");
    rect(ctext, stretch(8));
    hudText(ctext, "", 24, "LowerCenter").set("wrap", true);
    captions.add("Captions").ref("Captiontext", "hud/captions/text", "Text").ref("Captionpanel", "hud/captions/panel");

    // The player's settings: the mirrored layout, larger text, the health colours.
    hud.add("Accessiblehud")
        .ref("Mirrorroot", "hud/allcontrols")
        .ref("Textroot", ids::kHudCanvas)
        .ref("Healthfill", "hud/health/fill", "Image");
}
