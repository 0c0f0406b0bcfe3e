// The upgrade page of the menu scene and its gun stage: the 30 gun models on a
// turntable far below the menu, seen by the page's own camera, which draws into a
// picture the page shows; the gun's name and figures, the cash, buy and play, the
// step buttons and the hand pointer.
#include <string>
#include <vector>

#include "Ids.h"
#include "MenuParts.h"
#include "Sections.h"
#include "tools/tables/Tables.h"

namespace {

using namespace menu;
using sg::json;

constexpr unsigned bit(int layer) { return 1u << unsigned(layer); }

const std::vector<std::string> kTips = {
    "A better rifle hits harder: buy one with the cash your missions pay.",
    "Every mission pays its reward once, the first time you complete it.",
    "Head shots kill at once, whatever the soldier's health.",
    "Night missions are darker: let the soldiers come closer before you fire.",
    "Watch a video on the result page for extra cash.",
    "Later missions send tougher soldiers: keep your rifle up to date.",
    "Stay low behind cover while you reload.",
};

void gunStage(sg::Scene& s, const tables::Tables& t) {
    // Far below the menu, lit by its own lights; only the page's camera sees the weapon layer.
    sg::Node& stage = s.root("Gunstage", "menu/gunstage").pos(0, -60, 0).active(false);
    sg::Node& table = stage.child("Turntable", "menu/turntable");
    table.add("Animator").set("controller", "anim/gunturn.controller.json");
    for (const tables::Gun& row : t.guns) {
        const int g = row.gun;
        // The model runs along +z from its grip; shifted so it turns about its middle.
        sg::Node& gun = table.child("Gun" + std::to_string(g), "menu/gun_" + std::to_string(g)).pos(0, 0, -0.17f);
        gun.layer(layers::kWeapon);
        gunModel(gun, row, *t.gunModel(row.model), false);
    }
    sg::Node& cam = stage.child("Upgradecam", "menu/upgradecam").pos(1.05f, 0.16f, 0).rot(7, -90, 0).active(false);
    cam.add("Camera")
        .set("fieldOfView", 32)
        .set("nearClip", 0.05f)
        .set("farClip", 20)
        .set("depth", -1)
        .set("clearFlags", "SolidColor")
        .set("backgroundColor", sg::color(0, 0, 0, 0))
        .set("cullingMask", int(bit(layers::kWeapon)));
    s.root("Gunlight", "menu/gunlight").rot(35, -120, 0).add("Light").set("color", "#fff1dc").set("intensity", 1.2f);
    s.root("Gunrimlight", "menu/gunrimlight")
        .rot(10, 60, 0)
        .add("Light")
        .set("color", "#9fc4ff")
        .set("intensity", 0.5f);
    s.root("Menulook", "menu/look")
        .add("RenderSettings")
        .set("ambient", "#70757e")
        .set("fog", false)
        .set("shadows", false);
}

/// A "caption ... value" row of the figures panel; returns the value's id.
std::string figureRow(sg::Node& panel, const std::string& name, float y, const std::string& icon,
                      const std::string& caption) {
    sg::Node& r = panel.child(name);
    ui::rect(r, {0, 0.5f, 1, 0.5f, 0.5f, 0.5f, 0, y, -40, 56});
    ui::image(r, "ui/white.png", sg::color(1, 1, 1, 0.07f));
    picture(r, "Icon", {0, 0.5f, 0, 0.5f, 0, 0.5f, 10, 0, 40, 40}, "ui/icon_" + icon + ".png", sg::color("#ffc25a"));
    label(r, "Caption", r.id() + "/caption", {0, 0, 0.65f, 1, 0, 0.5f, 60, 0, -60, 0}, caption, 24, 3,
          sg::color("#d8dde3"));
    const std::string id = kUpgrade + "/" + name;
    label(r, "Value", id, {0.6f, 0, 1, 1, 1, 0.5f, -14, 0, 0, 0}, "0", 30, 5, sg::color("#ffd24a"));
    return id;
}

}  // namespace

