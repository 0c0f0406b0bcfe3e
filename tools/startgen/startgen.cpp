// startgen: writes the start scene (scenes/Start.json): the service layer kept
// across loads (advert manager, remote configuration, ad display service, host
// bridge) and the service canvas with every popup of the service layer.
//
//   startgen <outdir>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SceneBuilder.h"

namespace {

using sg::json;

// box, fill and holder put this layer on every node they make. A node built straight from child()
// or root() has to set it itself, as the panel in resultPromotion does.
constexpr int kUiLayer = 5;
// label uses these values as indexes into kAlignNames, so both lists must keep the same order and
// length.
enum Align { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight };
// Scene files name their enumerations; the loader reads these names.
constexpr const char* kAlignNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                       "MiddleLeft", "MiddleCenter", "MiddleRight"};

// The shared colours are built at run time, before main starts, because a json value cannot be
// constexpr.
const json kGold = sg::color("#ffc84a");
const json kWhite = sg::color("#ffffff");
const json kDim = sg::color(0, 0, 0, 0.72f);

/// A rectangle centred at (x, y) of its parent's centre, w × h canvas units.
sg::Node& box(sg::Node& parent, const std::string& name, float x, float y, float w, float h) {
    // Both anchors sit on one point, the parent's centre, so sizeDelta is the whole size and y
    // grows upwards. A 200 × 56 box at (-230, -200) covers x -330 to -130 and y -228 to -172.
    sg::Node& n = parent.child(name).layer(kUiLayer);
    n.add("RectTransform")
        .set("anchorMin", sg::vec(0.5f, 0.5f))
        .set("anchorMax", sg::vec(0.5f, 0.5f))
        .set("anchoredPosition", sg::vec(x, y))
        .set("sizeDelta", sg::vec(w, h));
    return n;
}
/// A rectangle filling its parent.
sg::Node& fill(sg::Node& parent, const std::string& name) {
    // The anchors sit on opposite corners, so sizeDelta counts as the difference from the parent's
    // size. Zero makes the node exactly as large as the parent, whatever the screen.
    sg::Node& n = parent.child(name).layer(kUiLayer);
    n.add("RectTransform")
        .set("anchorMin", sg::vec(0, 0))
        .set("anchorMax", sg::vec(1, 1))
        .set("sizeDelta", sg::vec(0, 0));
    return n;
}
// Pictures ignore presses unless `touches` is set, so one lying over a button does not swallow its
// press. Buttons and dimmed backdrops pass true. An empty `sprite` leaves the key out of the file
// altogether.
sg::Comp& image(sg::Node& n, const std::string& sprite, const json& color = kWhite, bool touches = false) {
    sg::Comp& c = n.add("Image").set("color", color).set("raycastTarget", touches);
    if (!sprite.empty()) c.set("sprite", sprite);
    return c;
}
// `align` must be one of the Align values, 0 to 5, as it indexes kAlignNames unchecked. The text
// never takes presses, because button lays its label over the whole picture that has to receive
// them.
sg::Comp& label(sg::Node& n, const std::string& s, int size, int align = MiddleCenter, const json& color = kWhite,
                bool bold = true) {
    return n.add("Text")
        .set("text", s)
        .set("fontSize", size)
        .set("fontStyle", bold ? "Bold" : "Normal")
        .set("alignment", kAlignNames[align])
        .set("color", color)
        .set("raycastTarget", false)
        .set("outlineWidth", 1.2f)
        .set("outlineColor", sg::color(0, 0, 0, 0.6f));
}
// Gives a list with one entry, [{"target": …, "method": …}]. The inner braces hold key and value
// pairs and so become an object, while json::array keeps the outer level a list that clicking can
// extend. The target is only an id and a class name, so a button can name a handler that is added
// to its node later.
json call(const std::string& id, const std::string& cls, const std::string& method) {
    return json::array({{{"target", sg::ref(id, cls)}, {"method", method}}});
}
// The same entry with a fixed argument, for rows of buttons that share one method. The "arg" key
// appears only in this form, so a method without a parameter needs the other overload.
json call(const std::string& id, const std::string& cls, const std::string& method, json arg) {
    return json::array({{{"target", sg::ref(id, cls)}, {"method", method}, {"arg", std::move(arg)}}});
}
/// `onClick` and then the click every press of a button on these pages makes.
json clicking(json onClick) { return sg::withClick(std::move(onClick), "svc/click"); }
/// A button with a picture and a label, calling `onClick`.
sg::Node& button(sg::Node& parent, const std::string& name, const std::string& text, float x, float y, float w, float h,
                 json onClick, const std::string& sprite = "ui/button.png", int fontSize = 30) {
    // The picture has to take touches here, since it is what receives the press. The Label child
    // is made even when `text` is empty, as it is for the close buttons that show only a cross.
    sg::Node& b = box(parent, name, x, y, w, h);
    image(b, sprite, kWhite, true).set("imageType", "Sliced");
    b.add("Button").set("onClick", clicking(std::move(onClick)));
    sg::Node& t = fill(b, "Label");
    label(t, text, fontSize);
    return b;
}
/// A dimmed full-screen holder's first child and the panel in it.
struct Popup {
    // Both pointers refer to nodes that belong to the scene, so callers must not free them. They
    // are used while more children are added, which needs nodes to stay where they are in memory.
    sg::Node* root;
    sg::Node* panel;
};
// Root's picture takes touches, so presses beside the panel do not reach what lies underneath. The
// title is centred 50 units below the panel's top edge: for h = 520 that is y = 260 - 50 = 210. An
// empty title makes no Title node.
Popup popup(sg::Node& holder, float w, float h, const std::string& title) {
    sg::Node& root = fill(holder, "Root");
    image(root, "ui/white.png", kDim, true);
    sg::Node& panel = box(root, "Panel", 0, 0, w, h);
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    if (!title.empty()) {
        sg::Node& t = box(panel, "Title", 0, h / 2 - 50, w - 40, 64);
        label(t, title, 40, MiddleCenter, kGold);
    }
    return {&root, &panel};
}
// Like fill, but with an id of its own. The ids written out below, such as
// "welcome/Root/Panel/ClaimBtn", are this id followed by the node names, so renaming a holder,
// Root, Panel or button means changing those strings too. The holder has no picture and therefore
// draws nothing and blocks no presses by itself.
sg::Node& holder(sg::Node& canvas, const std::string& name, const std::string& id) {
    sg::Node& n = canvas.child(name, id).layer(kUiLayer);
    n.add("RectTransform")
        .set("anchorMin", sg::vec(0, 0))
        .set("anchorMax", sg::vec(1, 1))
        .set("sizeDelta", sg::vec(0, 0));
    return n;
}

