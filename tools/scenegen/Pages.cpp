// The mission's pages on a canvas drawn over the display: the result page
// (shared by mission complete and mission failed: the title picture tells them
// apart), the resume offer with its countdown ring, the pause page and the
// loading set. All start hidden; the mission controller shows them.
// Ids are "pages/<name>"; Mission.cpp refers to them.
#include <string>

#include "Ids.h"
#include "Sections.h"
#include "UiParts.h"

namespace {

using sg::json;
using namespace ui;

// A dark layer over the whole screen that also keeps touches off the controls below.
void dim(sg::Node& page, float alpha) {
    sg::Node& d = page.child("Dim");
    rect(d, stretch());
    image(d, "ui/white.png", sg::color(0, 0, 0, alpha), true);
}

// Every button of the pages clicks as it is pressed (the HUD's pause button too).
const std::string kClick = "pages/click";

// A picture button with an icon on its left and a caption; returns the button.
sg::Node& button(sg::Node& parent, const std::string& name, const std::string& id, float x, float y, float w, float h,
                 const std::string& picture, const std::string& icon, const std::string& caption, json onClick) {
    sg::Node& b = parent.child(name, id);
    rect(b, centred(x, y, w, h));
    image(b, "ui/" + picture + ".png", sg::color("#ffffff"), true);
    b.add("Button").set("onClick", sg::withClick(std::move(onClick), kClick));
    float textLeft = 14;
    if (!icon.empty()) {
        sg::Node& i = b.child("Icon");
        rect(i, leftMiddle(14, 2, h * 0.62f, h * 0.62f));
        image(i, "ui/icon_" + icon + ".png");
        textLeft = 14 + h * 0.62f;
    }
    sg::Node& label = b.child("Label", id + "/label");
    rect(label, Box{.anchorMin = {0, 0},
                    .anchorMax = {1, 1},
                    .pivot = {0, 0.5f},
                    .pos = {textLeft, 2},
                    .size = {-textLeft - 10, 0}});
    text(label, caption, int(h * 0.38f), "MiddleCenter");
    return b;
}

// One "name ..... value" row of the result page; returns the value label's node.
sg::Node& row(sg::Node& panel, const std::string& name, const std::string& id, float y, const std::string& caption,
              const std::string& icon) {
    sg::Node& r = panel.child(name);
    rect(r,
         Box{.anchorMin = {0, 0.5f}, .anchorMax = {1, 0.5f}, .pivot = {0.5f, 0.5f}, .pos = {0, y}, .size = {-80, 52}});
    image(r, "ui/white.png", sg::color(1, 1, 1, 0.07f));
    sg::Node& c = r.child("Caption");
    rect(c, Box{.anchorMin = {0, 0}, .anchorMax = {0.6f, 1}, .pivot = {0, 0.5f}, .pos = {18, 0}, .size = {0, 0}});
    text(c, caption, 26, "MiddleLeft", sg::color("#d8dde3"));
    if (!icon.empty()) {
        sg::Node& i = r.child("Icon");
        rect(i, rightMiddle(-150, 0, 38, 38));
        image(i, "ui/icon_" + icon + ".png");
    }
    sg::Node& v = r.child("Value", id);
    rect(v, Box{.anchorMin = {0.6f, 0}, .anchorMax = {1, 1}, .pivot = {1, 0.5f}, .pos = {-18, 0}, .size = {0, 0}});
    text(v, "0", 30, "MiddleRight", sg::color("#ffd24a"));
    return v;
}

void buildResult(sg::Node& canvas) {
    sg::Node& page = canvas.child("Levelcompleteset", "pages/result").active(false);
    rect(page, stretch());
    dim(page, 0.6f);

    // The controller puts the complete or failed picture here at its own size.
    sg::Node& title = page.child("Levelstatustitle", "pages/result/title");
    rect(title, centred(0, 262, 768, 128));
    image(title, "ui/title_complete.png");

    sg::Node& panel = page.child("Panel");
    rect(panel, centred(0, -10, 620, 390));
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    row(panel, "Kills", "pages/result/kills", 135, "ENEMIES KILLED", "");
    row(panel, "Headshots", "pages/result/headshots", 75, "HEAD SHOTS", "headshot");
    row(panel, "Reward", "pages/result/reward", 15, "MISSION REWARD", "coin");
    row(panel, "Cash", "pages/result/cash", -45, "TOTAL CASH", "coin");

    // Cash for a video; the total above follows.
    button(panel, "Watchvideo", "pages/result/video", 0, -125, 360, 66, "button_green", "video", "+1000 CASH",
           calls({"WatchvideGetReward"}));

    button(page, "Homebutton", "pages/result/home", -170, -270, 230, 80, "button_grey", "home", "HOME",
           calls({"Gotohomenow"}));
    // NEXT after a completion, RETRY after a failure; both go back to the mission list.
    button(page, "Nextbutton", "pages/result/next", 170, -270, 230, 80, "button", "next", "NEXT",
           calls({"Gotohomenow"}));
}

void buildResume(sg::Node& canvas) {
    sg::Node& page = canvas.child("Resumepageset", "pages/resume").active(false);
    rect(page, stretch());
    dim(page, 0.55f);
    sg::Node& panel = page.child("Panel");
    rect(panel, centred(0, 0, 560, 440));
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    sg::Node& title = panel.child("Title");
    rect(title, Box{.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .pos = {0, -22}, .size = {0, 56}});
    text(title, "YOU ARE DOWN!", 40, "MiddleCenter", sg::color("#ff6a50"));
    sg::Node& sub = panel.child("Subtitle");
    rect(sub, Box{.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .pos = {0, -78}, .size = {-40, 34}});
    text(sub, "Watch a video to continue with half health", 20, "MiddleCenter", sg::color("#d8dde3"), false);

    // The countdown ring empties over the offer's five seconds.
    sg::Node& back = panel.child("Ringback");
    rect(back, centred(0, 20, 170, 170));
    image(back, "ui/ring.png", sg::color(1, 1, 1, 0.15f));
    sg::Node& ring = panel.child("Resumefillimg", "pages/resume/ring");
    rect(ring, centred(0, 20, 170, 170));
    image(ring, "ui/ring.png", sg::color("#ffc23c"))
        .set("imageType", "Filled")
        .set("fillMethod", "Radial360")
        .set("fillOrigin", 2)
        .set("fillClockwise", true);
    sg::Node& icon = panel.child("Icon");
    rect(icon, centred(0, 20, 80, 80));
    image(icon, "ui/icon_video.png");

    button(panel, "Watchvideo", "pages/resume/video", 0, -110, 330, 72, "button_green", "video", "CONTINUE",
           calls({"Watchvideobuttonclicked"}));
    // Declining ends the mission at once instead of waiting for the ring.
    button(panel, "Nothanks", "pages/resume/decline", 0, -178, 200, 48, "button_grey", "", "NO THANKS",
           calls({"HideResumepage", "ShowLevelFail"}));
}

void buildPause(sg::Node& canvas) {
    sg::Node& page = canvas.child("Pauseset", "pages/pause").active(false);
    rect(page, stretch());
    dim(page, 0.6f);
    // The banner sits low enough to leave the mini-map (top right) clear at 4:3 too.
    sg::Node& title = page.child("Title");
    rect(title, centred(0, 110, 480, 80));
    image(title, "ui/title_paused.png");
    sg::Node& panel = page.child("Panel");
    rect(panel, centred(0, -50, 420, 220));
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    button(panel, "Resumebutton", "pages/pause/resume", 0, 40, 300, 76, "button_green", "play", "RESUME",
           calls({"Hidepauseset"}));
    // Time runs again before the menu loads, so the next scene does not start frozen.
    button(panel, "Homebutton", "pages/pause/home", 0, -48, 300, 76, "button_grey", "home", "HOME",
           calls({"Hidepauseset", "Gotohomewhenpopuclosed"}));
}

}  // namespace

