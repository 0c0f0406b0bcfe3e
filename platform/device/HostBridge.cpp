/*
 * Answers calls the game makes by method name, queues the messages sent back, and draws a toast
 * and an exit page over the game. callStatic looks up a handler in bridgeMethods, and the handlers
 * work on the one BridgeState that bs() returns. Handlers that show or hide something on screen go
 * on to syncOverlay, which adds or removes the drawing pass. update counts the toast down and
 * turns mouse presses on the exit page into the exitView answers. Messages pass through post into
 * the queue and reach the receiver when deliver runs.
 */
#include "platform/device/HostBridge.h"

#include <stb_easy_font.h>

#include <deque>
#include <functional>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceInternal.h"
#include "platform/net/Net.h"
#include "platform/render/Draw2D.h"

namespace rl {

namespace {

constexpr float kToastSeconds = 2.5f;

struct Callback {
    std::string method, arg;
};

struct BridgeState {
    std::string receiver = "WebViewController";
    // Filled by post and emptied by deliver, in the order of posting.
    std::deque<Callback> queue;
    bool webView = false;
    bool exitView = false;
    std::string exitLink, moreGamesLink;
    std::string toast;
    float toastLeft = 0;       // seconds
    bool mouseWasDown = true;  // a press that opened the page must not also answer it
    // Handle of the registered drawing pass; -1 while none is registered. syncOverlay and reset
    // rely on this to add and remove it once.
    int pass = -1;
};

// The state is built on first use. reset assigns a fresh value into the same object, so references
// taken from here stay valid across it.
BridgeState& bs() {
    static BridgeState s;
    return s;
}

// Turns argument i into text whatever its kind, so handlers can read numbers and flags as strings.
// A missing index gives an empty string, which lets handlers treat trailing arguments as optional.
// Floats get six decimals: 1.5 becomes "1.500000".
std::string argText(const std::vector<Arg>& args, std::size_t i) {
    if (i >= args.size()) return {};
    const Arg& a = args[i];
    switch (a.kind) {
        case Arg::Kind::String:
            return a.s;
        case Arg::Kind::Int:
            return std::to_string(a.i);
        case Arg::Kind::Float:
            return std::to_string(a.f);
        case Arg::Kind::Bool:
            return a.b ? "true" : "false";
        default:
            return {};
    }
}

// Handlers that cannot work without an argument call this first and return false on failure, which
// callStatic hands on to the caller.
bool needArgs(std::string_view method, const std::vector<Arg>& args, std::size_t n) {
    if (args.size() >= n) return true;
    logError("HostBridge: ", method, " needs ", n, " argument(s), got ", args.size());
    return false;
}

// ---- the desktop pages, drawn over the game ----

struct Box {
    float x, y, w, h;
    // The left and top edges belong to the box, the right and bottom ones do not: with x = 10 and
    // w = 20, 10 is inside and 30 is outside. Boxes that touch therefore never both claim a point.
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct ExitLayout {
    Box panel, leave, stay, more;
};

// Both drawOverlay and update take their boxes from here, so what is clicked matches what is
// drawn. On an 800 x 600 screen the panel is 620 x 250 at (90, 175), each button is (620 - 60) / 2
// = 280 wide, "leave" starts at x = 110 and "stay" at x = 410, with 20 pixels between and beside
// them.
ExitLayout exitLayout(Vec2 screen) {
    ExitLayout l;
    float w = std::min(620.0f, screen.x - 40), h = 250;
    l.panel = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    float bw = (w - 60) / 2, bh = 56;
    l.leave = {l.panel.x + 20, l.panel.y + 100, bw, bh};
    l.stay = {l.panel.x + 40 + bw, l.panel.y + 100, bw, bh};
    l.more = {l.panel.x + 20, l.panel.y + 172, w - 40, 56};
    return l;
}

// Two triangles that share the diagonal from top left to bottom right, submitted without a
// texture, so the vertex colour alone decides the look.
void fill(const Box& b, float r, float g, float bl, float a) {
    Vertex2D v[6] = {{b.x, b.y, 0, 0, r, g, bl, a},
                     {b.x + b.w, b.y, 1, 0, r, g, bl, a},
                     {b.x + b.w, b.y + b.h, 1, 1, r, g, bl, a},
                     {b.x, b.y, 0, 0, r, g, bl, a},
                     {b.x + b.w, b.y + b.h, 1, 1, r, g, bl, a},
                     {b.x, b.y + b.h, 0, 1, r, g, bl, a}};
    draw2d::submit(v, 6, nullptr);
}

/// Text centred in `b`, stb_easy_font's 7-pixel letters scaled by `scale`.
void label(const std::string& text, const Box& b, float scale, float alpha = 1) {
    // A letter quad takes four vertices of 16 bytes, so there is room for 160000 / 64 = 2500
    // quads. The buffer is static and each call overwrites the last text.
    static char buf[160000];  // stb_easy_font stops when it is full
    std::string t = text.substr(0, 200);
    int quads = stb_easy_font_print(0, 0, t.data(), nullptr, buf, sizeof buf);
    // Measured on the shortened copy, so the centring below fits the letters really drawn.
    float tw = float(stb_easy_font_width(t.data())) * scale, th = 7 * scale;
    float ox = b.x + (b.w - tw) / 2, oy = b.y + (b.h - th) / 2;
    std::vector<Vertex2D> v;
    v.reserve(std::size_t(quads) * 6);
    const float* f = reinterpret_cast<const float*>(buf);
    for (int q = 0; q < quads; ++q) {
        Vertex2D c[4];
        for (int k = 0; k < 4; ++k) {
            // Four floats per vertex: corner 1 of quad 2 starts at float (2 * 4 + 1) * 4 = 36. The
            // packed colour is skipped, as the text is drawn white with the caller's alpha.
            const float* p = f + (q * 4 + k) * 4;  // x, y, z, packed colour
            c[k] = {ox + p[0] * scale, oy + p[1] * scale, 0, 0, 1, 1, 1, alpha};
        }
        // Splits the quad into the triangles 0-1-2 and 0-2-3, since submit is fed plain triangle
        // corners.
        for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(c[k]);
    }
    if (!v.empty()) draw2d::submit(v.data(), v.size(), nullptr);
}

// Runs as the pass that syncOverlay registers. The toast is drawn after the exit page and so lands
// on top of it when both show.
void drawOverlay() {
    BridgeState& s = bs();
    Vec2 screen = draw2d::screenSize();
    if (s.exitView) {
        fill({0, 0, screen.x, screen.y}, 0, 0, 0, 0.6f);
        ExitLayout l = exitLayout(screen);
        fill(l.panel, 0.12f, 0.14f, 0.16f, 0.95f);
        label("Leave Ridgeline?", {l.panel.x, l.panel.y + 20, l.panel.w, 60}, 4);
        fill(l.leave, 0.62f, 0.18f, 0.14f, 1);
        label("EXIT", l.leave, 3);
        fill(l.stay, 0.2f, 0.45f, 0.24f, 1);
        label("STAY", l.stay, 3);
        // update tests the same condition before it accepts a click here, so a button that is not
        // drawn cannot be pressed.
        if (!s.exitLink.empty()) {
            fill(l.more, 0.2f, 0.3f, 0.5f, 1);
            label("MORE GAMES", l.more, 3);
        }
    }
    if (s.toastLeft > 0 && !s.toast.empty()) {
        // Fades out over the last 0.3 seconds: full strength until then, and half strength with
        // 0.15 seconds left.
        float a = std::min(1.0f, s.toastLeft / 0.3f);
        float tw = std::min(screen.x - 20, float(stb_easy_font_width(s.toast.data())) * 2.5f + 40);
        Box b{(screen.x - tw) / 2, screen.y - 110, tw, 46};
        fill(b, 0.08f, 0.08f, 0.08f, 0.85f * a);
        label(s.toast, b, 2.5f, a);
    }
}

// Brings the registered pass in line with the state. It can be called at any time, because it acts
// only when the wish and the pass differ. It has to follow a change of exitView, or a toast that
// starts or runs out; otherwise the page would stay undrawn or the pass would linger.
void syncOverlay() {
    BridgeState& s = bs();
    bool want = device::hasWindow() && (s.exitView || s.toastLeft > 0);
    if (want && s.pass < 0) s.pass = draw2d::addPass(drawOverlay, 900);
    if (!want && s.pass >= 0) {
        draw2d::removePass(s.pass);
        s.pass = -1;
    }
}

// Closes both kinds of page at once. The message goes out only if one of them was showing, so a
// repeated hideWebView does not tell the game twice.
void closePages() {
    BridgeState& s = bs();
    bool was = s.webView || s.exitView;
    s.webView = s.exitView = false;
    if (was) HostBridge::post("WebViewClosed");
    syncOverlay();
}

using StaticFn = std::function<bool(const std::vector<Arg>&)>;

// The table is built once, on the first call. std::less<> lets callStatic search with a
// string_view without making a string first. A handler's result becomes the result of callStatic.
const std::map<std::string, StaticFn, std::less<>>& bridgeMethods() {
    static const std::map<std::string, StaticFn, std::less<>> m = {
        {"SetToastObj",
         [](const std::vector<Arg>& a) {
             std::string name = argText(a, 0);
             // An empty or missing name keeps the present receiver.
             if (!name.empty()) bs().receiver = name;
             logInfo("HostBridge: call-backs go to '", bs().receiver, "'");
             return true;
         }},
        {"LoadDummyExitView",
         [](const std::vector<Arg>& a) {
             if (!needArgs("LoadDummyExitView", a, 1)) return false;
             bs().exitLink = device::browserAddress(argText(a, 0));
             return true;
         }},
        {"LoadDummyMoreGamesView",
         [](const std::vector<Arg>& a) {
             if (!needArgs("LoadDummyMoreGamesView", a, 1)) return false;
             bs().moreGamesLink = device::browserAddress(argText(a, 0));
             return true;
         }},
        {"ShowToastMessage",
         [](const std::vector<Arg>& a) {
             // A new message replaces the one showing and restarts its time; there is no queue of
             // toasts.
             bs().toast = argText(a, 0);
             bs().toastLeft = kToastSeconds;
             logInfo("Toast: ", bs().toast);
             syncOverlay();
             return true;
         }},
        {"showMoreGamesView",
         [](const std::vector<Arg>& a) {
             if (!needArgs("showMoreGamesView", a, 1)) return false;
             // The desktop has no web view over the game: the page opens in the browser
             // and counts as showing until the game closes it (its back key).
             if (!device::openURL(argText(a, 0))) return false;
             bs().webView = true;
             return true;
         }},
        {"showExitView",
         [](const std::vector<Arg>& a) {
             std::string link = device::browserAddress(argText(a, 0));
             // A usable link here overwrites the preloaded one. Without it the exit page falls
             // back on what LoadDummyExitView stored.
             if (!link.empty()) bs().exitLink = link;
             bs().exitView = true;
             // Counts the button as already held, so update waits for a release before it accepts
             // a press.
             bs().mouseWasDown = true;
             logInfo("HostBridge: exit page shown");
             syncOverlay();
             return true;
         }},
        {"hideWebView",
         [](const std::vector<Arg>&) {
             closePages();
             return true;
         }},
        {"FBShare",
         [](const std::vector<Arg>& a) {
             if (!needArgs("FBShare", a, 1)) return false;
             return device::openURL(
                 net::withQuery("https://www.facebook.com/sharer/sharer.php", {{"u", argText(a, 0)}}));
         }},
        {"shareIt",
         [](const std::vector<Arg>&) {
             std::string link = device::browserAddress("market://details?id=" + device::appIdentifier());
             device::setClipboard(link);
             logInfo("Share link copied to the clipboard: ", link);
             bs().toast = "Link copied";
             bs().toastLeft = kToastSeconds;
             syncOverlay();
             return true;
         }},
    };
    return m;
}

}  // namespace

bool HostBridge::callActivity(std::string_view method, const std::vector<Arg>& args) {
    if (method == "moveTaskToBack") {
        if (!device::minimiseWindow()) logInfo("moveTaskToBack: no window to minimise");
        return true;
    }
    if (method == "finish") {
        device::quitApplication();
        return true;
    }
    logError("HostBridge: the activity has no method '", method, "' (moveTaskToBack, finish)");
    return false;
}

// An unknown class is refused before the method is looked up, so the log says which of the two
// names was wrong.
bool HostBridge::callStatic(std::string_view className, std::string_view method, const std::vector<Arg>& args) {
    if (className != kBridgeClass) {
        logError("HostBridge: no class '", className, "' on this platform (only ", kBridgeClass, ")");
        return false;
    }
    const auto& m = bridgeMethods();
    auto it = m.find(method);
    if (it == m.end()) {
        logError("HostBridge: ", kBridgeClass, " has no static method '", method, "'");
        return false;
    }
    return it->second(args);
}

// Only queues. The game hears nothing until deliver runs, so a handler can post without the
// receiver being called in the middle of it.
void HostBridge::post(std::string method, std::string arg) {
    bs().queue.push_back({std::move(method), std::move(arg)});
}

void HostBridge::deliver() {
    BridgeState& s = bs();
    if (s.queue.empty()) return;
    std::deque<Callback> now;
    now.swap(s.queue);  // call-backs posted while delivering wait for the next frame
    World* w = World::current();
    // Looked up once per delivery, before the first message goes out. A receiver name changed by
    // one of these messages counts from the next delivery on.
    GameObject* target = w ? w->find(s.receiver) : nullptr;
    for (Callback& c : now) {
        // Messages without a receiver are logged and lost; they do not go back into the queue.
        if (!target) {
            logWarning("HostBridge: call-back ", c.method, " dropped: no active object named '", s.receiver, "'");
            continue;
        }
        target->sendMessage(c.method, Arg(c.arg));
    }
}

std::size_t HostBridge::pendingCallbacks() { return bs().queue.size(); }
const std::string& HostBridge::receiverName() { return bs().receiver; }
bool HostBridge::webViewShowing() { return bs().webView; }
bool HostBridge::exitViewShowing() { return bs().exitView; }
const std::string& HostBridge::preloadedExitLink() { return bs().exitLink; }
const std::string& HostBridge::preloadedMoreGamesLink() { return bs().moreGamesLink; }
// Returns a reference, so the "no toast" case needs a string that outlives the call. The old text
// stays in the state after its time is up, which is why the time is tested.
const std::string& HostBridge::currentToast() {
    static const std::string none;
    return bs().toastLeft > 0 ? bs().toast : none;
}

// Clears the page before posting, so a second call does nothing and ExitApp goes out once. Unlike
// staying, this sends no WebViewClosed.
void HostBridge::exitViewLeave() {
    if (!bs().exitView) return;
    bs().exitView = false;
    syncOverlay();
    post("ExitApp");
}

// Goes through closePages, so the game gets WebViewClosed just as it does for hideWebView.
void HostBridge::exitViewStay() {
    if (bs().exitView) closePages();
}

// Leaves the exit page open, so the player can still choose to leave or stay afterwards.
void HostBridge::exitViewMoreGames() {
    if (bs().exitView && !bs().exitLink.empty()) device::openURL(bs().exitLink);
}

// The pass has to go first: the assignment sets the handle back to -1, and after that nothing
// could remove it.
void HostBridge::reset() {
    if (bs().pass >= 0) draw2d::removePass(bs().pass);
    bs() = BridgeState{};
}

void HostBridge::update(float dt) {
    BridgeState& s = bs();
    if (s.toastLeft > 0) {
        s.toastLeft -= dt;
        // The moment the toast runs out is the one time its pass may need removing, so the sync is
        // not repeated each frame.
        if (s.toastLeft <= 0) syncOverlay();
    }
    if (s.exitView) {
        int x = 0, y = 0;
        bool down = false;
        if (device::mouseState(x, y, down)) {
            // Acts on the change from up to down, so a button kept down answers once.
            bool pressed = down && !s.mouseWasDown;
            s.mouseWasDown = down;
            if (pressed) {
                ExitLayout l = exitLayout(draw2d::screenSize());
                if (l.leave.contains(float(x), float(y)))
                    exitViewLeave();
                else if (l.stay.contains(float(x), float(y)))
                    exitViewStay();
                else if (!s.exitLink.empty() && l.more.contains(float(x), float(y)))
                    exitViewMoreGames();
            }
        }
    }
}

}  // namespace rl
