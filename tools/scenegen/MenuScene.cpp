// The menu scene: the menu page with its music and animated background, the
// mission list, the mode selection, the day-and-night pop-up, the settings
// pop-up, the menu's fade object and the loading screen (the upgrade page and
// its gun stage are in MenuUpgrade.cpp). Also writes the page animations the
// scene names into anim/.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "Ids.h"
#include "MenuParts.h"
#include "Sections.h"

// Builds the menu scene as a tree of nodes in memory and saves it as JSON, after writing the five
// animation files that its components name by path. Small helpers shape keys, clips, states and
// transitions into JSON. One builder per page hangs its nodes and buttons on the shared canvas.
// Objects refer to each other by string id and buttons name page methods as text, so both must
// match exactly what the other side uses. writeMenuScene runs it all in order and stops before
// making the scene if an animation cannot be written.
void buildUpgradePage(sg::Scene& s, sg::Node& canvas, const tables::Tables& t);  // MenuUpgrade.cpp

namespace {

using namespace menu;
using sg::json;
using ui::Box;

// Turns each {time, scale} pair into the key {time, x, y, z}, with x and y alike and z held at 1.
// For example {0.2, 1.04} becomes [0.2, 1.04, 1.04, 1], which grows a flat page evenly without
// touching its depth.
json scaleKeys(std::initializer_list<std::array<float, 2>> keys) {
    json list = json::array();
    for (auto [t, v] : keys) list.push_back({t, v, v, 1});
    return list;
}

// The loop flag is kept here and again in state(), so a controller state that repeats passes true
// to both, as "Drift" and "Turn" do.
json clip(const std::string& name, json curves, bool loop = false) {
    return {{"name", name}, {"loop", loop}, {"curves", std::move(curves)}};
}

json state(const std::string& name, json c, bool loop = false) {
    return {{"name", name}, {"clip", std::move(c)}, {"loop", loop}};
}

// The transition starts from "Any", so the trigger works whatever state is playing: a page can be
// told to close while its opening is still running. A `fade` of 0 cuts straight to the new clip.
json onTrigger(const std::string& to, const std::string& trigger, float fade) {
    return {{"from", "Any"},
            {"to", to},
            {"duration", fade},
            {"conditions", json::array({{{"mode", "trigger"}, {"parameter", trigger}}})}};
}

// One full turn about y in five keys a quarter turn apart. For 18 seconds they fall at 0, 4.5, 9,
// 13.5 and 18 with yaw 0, 90, 180, 270 and 360. The last key faces the same way as the first, so a
// looping clip repeats without a jump, and the steps of 90 leave no doubt about which way to turn.
json yawKeys(float seconds) {
    json k = json::array();
    for (int i = 0; i <= 4; ++i) k.push_back({seconds * float(i) / 4, 0, 90.0f * float(i), 0});
    return k;
}

// Replaces the file if it exists. It does not create folders, so the target folder must be there
// first. A file that cannot be opened is reported on stderr with its path, and the caller learns
// of it from the false result.
bool writeJson(const std::filesystem::path& p, const json& j) {
    std::ofstream f(p);
    if (!f) {
        std::fprintf(stderr, "scenegen: cannot write %s\n", p.string().c_str());
        return false;
    }
    f << j.dump(1) << "\n";
    return bool(f);
}

/// The animations the menu scene names: the pages' "Setin" / "Setout", the
/// background's slow breathing, the gun's turn, the fade and the hand pointer.
bool writeAnimations(const std::filesystem::path& dir) {
    // Must come before the first writeJson, since opening a file does not create its folder. An
    // existing folder is left as it is, and a failure here throws instead of returning false.
    std::filesystem::create_directories(dir);
    // A page grows in with a small overshoot and shrinks away well before the next
    // page comes in (0.5 s later); the closing page stays switched on for its second.
    const json page = {
        {"parameters",
         json::array({{{"name", "Setin"}, {"type", "trigger"}}, {{"name", "Setout"}, {"type", "trigger"}}})},
        {"layers",
         json::array(
             {{{"name", "Base"},
               {"defaultState", "Shown"},
               {"states",
                json::array(
                    {state("Shown", clip("shown", json::array({{{"path", ""}, {"scale", scaleKeys({{0, 1}})}}}))),
                     state("In", clip("setin",
                                      json::array({{{"path", ""},
                                                    {"scale", scaleKeys({{0, 0.82f}, {0.2f, 1.04f}, {0.32f, 1}})}}}))),
                     state("Out",
                           clip("setout",
                                json::array({{{"path", ""},
                                              {"scale", scaleKeys({{0, 1}, {0.1f, 1.04f}, {0.38f, 0.01f}})}}})))})},
               {"transitions", json::array({onTrigger("In", "Setin", 0), onTrigger("Out", "Setout", 0)})}}})}};
    // The only state is the default one, so no parameter or transition is needed. The scale goes
    // from 1 to 1.14 in 7 seconds and back to 1 at 14, and equal ends keep the loop free of a
    // visible step.
    const json background = {
        {"parameters", json::array()},
        {"layers",
         json::array(
             {{{"name", "Base"},
               {"defaultState", "Drift"},
               {"states",
                json::array({state(
                    "Drift",
                    clip("drift", json::array({{{"path", ""}, {"scale", scaleKeys({{0, 1}, {7, 1.14f}, {14, 1}})}}}),
                         true),
                    true)})},
               {"transitions", json::array()}}})}};
    // "Turn" loops at 20 degrees a second, and the trigger "Rotateonce" breaks into it with one
    // turn in 0.7 seconds. "Spin" does not loop: its exit time of 1.0 lets the whole turn play
    // before it blends back into "Turn", so no second trigger is needed.
    const json gun = {
        {"parameters", json::array({{{"name", "Rotateonce"}, {"type", "trigger"}}})},
        {"layers",
         json::array(
             {{{"name", "Base"},
               {"defaultState", "Turn"},
               {"states",
                json::array(
                    {state("Turn", clip("turn", json::array({{{"path", ""}, {"euler", yawKeys(18)}}}), true), true),
                     state("Spin", clip("spin", json::array({{{"path", ""}, {"euler", yawKeys(0.7f)}}})))})},
               {"transitions", json::array({onTrigger("Spin", "Rotateonce", 0.1f),
                                            {{"from", "Spin"},
                                             {"to", "Turn"},
                                             {"hasExitTime", true},
                                             {"exitTime", 1.0f},
                                             {"duration", 0.15f}}})}}})}};
    // A plain clip, not a controller, for an Animation component. Each key is time, red, green,
    // blue and alpha: black starts at half strength and is fully clear at 0.55 seconds. The fade
    // object's Timedelay of 0.6 must stay longer than this, or the object goes before the fade has
    // ended.
    const json fade = {
        {"name", "fade"},
        {"properties", json::array({{{"path", ""},
                                     {"component", "Image"},
                                     {"field", "color"},
                                     {"keys", json::array({{0, 0, 0, 0, 0.5f}, {0.55f, 0, 0, 0, 0}})}}})}};
    // Also a plain clip: one pulse to 1.25 and back each 0.8 seconds, ending at the scale it began
    // with so that it loops smoothly.
    const json hand =
        clip("hand", json::array({{{"path", ""}, {"scale", scaleKeys({{0, 1}, {0.4f, 1.25f}, {0.8f, 1}})}}}), true);
    // The chain stops at the first file that fails; files written before it stay on disk and the
    // later ones are not attempted.
    return writeJson(dir / "page.controller.json", page) && writeJson(dir / "background.controller.json", background) &&
           writeJson(dir / "gunturn.controller.json", gun) && writeJson(dir / "fade.anim.json", fade) &&
           writeJson(dir / "hand.anim.json", hand);
}

void menuPage(sg::Node& canvas) {
    sg::Node& p = page(canvas, "Menupage", kMenupage, "Menupage");
    // page() has already added this component, so comp() fetches it to fill in more fields. The
    // ids must equal those given where the objects are made: rays, background and fade in
    // writeMenuScene, the audio sources in sounds(). Colorvalue repeats the tint the rays are
    // created with there, so change the two together.
    p.comp("Menupage")
        .ref("Bganim", "menu/rays", "Animator")
        .ref("Fadeobj", "menu/fade")
        .ref("AudiosourceMenu", "menu/music", "AudioSource")
        .ref("Selectionaudiosource", "menu/selectionmusic", "AudioSource")
        .ref("Bgimage", "menu/background", "Image")
        .set("Normlabg", "ui/menu_background.png")
        .set("Levelsbg", "ui/levels_background.png")
        .set("Upgradebg", "ui/upgrade_background.png")
        .ref("Loadingset", "pages/loading")
        .ref("Butttonsound", "menu/click", "AudioSource")
        .set("Colorvalue", sg::color(1.0f, 0.85f, 0.62f, 0.55f));
    label(p, "Subtitle", kMenupage + "/subtitle", {0.5f, 1, 0.5f, 1, 0.5f, 0.5f, 0, -232, 900, 50},
          "A SNIPER IN THE VALLEY", 30, 4, sg::color("#e8d9b8"));
    // Method names in on() are plain text that the compiler cannot check, so renaming a page's
    // method means changing it here too. The pop delays run outwards: PLAY at 0.2 seconds, its two
    // neighbours together at 0.35, the corner button at 0.5.
    const auto& M = kMenupage;
    button(p, "Playbutton", M + "/play", ui::centred(0, -150, 340, 100), "button_green", "play", "PLAY",
           on(M, "Menupage", "ShowChallengespage"), 0.2f, 44);
    button(p, "Modesbutton", M + "/modes", ui::centred(-330, -160, 250, 80), "button", "dice", "MODES",
           on(M, "Menupage", "ShowModesnow"), 0.35f);
    button(p, "Shopbutton", M + "/shop", ui::centred(330, -160, 250, 80), "button", "cart", "GUNS",
           on(M, "Menupage", "ShowUpgradenow"), 0.35f);
    // Anchors and pivot are all the top right corner, so the offsets are measured inwards from it
    // and the button stays in the corner at any canvas width. It mirrors the back button that
    // other pages have on the left.
    button(p, "Settingsbutton", M + "/settings", {1, 1, 1, 1, 1, 1, -28, -22, 84, 84}, "button_round", "settings", "",
           on(M, "Menupage", "ShowSettingsnow"), 0.5f);
}

void missionList(sg::Node& canvas) {
    sg::Node& p = page(canvas, "Missionselectionpage", kMissions, "Missionselectionpage");
    title(p, "SELECT MISSION");
    backButton(p, kMissions + "/back", on(kMissions, "Missionselectionpage", "ShowMenunow"));

    constexpr float kCardW = 192, kCardH = 250, kGap = 22;
    sg::Node& view = p.child("Missionlist", kMissions + "/list");
    ui::rect(view, ui::centred(0, -10, 1200, 330));
    ui::image(view, "ui/white.png", sg::color(1, 1, 1, 0.0f), true);  // catches drags between the cards
    // Clips the row to the view, so cards scrolled past either end do not show outside it.
    view.add("RectMask2D");
    sg::Node& content = view.child("Content", kMissions + "/content");
    // One gap before the first card and one after each card, so the row ends with the same margin
    // it starts with. Five missions need 22 + 5 * 214 = 1092 units and fit the 1200-wide view; six
    // need 1306, and the row has to scroll.
    const float width = kGap + float(kMissionCount) * (kCardW + kGap);
    // Pinned to the view's left edge and stretched to its height; only the width is given
    // outright, and scrolling moves the row sideways from there.
    ui::rect(content, {0, 0, 0, 1, 0, 0.5f, 0, 0, width, 0});

    // Filled once per card in mission order, so entry i in both lists belongs to the card that
    // sends i when tapped. Skipping a card in one list would shift the locks against the missions.
    std::vector<std::string> locks, opens;
    for (int i = 0; i < kMissionCount; ++i) {
        const std::string id = kMissions + "/mission_" + std::to_string(i + 1);
        // Cards step by 214 units, their width plus a gap, measured from the content's left edge:
        // the third card, i = 2, starts at 450.
        const float x = kGap + float(i) * (kCardW + kGap);
        sg::Node& card = content.child("Mission" + std::to_string(i + 1), id);
        ui::rect(card, {0, 0.5f, 0, 0.5f, 0, 0.5f, x, 0, kCardW, kCardH});
        ui::image(card, "ui/mission_card.png", sg::color("#ffffff"), true);
        card.add("UIButtonClickAnimation");
        // The argument counts from 0 while the ids, names and printed numbers count from 1, so
        // mission 3 sends 2. The first card's 0 is still sent, because on() leaves out only
        // negative arguments.
        card.add("Button").set("onClick", on(kMissions, "Missionselectionpage", "Challengeclicked", i));
        label(card, "Caption", id + "/caption", {0, 1, 1, 1, 0.5f, 1, 0, -20, 0, 36}, "MISSION", 24, 4,
              sg::color("#e8d9b8"));
        label(card, "Number", id + "/number", ui::centred(0, 20, 170, 110), std::to_string(i + 1), 84, 4);

        // Each card gets both an open and a locked overlay, handed to the page in separate lists.
        // They fill the card without a picture of their own, so switching one object shows or
        // hides all that belongs to that condition.
        sg::Node& open = card.child("Open", id + "/open");
        ui::rect(open, ui::stretch());
        // Looks like a button but is only a picture that lets touches through: the tap lands on
        // the card beneath, which holds the real Button.
        sg::Node& go = picture(open, "Play", {0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 14, 120, 50}, "ui/button_green.png");
        label(go, "Label", go.id() + "/label", ui::stretch(), "PLAY", 24, 4);
        sg::Node& lock = card.child("Lock", id + "/lock");
        ui::rect(lock, ui::stretch());
        picture(lock, "Shade", ui::stretch(4), "ui/white.png", sg::color(0, 0, 0, 0.55f));
        picture(lock, "Padlock", ui::centred(0, -60, 72, 72), "ui/icon_lock.png", sg::color("#d8dde3"));
        opens.push_back(open.id());
        locks.push_back(lock.id());
    }

    // The frame takes touches for the whole bar, and the handle, whose picture does not, lies in
    // an area inset by 3 units so it stays within the frame.
    sg::Node& bar = p.child("Scrollbar", kMissions + "/scrollbar");
    ui::rect(bar, {0.5f, 0, 0.5f, 0, 0.5f, 0.5f, 0, 110, 900, 22});
    ui::image(bar, "ui/bar_frame.png", sg::color("#ffffff"), true);
    sg::Node& area = bar.child("Slidingarea");
    ui::rect(area, ui::stretch(3));
    sg::Node& handle = area.child("Handle", kMissions + "/handle");
    ui::rect(handle, ui::stretch());
    ui::image(handle, "ui/bar_fill.png", sg::color("#ffc25a"));
    bar.add("Scrollbar").ref("handleRect", handle.id(), "RectTransform").set("direction", 0).set("size", 0.16f);
    // Added only now because it names both the content and the bar, whose ids are read from the
    // finished nodes.
    view.add("ScrollRect")
        .ref("content", content.id(), "RectTransform")
        .set("horizontal", true)
        .set("vertical", false)
        .set("movementType", 2)
        .ref("horizontalScrollbar", bar.id(), "Scrollbar");

    // Despite its name, `_scrollrectref` is given the Scrollbar component and not the view's
    // ScrollRect.
    p.comp("Missionselectionpage")
        .refs("Totallocks", locks)
        .refs("Totalunlocks", opens)
        .ref("_scrollrectref", bar.id(), "Scrollbar")
        .set("Colorvalue", sg::color(0.7f, 0.85f, 1.0f, 0.3f));
}

/// A large card button: a picture, an icon and a caption under it.
sg::Node& card(sg::Node& parent, const std::string& name, const std::string& id, float x, float y, float w, float h,
               const std::string& icon, const std::string& caption, const std::string& line, json onClick, float pop) {
    // Icon and caption are passed empty because button() would set them side by side; the card
    // stacks its own below. That also means there is no "/label" object on a card, only "/caption"
    // and "/line".
    sg::Node& c = button(parent, name, id, ui::centred(x, y, w, h), "mission_card", "", "", std::move(onClick), pop);
    picture(c, "Icon", ui::centred(0, h * 0.12f, h * 0.4f, h * 0.4f), "ui/icon_" + icon + ".png");
    label(c, "Caption", id + "/caption", {0, 0, 1, 0, 0.5f, 0, 0, h * 0.2f, -20, 44}, caption, 30, 4);
    label(c, "Line", id + "/line", {0, 0, 1, 0, 0.5f, 0, 0, h * 0.07f, -24, 30}, line, 17, 4, sg::color("#d8dde3"),
          false);
    return c;
}

void modePage(sg::Node& canvas) {
    sg::Node& p = page(canvas, "Modeselectionpage", kModes, "Modeselectionpage");
    // The menu's own picture stays behind, pushed back so the cards read first.
    picture(p, "Dim", ui::stretch(), "ui/white.png", sg::color(0.02f, 0.03f, 0.05f, 0.74f));
    title(p, "GAME MODE");
    const std::string cls = "Modeselectionpage";
    backButton(p, kModes + "/back", on(kModes, cls, "ShowMenunow"));
    // Cards 320 wide stand 360 apart, which leaves gaps of 40 and a row from -520 to 520 about the
    // centre.
    card(p, "Missionsbutton", kModes + "/missions", -360, -45, 320, 380, "map", "MISSIONS", "Pick any open mission",
         on(kModes, cls, "ShowChallengeselection"), 0.15f);
    card(p, "Daynightbutton", kModes + "/daynight", 0, -45, 320, 380, "moon", "DAY & NIGHT",
         "Choose the hour and the way", on(kModes, cls, "ShowDayNightmodeselection"), 0.25f);
    card(p, "Randombutton", kModes + "/random", 360, -45, 320, 380, "dice", "RANDOM", "A surprise variant",
         on(kModes, cls, "Multiplayerbuttonclick"), 0.35f);
}

void dayNight(sg::Node& canvas) {
    sg::Node& p = page(canvas, "Daynightmodeselection", kDaynight, "Daynightmodeselection");
    // picture() lets touches through, so the shade is made a touch target here; otherwise a tap
    // beside the panel would reach the page behind the pop-up.
    picture(p, "Dim", ui::stretch(), "ui/white.png", sg::color(0, 0, 0, 0.55f))
        .comp("Image")
        .set("raycastTarget", true);
    sg::Node& panel = picture(p, "Panel", ui::centred(0, -10, 820, 500), "ui/panel.png");
    panel.comp("Image").set("imageType", "Sliced");
    label(panel, "Title", kDaynight + "/title", {0, 1, 1, 1, 0.5f, 1, 0, -24, 0, 56}, "DAY OR NIGHT", 42, 4,
          sg::color("#ffd27a"));
    const std::string cls = "Daynightmodeselection";
    // `name` serves three times: as the object's name, as the end of its id and as the component
    // field that refers to it, so it must match a field of the page. `night` goes to the method as
    // its argument, 0 for day and 1 for night, and the method itself tells one way from two way.
    struct Choice {
        const char* name;
        const char* method;
        int night;
        float x, y;
        const char* icon;
        const char* caption;
        const char* picture;
    } choices[] = {
        {"Daymodeoneway", "Onewayclicked", 0, -190, 50, "sun", "DAY  ONE WAY", "button"},
        {"Daymodetwoway", "Twowayclicked", 0, 190, 50, "sun", "DAY  TWO WAY", "button"},
        {"Nightmodeoneway", "Onewayclicked", 1, -190, -80, "moon", "NIGHT  ONE WAY", "button_grey"},
        {"Nightmodetwoway", "Twowayclicked", 1, 190, -80, "moon", "NIGHT  TWO WAY", "button_grey"},
    };
    sg::Comp& c = p.comp(cls);
    float pop = 0.15f;
    for (const Choice& ch : choices) {
        const std::string id = kDaynight + "/" + ch.name;
        button(panel, ch.name, id, ui::centred(ch.x, ch.y, 340, 96), ch.picture, ch.icon, ch.caption,
               on(kDaynight, cls, ch.method, ch.night), pop, 28);
        // The four choices pop in at 0.15, 0.23, 0.31 and 0.39 seconds, and the back button
        // follows at 0.4.
        pop += 0.08f;
        c.ref(ch.name, id);
    }
    button(panel, "Backbutton", kDaynight + "/back", ui::centred(0, -190, 220, 66), "button_grey", "back", "BACK",
           on(kDaynight, cls, "Showmodespage"), 0.4f);
}

void settings(sg::Node& canvas) {
    sg::Node& p = page(canvas, "Settingspage", kSettings, "Settingspage");
    // Takes touches, as the day-and-night shade does, so the page behind cannot be pressed.
    picture(p, "Dim", ui::stretch(), "ui/white.png", sg::color(0, 0, 0, 0.5f)).comp("Image").set("raycastTarget", true);
    sg::Node& panel = picture(p, "Panel", ui::centred(0, -10, 1120, 600), "ui/panel.png");
    panel.comp("Image").set("imageType", "Sliced");
    label(panel, "Title", kSettings + "/title", {0, 1, 1, 1, 0.5f, 1, 0, -24, 0, 56}, "SETTINGS", 42, 4,
          sg::color("#ffd27a"));
    const std::string cls = "Settingspage";
    // One of the two sound buttons shows: each tells what is on and switches it;
    // switching the sound back on clicks once it is on (switching it off is silent).
    button(panel, "Soundoff", kSettings + "/soundoff", ui::centred(-270, 110, 400, 90), "button_green", "sound_on",
           "SOUND ON", on(kSettings, cls, "Soundofffunc"), 0.1f);
    button(panel, "Soundon", kSettings + "/soundon", ui::centred(-270, 110, 400, 90), "button_grey", "sound_off",
           "SOUND OFF", sg::withClick(on(kSettings, cls, "Soundonfunc"), "menu/click"), 0.1f);
    button(panel, "Privacybutton", kSettings + "/privacy", ui::centred(-270, 0, 400, 80), "button", "shield",
           "PRIVACY POLICY", on(kSettings, cls, "Privacybuttonclicked"), 0.2f, 26);
    button(panel, "Termsbutton", kSettings + "/terms", ui::centred(-270, -100, 400, 80), "button", "doc",
           "TERMS OF SERVICE", on(kSettings, cls, "Termsandconditionclicked"), 0.3f, 26);
    // Centred 8 units in from the panel's top right corner; at 76 units across it reaches 30 past
    // the panel's edges.
    button(panel, "Closebutton", kSettings + "/close", {1, 1, 1, 1, 0.5f, 0.5f, -8, -8, 76, 76}, "button_round",
           "close", "", on(kSettings, cls, "SettingsDown"), 0.15f);
    // The player's own settings, one button each in the order of Gamesettings'
    // options; the page writes the value in force on each.
    constexpr const char* kOptions[] = {"invertlook", "lefthanded", "captions", "colourblind",
                                        "textscale",  "ecomode",    "framecap", "padaim"};
    // Collects the id of the text inside each button, not of the button, since the text is what
    // the page rewrites.
    std::vector<std::string> labels;
    float y = 178;
    // Eight rows 54 high and 61 apart run from 178 down to 178 - 7 * 61 = -249, whose lower edge
    // at -276 is still inside the panel's half height of 300. A ninth row would not fit without
    // closer spacing.
    for (int i = 0; i < int(std::size(kOptions)); ++i, y -= 61) {
        const std::string id = kSettings + "/option/" + kOptions[i];
        // The caption "-" is a placeholder that must not be empty: button() makes the "/label"
        // object only when it has a caption, and the list below refers to that object.
        button(panel, std::string("Option_") + kOptions[i], id, ui::centred(250, y, 460, 54), "button", "", "-",
               on(kSettings, cls, "Cyclesetting", i), 0.1f + 0.03f * float(i), 24);
        labels.push_back(id + "/label");
    }
    // The names give what a press does, not what is shown: Soundon is the button that reads SOUND
    // OFF, and Soundoff the one that reads SOUND ON.
    p.comp(cls)
        .refs("Optionlabels", labels)
        .ref("Soundon", kSettings + "/soundon")
        .ref("Soundoff", kSettings + "/soundoff");
}

void sounds(sg::Scene& s) {
    // Both loops play from the start; the pages only switch which one is heard.
    s.root("Music", "menu/music")
        .add("AudioSource")
        .set("clip", "sounds/music_menu_loop.wav")
        .set("loop", true)
        .set("playOnAwake", false)
        .set("volume", 0.6f);
    // Starts muted, so the menu loop is the one heard first; changing the music is a matter of
    // muting and not of restarting a clip.
    s.root("Selectionmusic", "menu/selectionmusic")
        .add("AudioSource")
        .set("clip", "sounds/music_mission_loop.wav")
        .set("loop", true)
        .set("playOnAwake", false)
        .set("mute", true)
        .set("volume", 0.5f);
    // A single sound shared through its id: the menu page holds it as Butttonsound, and the
    // settings page's button for turning sound on plays it too.
    s.root("Clicksound", "menu/click")
        .add("AudioSource")
        .set("clip", "sounds/ui_click.wav")
        .set("playOnAwake", false)
        .set("volume", 0.9f);
}

}  // namespace