void welcomePage(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "WelcomePage", "welcome");
    Popup p = popup(h, 760, 520, "WELCOME, SNIPER");
    sg::Node& icon = box(*p.panel, "Gift", 0, 110, 120, 120);
    image(icon, "ui/icon_gift.png");
    sg::Node& d = box(*p.panel, "Desc", 0, 0, 680, 90);
    // The 500 here and on the claim button repeats WelcomeGiftReward in main. Change them
    // together, or the page names another amount than the setting.
    label(d, "A welcome gift of 500 coins is waiting for you. Claim it, then accept the terms to start.", 26,
          MiddleCenter, kWhite, false);
    button(*p.panel, "ClaimBtn", "CLAIM 500", -170, -100, 280, 80,
           call("welcome", "WelcomePageHandler", "claimBtnClick"), "ui/button_green.png");
    button(*p.panel, "AcceptBtn", "ACCEPT", 170, -100, 280, 80,
           call("welcome", "WelcomePageHandler", "Acceptbuttonclicked"));
    // Three buttons 200 wide, 230 apart, leave gaps of 30 between them.
    button(*p.panel, "TermsBtn", "Terms", -230, -200, 200, 56,
           call("welcome", "WelcomePageHandler", "Termsbuttonclicked"), "ui/button_grey.png", 24);
    button(*p.panel, "PrivacyBtn", "Privacy", 0, -200, 200, 56,
           call("welcome", "WelcomePageHandler", "Privacypolicyclicked"), "ui/button_grey.png", 24);
    button(*p.panel, "QuitBtn", "Quit", 230, -200, 200, 56, call("welcome", "WelcomePageHandler", "Closeappclicked"),
           "ui/button_grey.png", 24);
    // With two arguments ref points at the node itself, with a third at that component on it. The
    // field names are what the handler is given its parts by, so they must match it exactly.
    h.add("WelcomePageHandler")
        .ref("Root", p.root->id())
        .ref("PopUp", p.panel->id())
        .ref("ClaimBtn", "welcome/Root/Panel/ClaimBtn", "Button")
        .ref("Desc", "welcome/Root/Panel/Desc", "Text");
}