void buildLoadingSet(sg::Node& canvas) {
    sg::Node& set = canvas.child("Loadingset", "pages/loading").active(false);
    rect(set, stretch());
    image(set, "ui/loading_background.png", sg::color("#ffffff"), true);

    sg::Node& logo = set.child("Title");
    rect(logo, centred(0, 150, 900, 140));
    text(logo, "RIDGELINE", 110, "MiddleCenter", sg::color("#f5ebd7"))
        .set("shadowOffset", sg::vec(4, -4))
        .set("outlineWidth", 0);

    sg::Node& frame = set.child("Bar");
    rect(frame, pinned({0.5f, 0}, {0.5f, 0.5f}, 0, 150, 760, 36));
    image(frame, "ui/bar_frame.png");
    sg::Node& fill = frame.child("Fill", "pages/loading/fill");
    rect(fill, stretch());
    image(fill, "ui/bar_fill.png", sg::color("#ffb43c"))
        .set("imageType", "Filled")
        .set("fillMethod", "Horizontal")
        .set("fillOrigin", 0);
    sg::Node& caption = set.child("Caption");
    rect(caption, pinned({0.5f, 0}, {0, 0.5f}, -380, 196, 300, 40));
    text(caption, "LOADING...", 26, "MiddleLeft");
    sg::Node& number = set.child("Number", "pages/loading/number");
    rect(number, pinned({0.5f, 0}, {1, 0.5f}, 350, 196, 120, 40));
    text(number, "0", 28, "MiddleRight", sg::color("#ffd24a"));
    sg::Node& percent = set.child("Percent");
    rect(percent, pinned({0.5f, 0}, {0, 0.5f}, 352, 196, 40, 40));
    text(percent, "%", 28, "MiddleLeft", sg::color("#ffd24a"));

    sg::Node& tip = set.child("Tip", "pages/loading/tip");
    rect(tip, pinned({0.5f, 0}, {0.5f, 0.5f}, 0, 80, 1000, 60));
    text(tip, "", 24, "MiddleCenter", sg::color("#f0ece4"), false);

    set.add("Loadinganim")
        .ref("_ProgressBarSlider", "pages/loading/fill", "Image")
        .ref("_Loadingnumbertext", "pages/loading/number", "Text")
        .set("Minimumseconds", 2.5f);
}

