// Mission 1's walk through the controls: a panel of nine hints at the top of
// the mission's controls, one shown at a time by the Tutorial on it. Each hint
// is a plate with the touch wording and, under it, a "Desktop" line naming the
// keys, shown only when the game is played with mouse and keyboard. The panel
// is in every mission scene; outside mission 1 the tutorial switches it off.
#include <cstdio>
#include <string>
#include <vector>

#include "Ids.h"
#include "Sections.h"
#include "UiParts.h"

namespace {

using namespace ui;

struct Hint {
    const char* touch;
    const char* desktop;
};
// By text index: the steps show them in the order 0, 1, 2, 3, 4, 7, 5, 6, 8.
const Hint kHints[9] = {
    {"DRAG ON THE SCREEN TO LOOK AROUND", "Mouse: hold the left button and drag"},
    {"USE THE STICK TO WALK", "Keyboard: W A S D or the arrow keys"},
    {"TAP FIRE TO SHOOT", "Keyboard: hold F"},
    {"TAP ZOOM TO AIM", "Keyboard: Z"},
    {"TAP ZOOM AGAIN TO ZOOM OUT", "Keyboard: Z"},
    {"TAP CROUCH TO DUCK BEHIND COVER", "Keyboard: C"},
    {"TAP CROUCH AGAIN TO STAND UP", "Keyboard: C, or the space bar"},
    {"TAP JUMP TO JUMP", "Keyboard: the space bar"},
    {"WELL DONE! NOW TAKE OUT THE ENEMIES", "Good hunting"},
};

}  // namespace

void buildTutorial(sg::Scene& s) {
    sg::Node* controls = s.find("hud/allcontrols");
    if (!controls) {
        std::fprintf(stderr, "scenegen: no HUD controls (hud/allcontrols); mission 1 has no tutorial\n");
        return;
    }
    sg::Node& panel = controls->child("Tutorial", ids::kTutorial);
    rect(panel, topCentre(0, -96, 680, 110));

    std::vector<std::string> hints;
    for (int i = 0; i < 9; ++i) {
        const std::string id = ids::kTutorial + "/hint_" + std::to_string(i);
        sg::Node& h = panel.child("Hint" + std::to_string(i), id).active(false);
        rect(h, stretch());
        image(h, "ui/panel.png", sg::color(0.08f, 0.1f, 0.08f, 0.78f));
        sg::Node& t = h.child("Text");
        rect(t, {{0, 0.42f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0}});
        text(t, kHints[i].touch, 28, "MiddleCenter", sg::color("#ffe08a")).set("wrap", false);
        sg::Node& d = h.child("Desktop");
        rect(d, {{0, 0}, {1, 0.45f}, {0.5f, 0.5f}, {0, 4}, {-40, 0}});
        text(d, kHints[i].desktop, 22, "MiddleCenter", sg::color("#e8eef0"), false).set("wrap", false);
        hints.push_back(id);
    }
    // Mission 1's enemy group waits, switched off, for the end of the tutorial.
    if (sg::Node* group = s.find(ids::levelSet(1) + "/enemies"))
        group->active(false);
    else
        std::fprintf(stderr, "scenegen: mission 1 has no enemy group (%s/enemies) for the tutorial to let in\n",
                     ids::levelSet(1).c_str());
    panel.add("Tutorial")
        .ref("Pausebtn", "hud/pause", "Image")
        .ref("Joystickbtn", ids::kJoystick, "Image")
        .ref("Shootbtn", "hud/fire", "Image")
        .ref("Zoombtn", "hud/zoom", "Image")
        .ref("Crouchbtn", "hud/crouch", "Image")
        .ref("Jumpbtn", "hud/jump", "Image")
        .refs("Alltutorialtexts", hints);
}