void ratePopup(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "RatePopup", "rate");
    Popup p = popup(h, 720, 460, "ENJOYING RIDGELINE?");
    sg::Node& d = box(*p.panel, "Desc", 0, 90, 640, 70);
    label(d, "Tap the stars to rate the game.", 28, MiddleCenter, kWhite, false);
    std::vector<std::string> lit;
    // Five stars 96 wide, 120 apart, give x = -240, -120, 0, 120 and 240 with gaps of 24.
    // StarClick gets 1 to 5, while the places in FillStars run from 0, so star 3 is entry 2.
    for (int i = 1; i <= 5; ++i) {
        const float x = -240 + 120 * float(i - 1);
        sg::Node& s = box(*p.panel, "Star" + std::to_string(i), x, -10, 96, 96);
        image(s, "ui/icon_star.png", sg::color(1, 1, 1, 0.3f), true);
        s.add("Button").set("onClick", clicking(call("rate", "RatePopHandler", "StarClick", i)));
        // The gold star covers the faint one but takes no touches, so a press still reaches the
        // button beneath whether or not the star is lit.
        sg::Node& on = fill(s, "Lit");
        image(on, "ui/icon_star.png", kGold);
        lit.push_back(on.id());
    }
    button(*p.panel, "RateBtn", "RATE NOW", 0, -150, 300, 80, call("rate", "RatePopHandler", "RateClick"),
           "ui/button_green.png");
    // This lies exactly on top of RateBtn. Both are handed to the handler as nodes, so that it can
    // show one in place of the other.
    button(*p.panel, "ThankYouBtn", "THANK YOU", 0, -150, 300, 80, call("rate", "RatePopHandler", "ThankYouClick"));
    // At (330, 200) with size 70 the cross reaches 5 units past the top right corner of the 720 ×
    // 460 panel, at (360, 230).
    sg::Node& c = button(*p.panel, "CloseBtn", "", 330, 200, 70, 70, call("rate", "RatePopHandler", "Close"),
                         "ui/icon_close.png");
    (void)c;
    h.add("RatePopHandler")
        .ref("Root", p.root->id())
        .ref("PopUp", p.panel->id())
        .refs("FillStars", lit)
        .ref("RateBtn", "rate/Root/Panel/RateBtn")
        .ref("ThankYouBtn", "rate/Root/Panel/ThankYouBtn")
        .ref("Desc", "rate/Root/Panel/Desc", "Text");
}

void sharePopup(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "SharePopup", "share");
    Popup p = popup(h, 700, 420, "SHARE RIDGELINE");
    sg::Node& icon = box(*p.panel, "Icon", 0, 60, 110, 110);
    image(icon, "ui/icon_share.png");
    sg::Node& d = box(*p.panel, "Desc", 0, -40, 620, 70);
    label(d, "Tell your friends and earn coins.", 28, MiddleCenter, kWhite, false);
    // The handler gets no ref to this button and is reached only through its onClick. The text
    // names no amount; ShareCoins is set in main.
    button(*p.panel, "ShareBtn", "SHARE", 0, -140, 300, 80, call("share", "SharePopHandler", "ShareClick"),
           "ui/button_green.png");
    button(*p.panel, "CloseBtn", "", 320, 180, 70, 70, call("share", "SharePopHandler", "Close"), "ui/icon_close.png");
    h.add("SharePopHandler")
        .ref("Root", p.root->id())
        .ref("PopUp", p.panel->id())
        .ref("CloseBtn", "share/Root/Panel/CloseBtn")
        .ref("Desc", "share/Root/Panel/Desc", "Text");
}