void buildUpgradePage(sg::Scene& s, sg::Node& canvas, const tables::Tables& t) {
    gunStage(s, t);
    const std::string cls = "Upgradepage";
    const auto& U = kUpgrade;
    sg::Node& p = page(canvas, "Upgradepage", U, cls);
    sg::Node& back = picture(p, "Backdrop", ui::stretch(), "ui/upgrade_background.png");
    back.comp("Image").set("raycastTarget", true);

    sg::Node& view = p.child("Gunview", U + "/gunview");
    ui::rect(view, ui::centred(-170, 10, 880, 495));
    view.add("RawImage").set("raycastTarget", false);
    label(p, "Gunname", U + "/gunname", ui::centred(-170, 230, 700, 60), "", 44, 4, sg::color("#f5ebd7"));

    button(p, "Previousbutton", U + "/previous", ui::centred(-590, 10, 96, 96), "button_round", "back", "",
           on(U, cls, "Prevbuttonclicked"), 0.2f);
    button(p, "Nextbutton", U + "/next", ui::centred(250, 10, 96, 96), "button_round", "next", "",
           on(U, cls, "Nextbuttonclicked"), 0.2f);
    backButton(p, U + "/back", on(U, cls, "Backbuttonclicked"));
    button(p, "Homebutton", U + "/home", {0, 1, 0, 1, 0, 1, 124, -22, 84, 84}, "button_round", "home", "",
           on(U, cls, "ShowMenunow"), 0.2f);

    // The cash, top right.
    sg::Node& cash = p.child("Cash");
    ui::rect(cash, {1, 1, 1, 1, 1, 1, -28, -28, 300, 70});
    ui::image(cash, "ui/panel.png").set("imageType", "Sliced");
    picture(cash, "Coin", {0, 0.5f, 0, 0.5f, 0, 0.5f, 14, 0, 46, 46}, "ui/icon_coin.png");
    label(cash, "Availablecahtext", U + "/cash", {0, 0, 1, 1, 1, 0.5f, -20, 0, -80, 0}, "0", 34, 5,
          sg::color("#ffd24a"));

    sg::Node& panel = p.child("Figures");
    ui::rect(panel, ui::centred(455, 85, 330, 250));
    ui::image(panel, "ui/panel.png").set("imageType", "Sliced");
    const std::string power = figureRow(panel, "Power", 66, "bolt", "POWER");
    const std::string damage = figureRow(panel, "Damage", 0, "target", "DAMAGE");
    const std::string bullets = figureRow(panel, "Bullets", -66, "bullet", "ROUNDS");

    // Buy (with the price over it) or play: the page shows one of them.
    sg::Node& buy = button(p, "Buytbutton", U + "/buy", ui::centred(455, -195, 300, 92), "button", "cart", "BUY",
                           on(U, cls, "Purchasegunnow"), 0.25f, 38);
    sg::Node& priceRow = buy.child("Price");
    ui::rect(priceRow, {0.5f, 1, 0.5f, 1, 0.5f, 0, 0, 12, 260, 56});
    ui::image(priceRow, "ui/panel.png").set("imageType", "Sliced");
    picture(priceRow, "Coin", {0, 0.5f, 0, 0.5f, 0, 0.5f, 14, 0, 38, 38}, "ui/icon_coin.png");
    label(priceRow, "Pricetext", U + "/price", {0, 0, 1, 1, 1, 0.5f, -18, 0, -70, 0}, "0", 30, 5, sg::color("#ffd24a"));
    button(p, "Playbutton", U + "/play", ui::centred(455, -195, 300, 92), "button_green", "play", "PLAY",
           on(U, cls, "Playbuttonclicked"), 0.25f, 40);

    // After the third mission a hand points at the price of a gun for sale.
    sg::Node& hand = p.child("Handanimobj", U + "/hand").active(false);
    ui::rect(hand, ui::centred(455, -292, 80, 80));
    ui::image(hand, "ui/icon_hand.png", sg::color("#ffffff"));
    hand.add("Animation").set("clip", "anim/hand.anim.json");

    std::vector<std::string> guns;
    json costs = json::array(), weapons = json::array(), names = json::array();
    // The page's figures: power as the designer set it, the damage the player body
    // really does with the gun, and its rounds per reload.
    for (const tables::Gun& row : t.guns) {
        guns.push_back("menu/gun_" + std::to_string(row.gun));
        costs.push_back(row.price);
        weapons.push_back({{"Powervalue", row.power}, {"Damage", row.damage}, {"Bullets", row.clip}});
        names.push_back(row.name);
    }
    p.comp(cls)
        .ref("Upgradecam", "menu/upgradecam")
        .ref("Gunview", view.id(), "RawImage")
        .ref("Allweapons", "menu/gunstage")
        .refs("Allguns", guns)
        .ref("Gunanim", "menu/turntable", "Animator")
        .set("Bikescosts", costs)
        .set("UpgradeWeapons", weapons)
        .set("Gunnames", names)
        .ref("Gunnametext", U + "/gunname", "Text")
        .ref("_Pricetext", U + "/price", "Text")
        .ref("Availablecahtext", U + "/cash", "Text")
        .ref("Assignpower", power, "Text")
        .ref("Assigndamage", damage, "Text")
        .ref("Assignbullets", bullets, "Text")
        .ref("Buytbutton", buy.id())
        .ref("Playbutton", U + "/play")
        .ref("Previousbutton", U + "/previous", "Image")
        .ref("Nextbutton", U + "/next", "Image")
        .set("Colorvalue", sg::color(1, 1, 1, 0.2f))
        .ref("Handanimobj", hand.id())
        .ref("Loadingset", "pages/loading")
        .ref("Loadingtext", "pages/loading/tip", "Text")
        .set("Randomloadingtexts", kTips);
}