bool writeMenuScene(const std::string& outdir, const tables::Tables& t) {
    if (!writeAnimations(std::filesystem::path(outdir) / "anim")) return false;
    sg::Scene s;
    sg::Node& cam = s.root("Main Camera", "menu/camera").tag("MainCamera");
    // An empty culling mask makes this camera draw no objects; it only clears the screen to the
    // backdrop colour beneath the canvas.
    cam.add("Camera").set("clearFlags", "SolidColor").set("backgroundColor", "#161c26").set("cullingMask", 0);
    cam.add("AudioListener");
    s.root("EventSystem", "menu/events").add("EventSystem");
    s.root("Menu", "menu/controller").add("Menubackkey");
    sounds(s);

    sg::Node& canvas = s.root("MenuCanvas", kCanvas).layer(layers::kUI);
    canvas.add("Canvas");
    // Matching fully by height keeps the canvas 720 units high on every screen while its width
    // follows the screen's shape: a 2:1 screen gives 1440 units. Vertical positions can therefore
    // be fixed numbers, while items near the sides need side anchors.
    canvas.add("CanvasScaler")
        .set("uiScaleMode", 1)
        .set("referenceResolution", sg::vec(1280, 720))
        .set("matchWidthOrHeight", 1.0f);
    canvas.add("GraphicRaycaster");
    sg::Node& bg = canvas.child("Background", "menu/background");
    ui::rect(bg, ui::stretch());
    ui::image(bg, "ui/menu_background.png");
    sg::Node& rays = canvas.child("Rays", "menu/rays");
    ui::rect(rays, ui::centred(0, 150, 1300, 1300));
    ui::image(rays, "ui/bg_rays.png", sg::color(1.0f, 0.85f, 0.62f, 0.55f));
    rays.add("Animator").set("controller", "anim/background.controller.json");
    // The fade behind a closing page darkens the screen for a moment and hides itself.
    sg::Node& fade = canvas.child("Fade", "menu/fade").active(false);
    ui::rect(fade, ui::stretch());
    // Begins fully clear and takes no touches, so the pages stay usable while it plays.
    ui::image(fade, "ui/white.png", sg::color(0, 0, 0, 0));
    fade.add("Animation").set("clip", "anim/fade.anim.json");
    fade.add("Disableit").set("Timedelay", 0.6f);

    // Later siblings lie over earlier ones, so this order matters: the pages come after the
    // background and the fade, the two pop-ups after the pages they cover, and the loading set
    // after both.
    menuPage(canvas);
    missionList(canvas);
    modePage(canvas);
    buildUpgradePage(s, canvas, t);
    dayNight(canvas);
    settings(canvas);
    buildLoadingSet(canvas);
    buildPadFocus(canvas, "menu/padfocus", "");
    // The result is that of the scene file alone, as a failed animation has already returned
    // above.
    return s.write((std::filesystem::path(outdir) / "scenes" / "Menu.json").string());
}