// The daily reward in two looks: a crate of coins and a supply drop.
void dailyReward(sg::Node& canvas) {
    // popup() makes a single panel, so the Root is built by hand here to hold two variants under
    // one dimmed backdrop.
    sg::Node& h = holder(canvas, "DailyReward", "daily");
    sg::Node& root = fill(h, "Root");
    image(root, "ui/white.png", kDim, true);
    std::vector<std::string> variants, buttons;
    const char* titles[2] = {"DAILY REWARD", "SUPPLY DROP"};
    const char* tints[2] = {"#ffffff", "#b8e0ff"};
    // Both variants lie in the same place and call the same two methods, so a press does not tell
    // the handler which look was showing. Their order in Rewardpopuptypes is the order of this
    // loop.
    for (int v = 0; v < 2; ++v) {
        sg::Node& panel = box(root, "Variant" + std::to_string(v + 1), 0, 0, 760, 480);
        image(panel, "ui/panel.png", sg::color(tints[v])).set("imageType", "Sliced");
        sg::Node& t = box(panel, "Title", 0, 190, 700, 64);
        label(t, titles[v], 42, MiddleCenter, kGold);
        sg::Node& icon = box(panel, "Icon", 0, 70, 140, 140);
        image(icon, v == 0 ? "ui/icon_coin.png" : "ui/icon_gift.png");
        sg::Node& d = box(panel, "Desc", 0, -30, 680, 60);
        label(d,
              v == 0 ? "Your reward for coming back: 1000 coins"
                     : "Supplies are in: 1000 coins, twice as many with a video",
              26, MiddleCenter, kWhite, false);
        // `claim` is still read after `video` has joined the same panel, so adding a child must
        // not move the earlier ones.
        sg::Node& claim =
            button(panel, "ClaimBtn", "CLAIM 1000", -170, -150, 300, 84,
                   call("daily", "Dailyrewardscript", "ClaimRewardbuttonfunction"), "ui/button_green.png");
        sg::Node& video =
            button(panel, "VideoBtn", "2000 WITH VIDEO", 170, -150, 300, 84,
                   call("daily", "Dailyrewardscript", "Watchvideorewardbuttonfunction"), "ui/button.png", 26);
        // Allclaimsbuttons is one flat list, claim before video for each variant: variant v has
        // entries 2v and 2v + 1, so the second variant's video button is entry 3.
        variants.push_back(panel.id());
        buttons.push_back(claim.id());
        buttons.push_back(video.id());
    }
    h.add("Dailyrewardscript")
        .ref("Root", root.id())
        .refs("Rewardpopuptypes", variants)
        .refs("Allclaimsbuttons", buttons);
}

void gunUnlockOffer(sg::Node& canvas) {
    // Takes the same list fields as the daily reward, but with a single variant, so each list
    // describes that one panel.
    sg::Node& h = holder(canvas, "GunUnlockOffer", "gunoffer");
    sg::Node& root = fill(h, "Root");
    image(root, "ui/white.png", kDim, true);
    sg::Node& panel = box(root, "Variant1", 0, 0, 760, 480);
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    sg::Node& t = box(panel, "Title", 0, 190, 700, 64);
    label(t, "FREE GUN!", 44, MiddleCenter, kGold);
    sg::Node& gun = box(panel, "GunPicture", 0, 60, 160, 160);
    image(gun, "ui/icon_lock.png");
    sg::Node& d = box(panel, "Desc", 0, -50, 680, 60);
    label(d, "Watch a short video and this gun is yours.", 28, MiddleCenter, kWhite, false);
    sg::Node& video =
        button(panel, "VideoBtn", "UNLOCK", -150, -160, 260, 84,
               call("gunoffer", "Watchvideoupgradescript", "WatchvideoUpgradebuttonfunction"), "ui/button_green.png");
    sg::Node& no = button(panel, "NoBtn", "NO THANKS", 150, -160, 260, 84,
                          call("gunoffer", "Watchvideoupgradescript", "Closebuttonfunction"), "ui/button_grey.png", 26);
    // refs is given plain node ids, so the gun picture, which is needed as its Image component, is
    // written as a list by hand. The lock is the picture it starts with.
    h.add("Watchvideoupgradescript")
        .ref("Root", root.id())
        .refs("Rewardpopuptypes", {panel.id()})
        .refs("Allclaimsbuttons", {video.id(), no.id()})
        .set("Allgunimagesinpopup", json::array({sg::ref(gun.id(), "Image")}));
}