void buildPadFocus(sg::Node& canvas, const std::string& id, const std::string& whileHidden) {
    // Last on its canvas, so it is drawn over the buttons it frames.
    sg::Node& frame = canvas.child("Padfocus", id).active(false);
    rect(frame, Box{.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .pos = {0, 0}, .size = {100, 100}});
    image(frame, "ui/focus_frame.png", sg::color("#ffd24a")).set("imageType", "Sliced").set("raycastTarget", false);
    sg::Comp& nav = canvas.add("Padmenu").ref("Focusframe", id);
    if (!whileHidden.empty()) nav.ref("Whilehidden", whileHidden);
}

void buildPages(sg::Scene& s) {
    sg::Node& canvas = s.root("Pages", ids::kPagesCanvas).layer(layers::kUI);
    canvas.add("Canvas").set("sortOrder", 10);
    canvas.add("CanvasScaler")
        .set("uiScaleMode", 1)
        .set("referenceResolution", sg::vec(1280, 720))
        .set("matchWidthOrHeight", 1.0f);
    canvas.add("GraphicRaycaster");
    canvas.add("Canvashandler");
    canvas.child("Clicksound", kClick)
        .add("AudioSource")
        .set("clip", "sounds/ui_click.wav")
        .set("playOnAwake", false)
        .set("volume", 0.9f);
    buildResult(canvas);
    buildResume(canvas);
    buildPause(canvas);
    buildLoadingSet(canvas);
    // A pad steers the pages while the controls are away (pause, results, resume).
    buildPadFocus(canvas, "pages/padfocus", "hud/allcontrols");
}