void coinsClaim(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "CoinsClaimPopup", "coins");
    // The title is left empty because the heading is a text of its own, Desc, which the handler
    // holds a ref to. The Title node that popup makes would have none.
    Popup p = popup(h, 700, 440, "");
    sg::Node& t = box(*p.panel, "Desc", 0, 150, 640, 64);
    label(t, "Congratulations!", 40, MiddleCenter, kGold);
    sg::Node& icon = box(*p.panel, "Icon", 0, 40, 130, 130);
    image(icon, "ui/icon_coin.png");
    sg::Node& r = box(*p.panel, "RewardDesc", 0, -60, 640, 60);
    // A starting text with a zero amount; the handler holds a ref to it as RewardDesc.
    label(r, "Your reward 0 Coins", 32);
    // The 250 repeats RewardToWatchAnotherVideo in main and has to change with it.
    button(*p.panel, "VideoBtn", "+250 WITH VIDEO", 0, -150, 330, 80,
           call("coins", "CoinsClaimPopHandler", "WatchVideoClick"), "ui/button_green.png", 26);
    button(*p.panel, "CloseBtn", "", 320, 190, 70, 70, call("coins", "CoinsClaimPopHandler", "Close"),
           "ui/icon_close.png");
    h.add("CoinsClaimPopHandler")
        .ref("Root", p.root->id())
        .ref("PopUp", p.panel->id())
        .ref("CloseBtn", "coins/Root/Panel/CloseBtn")
        .ref("Desc", "coins/Root/Panel/Desc", "Text")
        .ref("RewardDesc", "coins/Root/Panel/RewardDesc", "Text");
}

void socialButtons(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "SocialButtons", "social");
    sg::Node& root = fill(h, "Root");
    image(root, "ui/white.png", kDim, true);
    sg::Node& panel = box(root, "Panel", 0, 0, 640, 400);
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    sg::Node& t = box(panel, "Title", 0, 140, 600, 64);
    label(t, "FOLLOW US", 40, MiddleCenter, kGold);
    // `names` and `words` are read with the same index, so their orders must agree. `names` also
    // forms node names, method names and field names: "Youtube" gives YoutubeBtn, YoutubeClick and
    // YoutubeCoinsTxt.
    const char* names[4] = {"Facebook", "Youtube", "Twitter", "Instagram"};
    const char* words[4] = {"LIKE ON FACEBOOK", "SUBSCRIBE ON YOUTUBE", "FOLLOW ON TWITTER", "FOLLOW ON INSTAGRAM"};
    // The component is added before the buttons exist, so that the loop can add each button's refs
    // to it as it goes.
    sg::Comp& c = h.add("SocialBtnsController").ref("Panel", root.id());
    // The four buttons share one position, and each goes to the handler under a field of its own.
    for (int i = 0; i < 4; ++i) {
        sg::Node& b =
            button(panel, std::string(names[i]) + "Btn", words[i], 0, 10, 460, 84,
                   call("social", "SocialBtnsController", std::string(names[i]) + "Click"), "ui/button.png", 26);
        // Being a child of the button, the amount moves and hides with it. It is centred 70 below
        // the button's centre, which leaves 8 units between the button's lower edge at -42 and its
        // own top at -50.
        sg::Node& coins = box(b, "Coins", 0, -70, 300, 40);
        label(coins, "100", 26, MiddleCenter, kGold);
        c.ref(std::string(names[i]) + "Btn", b.id());
        // Only the first text field breaks the naming pattern: it is FBCoinsTxt, although its
        // button field is FacebookBtn.
        c.ref(std::string(i == 0 ? "FB" : names[i]) + "CoinsTxt", coins.id(), "Text");
    }
    button(panel, "CloseBtn", "", 290, 170, 70, 70, call("social", "SocialBtnsController", "Close"),
           "ui/icon_close.png");
}

void moreGames(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "MoreGames", "moregames");
    sg::Node& root = fill(h, "Root");
    image(root, "ui/white.png", kDim, true);
    sg::Node& panel = box(root, "Panel", 0, 0, 760, 500);
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    sg::Node& t = box(panel, "Title", 0, 200, 700, 64);
    label(t, "MORE GAMES", 40, MiddleCenter, kGold);
    std::vector<std::string> entries;
    // Ten entries lie in one place. MGBtnClick gets the index from 0, which is also the place in
    // MGList, while node names count from 1: pressing Entry1 passes 0.
    for (int i = 0; i < 10; ++i) {
        sg::Node& e = box(panel, "Entry" + std::to_string(i + 1), 0, -20, 560, 315);
        e.add("RawImage").set("color", kWhite).set("raycastTarget", true);
        e.add("Button").set("onClick", clicking(call("moregames", "MoreGamesHandler", "MGBtnClick", i)));
        entries.push_back(e.id());
    }
    button(panel, "CloseBtn", "", 340, 210, 70, 70, call("moregames", "MoreGamesHandler", "Close"),
           "ui/icon_close.png");
    h.add("MoreGamesHandler").ref("View", root.id()).refs("MGList", entries);
}

void exitPopup(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "ExitPopup", "exit");
    Popup p = popup(h, 640, 380, "LEAVE RIDGELINE?");
    sg::Node& d = box(*p.panel, "Desc", 0, 30, 560, 70);
    label(d, "Your progress is saved.", 28, MiddleCenter, kWhite, false);
    button(*p.panel, "YesBtn", "YES", -140, -100, 240, 84, call("exit", "ExitPopHandler", "YesClick"),
           "ui/button_grey.png");
    button(*p.panel, "NoBtn", "NO", 140, -100, 240, 84, call("exit", "ExitPopHandler", "NoClick"),
           "ui/button_green.png");
    // The dimmed Root goes into the field ExitInNoNet here, not into one called Root as on most
    // other pages.
    h.add("ExitPopHandler")
        .ref("ExitInNoNet", p.root->id())
        .ref("PopUp", p.panel->id())
        .ref("YesBtn", "exit/Root/Panel/YesBtn")
        .ref("NoBtn", "exit/Root/Panel/NoBtn");
}

// The cross-promotion panel sits at the right edge, beside the result page's buttons.
void resultPromotion(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "ResultPromotion", "promo");
    // Anchor and pivot are both at the right edge, so x = -24 is the gap between the panel and the
    // screen's edge at any screen width. There is no full-screen backdrop, so the page beside the
    // panel can still be pressed.
    sg::Node& panel = h.child("Panel").layer(kUiLayer);
    panel.add("RectTransform")
        .set("anchorMin", sg::vec(1, 0.5f))
        .set("anchorMax", sg::vec(1, 0.5f))
        .set("pivot", sg::vec(1, 0.5f))
        .set("anchoredPosition", sg::vec(-24, -40))
        .set("sizeDelta", sg::vec(260, 200));
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    sg::Node& t = box(panel, "Title", 0, 78, 240, 34);
    label(t, "TRY THIS GAME", 22, MiddleCenter, kGold);
    sg::Node& pic = box(panel, "Gameimage", 0, -16, 230, 130);
    pic.add("RawImage").set("color", kWhite).set("raycastTarget", true);
    pic.add("Button").set("onClick", clicking(call("promo", "Internaladvertisement", "Clicked")));
    h.add("Internaladvertisement").ref("Panel", panel.id()).ref("Gameimage", pic.id(), "RawImage");
}

void menuAdPage(sg::Node& canvas) {
    sg::Node& h = holder(canvas, "MenuAdPage", "menuad");
    sg::Node& root = fill(h, "Root");
    image(root, "ui/white.png", sg::color(0, 0, 0, 0.85f), true);
    sg::Node& panel = box(root, "AdPanel", 0, 0, 1000, 600);
    image(panel, "ui/panel.png").set("imageType", "Sliced");
    // The 960 × 540 picture leaves a rim of 20 at the sides and 30 above and below inside the 1000
    // × 600 panel.
    sg::Node& pic = box(panel, "AdImage", 0, 0, 960, 540);
    pic.add("RawImage").set("color", kWhite).set("raycastTarget", true);
    pic.add("Button").set("onClick", clicking(call("menuad", "MenuAdPageHandler", "AdClick")));
    sg::Node& tag = box(panel, "Tag", -430, 275, 120, 32);
    label(tag, "AD", 22, MiddleCenter, kGold);
    // Added after the picture because the two overlap: the cross starts at (444, 244) and the
    // picture ends at (480, 270). As the later sibling it lies on top and gets the press there
    // instead of AdClick. It is built without button(), so it has no Label and its picture is not
    // sliced.
    sg::Node& close = box(panel, "CloseBtn", 480, 280, 72, 72);
    image(close, "ui/icon_close.png", kWhite, true);
    close.add("Button").set("onClick", clicking(call("menuad", "MenuAdPageHandler", "Close")));
    h.add("MenuAdPageHandler")
        .ref("Root", root.id())
        .ref("AdPanel", panel.id())
        .ref("AdImage", pic.id(), "RawImage")
        .ref("CloseBtn", close.id());
}

// The app-open loading bar: a slider at the bottom over a dimmed screen.
void appOpenBar(sg::Node& canvas) {
    // Written inactive, so it stays hidden until something switches it on. AdManager gets it as
    // Appopenbar.
    sg::Node& bar = canvas.child("AppOpenBar", "appopen").layer(kUiLayer).active(false);
    bar.add("RectTransform")
        .set("anchorMin", sg::vec(0, 0))
        .set("anchorMax", sg::vec(1, 1))
        .set("sizeDelta", sg::vec(0, 0));
    image(bar, "ui/white.png", kDim, true);
    sg::Node& t = box(bar, "Label", 0, 40, 600, 60);
    label(t, "LOADING...", 36);
    sg::Node& frame = box(bar, "Frame", 0, -30, 620, 36);
    image(frame, "ui/bar_frame.png");
    // The fill has a parent of its own the size of the frame, which gives the slider a fixed area
    // to stretch the fill in. With `interactable` off the player cannot drag it.
    sg::Node& area = fill(frame, "FillArea");
    sg::Node& f = fill(area, "Fill");
    image(f, "ui/white.png", kGold);
    bar.add("Slider").ref("fillRect", f.id(), "RectTransform").set("interactable", false);
    bar.add("ImageFillController").set("fillingTime", 2.0f).set("targetFillValue", 1.0f);
}

void loadingOverlay(sg::Node& canvas) {
    // Also written inactive. Its background takes touches, so while it shows, nothing below it can
    // be pressed.
    sg::Node& root = canvas.child("Loading", "loading").layer(kUiLayer).active(false);
    root.add("RectTransform")
        .set("anchorMin", sg::vec(0, 0))
        .set("anchorMax", sg::vec(1, 1))
        .set("sizeDelta", sg::vec(0, 0));
    image(root, "ui/loading_background.png", kWhite, true);
    sg::Node& logo = box(root, "Logo", 0, 120, 800, 160);
    image(logo, "ui/logo.png");
    sg::Node& t = box(root, "Label", 0, -150, 600, 60);
    label(t, "LOADING...", 36);
}

}  // namespace

// Returns 2 when the folder argument is missing, 1 when the scene cannot be written and 0 on
// success.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startgen <outdir>\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "scenes";
    // Makes missing parent folders as well and leaves an existing folder alone. A failure throws
    // instead of giving one of the return codes.
    std::filesystem::create_directories(out);
    sg::Scene s;
    // With a culling mask of 0 the camera draws no objects and only clears the screen to black
    // behind the canvas.
    s.root("Main Camera", "camera")
        .tag("MainCamera")
        .add("Camera")
        .set("clearFlags", "SolidColor")
        .set("backgroundColor", "#000000")
        .set("cullingMask", 0);
    // The camera and this node are the only roots without KeepAcrossLoads, so they go when the
    // next scene replaces this one.
    s.root("EventSystem", "events").add("EventSystem");

    sg::Node& ads = s.root("AD_Wrapper", "ads");
    ads.add("KeepAcrossLoads");
    ads.add("AD_Wrapper");
    // The click every button of the service pages makes, kept for the pages that
    // show over the menu and the missions.
    sg::Node& click = s.root("Clicksound", "svc/click");
    click.add("KeepAcrossLoads");
    click.add("AudioSource").set("clip", "sounds/ui_click.wav").set("playOnAwake", false).set("volume", 0.9f);
    sg::Node& bridge = s.root("WebViewController", "bridge");
    bridge.add("KeepAcrossLoads");
    bridge.add("WebViewController");

    // The service canvas, above every page of the game and below the adverts.
    // Its children before the last three are the popups that close together.
    sg::Node& canvas = s.root("ServiceCanvas", "svc").layer(kUiLayer);
    canvas.add("KeepAcrossLoads");
    canvas.add("Canvas").set("sortOrder", 20000);

    // Matching the height keeps the canvas 720 units high and lets its width follow the screen. At
    // 2400 × 1080 the scale is 1.5 and the canvas 1600 wide, so pages must be placed from the
    // centre or an edge and not count on 1280.
    canvas.add("CanvasScaler")
        .set("uiScaleMode", 1)
        .set("referenceResolution", sg::vec(1280, 720))
        .set("matchWidthOrHeight", 1);
    canvas.add("GraphicRaycaster");
    // The calls set the order of the canvas's children, and later ones are drawn over earlier
    // ones.
    resultPromotion(canvas);
    socialButtons(canvas);
    moreGames(canvas);
    dailyReward(canvas);
    gunUnlockOffer(canvas);
    ratePopup(canvas);
    sharePopup(canvas);
    coinsClaim(canvas);
    welcomePage(canvas);
    exitPopup(canvas);
    appOpenBar(canvas);
    // The last three children start here: MenuAdPage, InterstitialTrigger and Loading. A new popup
    // must be added above this call, or it would push one of them into the group that closes
    // together.
    menuAdPage(canvas);
    // Has no rectangle or picture, only the controller, and starts inactive. AdManager holds it as
    // Interstitialtrigger.
    sg::Node& trigger = canvas.child("InterstitialTrigger", "inttrigger").layer(kUiLayer).active(false);
    trigger.add("InterstitialController");
    loadingOverlay(canvas);

    // The refs below are plain id strings, which the compiler cannot check. "loading", "svc",
    // "inttrigger" and "appopen" must match the ids given to those nodes above.
    sg::Node& mgr = s.root("AdManager", "admanager");
    mgr.add("KeepAcrossLoads");
    mgr.add("AdManager")
        .ref("Loading", "loading")
        .set("Game_Category", 2)
        .set("Game_Resolution", 0)
        .set("WelcomeGiftReward", 500)
        .set("AdsStartFromSession", 2)
        .set("RateCoins", 100)
        .set("ShareCoins", 100)
        .set("RewardToWatchAnotherVideo", 250)
        .set("GameName", "Ridgeline")
        .ref("Canvasobj", "svc")
        .ref("Interstitialtrigger", "inttrigger")
        .ref("Appopenbar", "appopen");
    mgr.add("XMLLoadHandler");
    mgr.add("IAPCallbacksHandler");
    mgr.add("PhpEventHandler");
    return s.write((out / "Start.json").string()) ? 0 : 1;
}
