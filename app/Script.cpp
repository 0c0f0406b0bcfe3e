/*
 * Turns a text of timed commands into checked, typed values and plays them into the running game
 * as input, calls and checks. Loading splits each line into words, finds its row in kRows and lets
 * that row's reader fill the arguments, so mistakes in wording show up before the first frame.
 * During play beforeFrame() delivers releases left from the frame before, then advances a drag, a
 * scene wait or a hunt, and then runs the commands whose time has come. These stages share
 * Script::Impl, where an active drag, wait or hunt holds back later commands, and the time lost in
 * waits and hunts is added to the times of the rest. A failed check is counted and logged, and the
 * script goes on.
 */
#include "app/Script.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <variant>

#include "app/ScriptUi.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/File.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/scene/SceneManager.h"

namespace rl::app {
namespace {

// ---- reading words and numbers ----

bool tokenize(const std::string& line, std::vector<std::string>& out, std::string& err) {
    // Words are parted by spaces, tabs or carriage returns, so files with Windows line ends read
    // the same. The line press "Start game" # begin gives two words: press and Start game.
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment starts only where a word could start; in Door#2 the sign is part of the name,
        // because the loop for plain words stops at white space alone.
        if (c == '#') break;
        if (c == '"') {
            std::string w;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    w += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                w += line[i++];
            }
            if (!closed) {
                err = "a quoted word is not closed";
                return false;
            }
            // The quotes are dropped and not remembered, so later code cannot tell "3" from 3. An
            // empty pair of quotes still counts as a word.
            out.push_back(std::move(w));
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

// The number must fill the whole word: 1.5 passes and 1.5s does not. strtod also accepts "inf" and
// "nan" and gives infinity on overflow, so the last test keeps those out of every range check that
// follows.
bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// Ranges of what a script may say. Screen pixels and world positions far past
// any window or level are typos; times past a long soak run would never come.
constexpr double kMaxPixels = 1e6;
constexpr double kMaxWorld = 1e7;
constexpr double kMaxSeconds = 1e6;  // about 11.5 days of script clock

using Words = std::vector<std::string>;

// Reads single words by their place in the line and checks them. A false answer leaves the reason
// in err, which loadText() puts into its message. Places are not checked against the length here;
// the word counts in kRows must guarantee that they exist.
struct Reader {
    const Words& w;
    std::string& err;
    bool number(std::size_t i, double lo, double hi, double& out, const char* what) {
        // The comma operator stores the message and then makes the whole expression false, which
        // lets each refusal be a single return.
        if (!toNumber(w[i], out)) return err = cat(what, " \"", w[i], "\" is not a number"), false;
        if (out < lo || out > hi) return err = cat(what, " ", w[i], " lies outside ", lo, "..", hi), false;
        return true;
    }
    // The type of the target picks this version. The range is checked as a double before
    // narrowing, and a refused word leaves the target as it was.
    bool number(std::size_t i, double lo, double hi, float& out, const char* what) {
        double d;
        if (!number(i, lo, hi, d, what)) return false;
        out = float(d);
        return true;
    }
    bool finger(std::size_t i, int& out) {
        double d;
        if (!number(i, 0, InputSystem::kMaxFingerId, d, "finger id")) return false;
        // Ids are read through the number check, so 1.5 lies in range and has to be turned away
        // here.
        if (d != std::floor(d)) return err = "finger id " + w[i] + " is not a whole number", false;
        out = int(d);
        return true;
    }
    bool pixel(std::size_t i, float& out) { return number(i, -kMaxPixels, kMaxPixels, out, "screen position"); }
    bool flag(std::size_t i, bool& out) {
        if (w[i] != "true" && w[i] != "false") return err = "\"" + w[i] + "\" is neither true nor false", false;
        out = w[i] == "true";
        return true;
    }
};

// ---- the commands' typed values, read once when the file loads ----

struct TouchArgs {
    enum Phase { Down, Move, Up } phase;
    int id;
    Vec2 pos;
};
struct DragArgs {
    int id;
    Vec2 from, to;
    double seconds;
};
struct KeyArgs {
    enum Action { Down, Up, Press } action;
    Key key;
};
struct NameArgs {  // press, load, screenshot, log, expect log, expect scene
    std::string name;
};
struct CallArgs {
    std::string object, method;
    Arg arg;
};
struct ReachArgs {
    std::optional<device::NetworkReachability> value;  // none = ask the device again
};
struct FlagArgs {  // expect active, expect exists
    std::string name;
    bool want;
};
struct TextArgs {
    std::string name, text;
};
struct FillArgs {
    std::string name;
    double value, tolerance;
};
struct PositionArgs {
    std::string name;
    Vec3 at;
    double tolerance;
};
struct AimArgs {
    std::string name;  // an object, maybe followed by a path below it: "Soldier/Hips/Chest"
    float height;      // units above its origin
};
struct ShootArgs {
    AimArgs aim;
    double within;      // seconds of script clock before it fails (or, a peek, ends)
    bool peek = false;  // "for": a target still up when the time is over is no failure
};
struct MissionArgs {
    int mission;
};
struct GunArgs {
    int gun;
};
struct PadArgs {
    enum Action { Connect, Disconnect, Down, Up, Press, Axis } action;
    PadButton button = PadButton::Count;
    PadAxis axis = PadAxis::Count;
    float value = 0;
};
struct NoArgs {};
using Args = std::variant<NoArgs, TouchArgs, DragArgs, KeyArgs, NameArgs, CallArgs, ReachArgs, FlagArgs, TextArgs,
                          FillArgs, PositionArgs, AimArgs, ShootArgs, MissionArgs, GunArgs, PadArgs>;

// Named ahead because the types form a ring: a Cmd points to its Row, a Row's run function takes
// Script::Impl, and Impl holds the Cmds.
struct Row;
struct Cmd {
    int line = 0;
    // Script time in seconds as the file gives it. beforeFrame() adds the offset of past waits
    // when it compares this with the clock.
    double due = 0;
    std::string text;  // the line as written, for messages
    // Points into the constant table kRows, so it stays valid for the life of the program.
    const Row* row = nullptr;
    Args args;
};

}  // namespace

struct Script::Impl {
    std::string label;
    // Kept in file order, which is also time order since loadText() refuses times that run
    // backwards. Await and Hunt keep pointers to elements, so the vector must not change while
    // either is active.
    std::vector<Cmd> cmds;
    // Index of the first command not yet run.
    std::size_t next = 0;
    int failures = 0;
    bool quit = false;
    std::vector<std::string> logLines;
    int listener = 0;

    struct Drag {
        // Only one drag can run at a time. While this is set no further command starts, though the
        // drag itself moves on each frame.
        bool active = false;
        int id = 0;
        double start = 0, duration = 0;
        Vec2 from, to;
    } drag;
    // "await scene": the script stands still (its later times shift) until the scene is in.
    struct Await {
        bool active = false;
        std::string scene;
        double clock = 0;  // script clock when the wait began
        std::chrono::steady_clock::time_point began;
        const Cmd* cmd = nullptr;
    } await;
    // "shoot": the script stands still while the view follows a target and the fire
    // key is pressed, until the target is down (or removed) or time runs out.
    struct Hunt {
        bool active = false;
        // Both are script clock values. start serves the time limit and the later shift of the
        // script, and lastPress spaces out the shots.
        double start = 0, lastPress = 0;
        std::string lastProblem;  // why the last aim failed (the target fell apart, was removed)
        const Cmd* cmd = nullptr;
    } hunt;
    double offset = 0;  // seconds the script stood still waiting
    static constexpr double kAwaitRealSeconds = 120;
    // Releases that wait one frame after their press (touch up, key up).
    std::vector<std::function<void()>> nextFrame;
    // Set by the launcher. Without them the commands "mission", "gun" and "shoot" each fail with a
    // message when they run.
    std::function<void(int)> selectMission;
    std::function<void(int)> selectGun;
    std::function<bool(GameObject&)> isDown;

    // Counts and logs the failure but stops nothing, so one run can report several failed checks;
    // the launcher reads the count at the end.
    void fail(const Cmd& c, const std::string& what) {
        ++failures;
        logError("script ", label, ":", c.line, ": ", c.text, ": ", what);
    }
    // A null answer has already been recorded as a failure, so callers just return and must not
    // report it again.
    GameObject* object(World& world, const Cmd& c, const std::string& name) {
        // Pages often share button names: an active object of the name wins.
        GameObject* o = world.find(name);
        if (!o) o = world.findIncludingInactive(name);
        if (!o) fail(c, "no object named \"" + name + "\"");
        return o;
    }
    // Called first by the commands that inject input, so that a world without an input system
    // gives a failed command.
    bool needInput(const Cmd& c) {
        if (Input::system()) return true;
        fail(c, "no input system is installed");
        return false;
    }
};

namespace {

using Impl = Script::Impl;

// One row a command: its name (two words for the checks), the words it takes
// (counting the name), how it reads them and how it runs.
struct Row {
    // The words of the name count towards minWords and maxWords: expect text NAME "TEXT" is four.
    // parse runs once at load time and run when the command falls due.
    const char* name;
    int minWords, maxWords;
    const char* usage;
    bool (*parse)(Reader& r, Args& out);
    void (*run)(Impl& s, World& world, const Cmd& c, double clock);
};

template <class T>
const T& as(const Cmd& c) {
    // std::get throws when the variant holds another type, so the reader and the runner in one row
    // of kRows must agree on the argument type.
    return std::get<T>(c.args);
}

// ---- readers ----

bool parseTouch(Reader& r, Args& out) {
    // The row asks for exactly five words, so places 1 to 4 exist. out is set only after all of
    // them have passed.
    TouchArgs a{};
    const std::string& p = r.w[1];
    if (p == "down")
        a.phase = TouchArgs::Down;
    else if (p == "move")
        a.phase = TouchArgs::Move;
    else if (p == "up")
        a.phase = TouchArgs::Up;
    else
        return r.err = "a touch goes down, move or up, not \"" + p + "\"", false;
    if (!r.finger(2, a.id) || !r.pixel(3, a.pos.x) || !r.pixel(4, a.pos.y)) return false;
    out = a;
    return true;
}

bool parseDrag(Reader& r, Args& out) {
    DragArgs a{};
    // In "drag 0 100 200 -> 300 200 over 0.5" the arrow is word 4 and "over" is word 7, counting
    // the command as word 0. The numbers around them are read by these fixed places.
    if (r.w[4] != "->" || r.w[7] != "over") return r.err = "the words \"->\" and \"over\" are missing", false;
    if (!r.finger(1, a.id) || !r.pixel(2, a.from.x) || !r.pixel(3, a.from.y) || !r.pixel(5, a.to.x) ||
        !r.pixel(6, a.to.y) || !r.number(8, 0, kMaxSeconds, a.seconds, "drag time"))
        return false;
    out = a;
    return true;
}

bool parseKey(Reader& r, Args& out) {
    KeyArgs a{};
    const std::string& p = r.w[1];
    if (p == "down")
        a.action = KeyArgs::Down;
    else if (p == "up")
        a.action = KeyArgs::Up;
    else if (p == "press")
        a.action = KeyArgs::Press;
    else
        return r.err = "a key goes down, up or press, not \"" + p + "\"", false;
    a.key = keyFromName(r.w[2]);
    if (a.key == Key::None) return r.err = "unknown key name \"" + r.w[2] + "\"", false;
    out = a;
    return true;
}

bool parsePad(Reader& r, Args& out) {
    PadArgs a{};
    const std::string& p = r.w[1];
    // The row allows two to four words for all forms together, so each form must check its own
    // count before it touches w[2] or w[3].
    const std::size_t n = r.w.size();
    if ((p == "connect" || p == "disconnect") && n == 2) {
        a.action = p == "connect" ? PadArgs::Connect : PadArgs::Disconnect;
    } else if ((p == "down" || p == "up" || p == "press") && n == 3) {
        a.action = p == "down" ? PadArgs::Down : p == "up" ? PadArgs::Up : PadArgs::Press;
        a.button = padButtonFromName(r.w[2]);
        // Count stands for "no such button", as it does for axes below; the lookup gives it back
        // for an unknown name.
        if (a.button == PadButton::Count)
            return r.err = "unknown pad button \"" + r.w[2] +
                           "\" (south, east, west, north, back, start, leftshoulder, rightshoulder, leftstick, "
                           "rightstick, up, down, left, right)",
                   false;
    } else if (p == "axis" && n == 4) {
        a.action = PadArgs::Axis;
        a.axis = padAxisFromName(r.w[2]);
        if (a.axis == PadAxis::Count)
            return r.err =
                       "unknown pad axis \"" + r.w[2] + "\" (leftx, lefty, rightx, righty, lefttrigger, righttrigger)",
                   false;
        double v;
        if (!toNumber(r.w[3], v) || v < -1 || v > 1)
            return r.err = "a pad axis takes a number from -1 to 1, not \"" + r.w[3] + "\"", false;
        a.value = float(v);
    } else {
        return r.err = "expected: pad connect|disconnect, pad down|up|press BUTTON or pad axis AXIS VALUE", false;
    }
    out = a;
    return true;
}

// The last word names the thing (object, scene, file, text).
bool parseName(Reader& r, Args& out) {
    // Taking the last word lets one reader serve both name lengths: "press NAME" has it in place 1
    // and "expect scene NAME" in place 2.
    out = NameArgs{r.w.back()};
    return true;
}

bool parseCall(Reader& r, Args& out) {
    // With no fourth word the argument keeps its default value and the method is called with that.
    CallArgs a{r.w[1], r.w[2], {}};
    if (r.w.size() == 4) {
        const std::string& v = r.w[3];
        double d;
        // The look of the word picks the type: true is a bool, 3 and 3.0 are ints, 2.5 is a float
        // and other words are text. As quotes are gone by now, "3" in quotes is an int too.
        if (v == "true" || v == "false")
            a.arg = Arg(v == "true");
        else if (toNumber(v, d)) {
            // The largest float is about 3.4e38, so this limit keeps the conversion below finite.
            if (std::fabs(d) > 3.0e38) return r.err = "the number " + v + " is too large for an argument", false;
            // An int ends at 2147483647, so whole numbers from 2e9 upwards are passed as floats:
            // 5000000000 becomes a float.
            a.arg = (d == std::floor(d) && std::fabs(d) < 2e9) ? Arg(int(d)) : Arg(float(d));
        } else {
            a.arg = Arg(v);
        }
    }
    out = std::move(a);
    return true;
}

bool parseReach(Reader& r, Args& out) {
    const std::string& v = r.w[1];
    if (v == "on")
        out = ReachArgs{device::NetworkReachability::ViaLocalAreaNetwork};
    else if (v == "off")
        out = ReachArgs{device::NetworkReachability::NotReachable};
    else if (v == "device")
        out = ReachArgs{std::nullopt};
    else
        return r.err = "reachability is on, off or device, not \"" + v + "\"", false;
    return true;
}

bool parseFlag(Reader& r, Args& out) {
    FlagArgs a{r.w[2], false};
    if (!r.flag(3, a.want)) return false;
    out = a;
    return true;
}

bool parseText(Reader& r, Args& out) {
    out = TextArgs{r.w[2], r.w[3]};
    return true;
}

bool parseFill(Reader& r, Args& out) {
    // The tolerance is 0.01 unless a fifth word gives another. Floats that went through the game's
    // arithmetic seldom match a written number exactly.
    FillArgs a{r.w[2], 0, 0.01};
    if (!r.number(3, -kMaxWorld, kMaxWorld, a.value, "fill") ||
        (r.w.size() == 5 && !r.number(4, 0, kMaxWorld, a.tolerance, "tolerance")))
        return false;
    out = a;
    return true;
}

bool parsePosition(Reader& r, Args& out) {
    PositionArgs a{r.w[2], {}, 0.01};
    if (!r.number(3, -kMaxWorld, kMaxWorld, a.at.x, "x") || !r.number(4, -kMaxWorld, kMaxWorld, a.at.y, "y") ||
        !r.number(5, -kMaxWorld, kMaxWorld, a.at.z, "z") ||
        (r.w.size() == 7 && !r.number(6, 0, kMaxWorld, a.tolerance, "tolerance")))
        return false;
    out = a;
    return true;
}

bool parseAim(Reader& r, Args& out) {
    AimArgs a{r.w[1], 0};
    if (r.w.size() == 3 && !r.number(2, -100, 100, a.height, "height")) return false;
    out = a;
    return true;
}

// shoot NAME [HEIGHT] within|for SECONDS
bool parseShoot(Reader& r, Args& out) {
    // The word before the last must be "within" or "for". It sits at place 2 in "shoot Soldier
    // within 5" and at place 3 in "shoot Soldier 1.5 within 5", which is how the optional height
    // is recognised below.
    const std::size_t within = r.w.size() - 2;
    if (r.w[within] != "within" && r.w[within] != "for")
        return r.err = "the word within (or for) is missing or misplaced", false;
    ShootArgs a{{r.w[1], 0}, 0, r.w[within] == "for"};
    if (within == 3 && !r.number(2, -100, 100, a.aim.height, "height")) return false;
    // A limit of at least 0.1 s leaves a hunt several frames at 1/60 s each to aim and press.
    if (!r.number(within + 1, 0.1, kMaxSeconds, a.within, "time limit")) return false;
    out = a;
    return true;
}

bool parseMission(Reader& r, Args& out) {
    double d;
    if (!r.number(1, 1, 1000, d, "mission")) return false;
    out = MissionArgs{int(d)};
    return true;
}

bool parseGun(Reader& r, Args& out) {
    double d;
    if (!r.number(1, 0, 29, d, "gun")) return false;
    out = GunArgs{int(d)};
    return true;
}

bool parseNothing(Reader&, Args& out) {
    out = NoArgs{};
    return true;
}

// ---- runners ----

void runTouch(Impl& s, World&, const Cmd& c, double) {
    if (!s.needInput(c)) return;
    const TouchArgs& a = as<TouchArgs>(c);
    if (a.phase == TouchArgs::Down)
        Input::injectTouchDown(a.id, a.pos);
    else if (a.phase == TouchArgs::Move)
        Input::injectTouchMove(a.id, a.pos);
    else
        Input::injectTouchUp(a.id, a.pos);
}

void runDrag(Impl& s, World&, const Cmd& c, double clock) {
    if (!s.needInput(c)) return;
    const DragArgs& a = as<DragArgs>(c);
    // Only starts the drag. The finger goes down at the start point now, and beforeFrame() moves
    // it from the next frame on and lifts it at the end.
    s.drag = {true, a.id, clock, a.seconds, a.from, a.to};
    Input::injectTouchDown(a.id, a.from);
}

void runKey(Impl& s, World&, const Cmd& c, double) {
    if (!s.needInput(c)) return;
    const KeyArgs& a = as<KeyArgs>(c);
    // "press" is a down now and an up queued for the next frame, so the world ticks once with the
    // key held. Both in the same frame would leave no tick in between.
    if (a.action != KeyArgs::Up) Input::injectKeyDown(a.key);
    if (a.action == KeyArgs::Up) Input::injectKeyUp(a.key);
    if (a.action == KeyArgs::Press) s.nextFrame.push_back([k = a.key] { Input::injectKeyUp(k); });
}

// With a window the pad is one SDL makes for us, so its events come through SDL's
// game-controller layer like a real pad's; headless they are injected.
void runPad(Impl& s, World&, const Cmd& c, double) {
    if (!s.needInput(c)) return;
    InputSystem* in = Input::system();
    const PadArgs& a = as<PadArgs>(c);
    const bool real = in->pumpsEvents();
    // Captures by value because "press" stores a copy in nextFrame, which runs after this function
    // has returned.
    auto button = [real, in](PadButton b, bool down) {
        if (real)
            input::setVirtualPadButton(b, down);
        else
            in->injectPadButton(b, down);
    };
    switch (a.action) {
        case PadArgs::Connect:
            if (!real)
                in->injectPadConnected(true);
            else if (!input::attachVirtualPad())
                s.fail(c, "no pad could be made");
            break;
        case PadArgs::Disconnect:
            if (real)
                input::detachVirtualPad();
            else
                in->injectPadConnected(false);
            break;
        case PadArgs::Down:
        case PadArgs::Up:
            button(a.button, a.action == PadArgs::Down);
            break;
        case PadArgs::Press:
            button(a.button, true);
            // The release takes the same route, virtual pad or injection, as the press did.
            s.nextFrame.push_back([button, b = a.button] { button(b, false); });
            break;
        case PadArgs::Axis:
            if (real)
                input::setVirtualPadAxis(a.axis, a.value);
            else
                in->injectPadAxis(a.axis, a.value);
            break;
    }
}

void runPress(Impl& s, World& world, const Cmd& c, double) {
    if (!s.needInput(c)) return;
    GameObject* o = s.object(world, c, as<NameArgs>(c).name);
    if (!o) return;
    Vec2 centre;
    std::string err;
    // The tap goes where the object is drawn, so an object without a usable place on the screen
    // fails here with the reason from the query.
    if (!uiquery::screenCentre(o, centre, err)) return s.fail(c, err);
    // Uses finger 0, the same id a script can use in "touch" and "drag"; a press while that finger
    // is held down would mix the two.
    Input::injectTouchDown(0, centre);
    // Keeps the point, not the object: the finger lifts where it went down even if the tap moved
    // or removed the object.
    s.nextFrame.push_back([centre] { Input::injectTouchUp(0, centre); });
}

void runCall(Impl& s, World& world, const Cmd& c, double) {
    const CallArgs& a = as<CallArgs>(c);
    GameObject* o = s.object(world, c, a.object);
    if (!o) return;
    // Zero means that no component took the message, which is a failed command, so a mistyped
    // method name does not pass unnoticed.
    if (o->sendMessage(a.method, a.arg) == 0)
        s.fail(c, "nothing on \"" + a.object + "\" (or it is inactive) takes " + a.method);
}

void runLoad(Impl& s, World&, const Cmd& c, double) {
    const std::string& scene = as<NameArgs>(c).name;
    if (!SceneLoader::loadScene(scene)) s.fail(c, "the scene \"" + scene + "\" could not be loaded");
}

bool parseAwait(Reader& r, Args& out) {
    if (r.w[1] != "scene") return r.err = "expected: await scene NAME", false;
    out = NameArgs{r.w[2]};
    return true;
}

void runAwait(Impl& s, World&, const Cmd& c, double clock) {
    // Notes two clocks: the script clock tells how far later commands must shift, and the steady
    // clock limits the wait in real time. beforeFrame() does the waiting.
    s.await = {true, as<NameArgs>(c).name, clock, std::chrono::steady_clock::now(), &c};
}

void runReach(Impl&, World&, const Cmd& c, double) { device::setReachabilityOverride(as<ReachArgs>(c).value); }

void runScreenshot(Impl& s, World&, const Cmd& c, double) {
    // Only a warning, so a script with screenshots can still pass when run headless.
    if (engineConfig().headless)
        logWarning("script ", s.label, ":", c.line, ": no screenshot in a headless run");
    else if (!render::screenshot(as<NameArgs>(c).name))
        s.fail(c, "the screenshot could not be written");
}

void runLog(Impl&, World&, const Cmd& c, double) { logInfo(as<NameArgs>(c).name); }

void runQuit(Impl& s, World&, const Cmd&, double) { s.quit = true; }

// Test-only: turns the main camera's look controller (the component with
// "rotationX" yaw and "rotationY" pitch fields) toward the object; the shot that
// follows is the game's own.
// Turns the view toward the object; an empty answer when it did, else what stood in the way.
std::string aimAt(World& world, const AimArgs& a) {
    // Splits at the first slash: "Soldier/Hips/Chest" looks up the object Soldier and then the
    // path Hips/Chest below it. A name without a slash is used whole, since substr takes npos as
    // "to the end".
    const std::size_t slash = a.name.find('/');
    GameObject* o = world.find(a.name.substr(0, slash));
    if (!o) o = world.findIncludingInactive(a.name.substr(0, slash));
    if (!o) return "no object named \"" + a.name.substr(0, slash) + "\"";
    if (slash != std::string::npos) {
        Transform* t = o->transform().find(a.name.substr(slash + 1));
        if (!t) return "no \"" + a.name.substr(slash + 1) + "\" below \"" + a.name.substr(0, slash) + "\"";
        o = t->gameObject();
    }
    GameObject* cam = world.findWithTag("MainCamera");
    if (!cam) return "no object tagged MainCamera";
    // From the camera to the target's origin, raised by the height. The angles set below are local
    // to the camera's parent, so the direction is brought into that parent's frame first.
    Vec3 to = o->transform().position() + Vec3{0, a.height, 0} - cam->transform().position();
    if (Transform* p = cam->transform().parent()) to = p->inverseTransformDirection(to);
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    // 57.29578 turns radians into degrees. Yaw is 0 along +z and 90 along +x, and pitch is
    // positive upwards: a target 4 units ahead and 3 up gives yaw 0 and pitch about 36.9. The
    // camera's x angle takes the pitch with its sign reversed.
    const float yaw = std::atan2(to.x, to.z) * 57.29578f, pitch = std::atan2(to.y, flat) * 57.29578f;
    // The field setters ask for a resolver of object references. Only two numbers are set here, so
    // this one refuses any reference.
    struct NoRefs : FieldResolver {
        GameObject* resolveObject(const Value&, std::string& e) override { return e = "no references", nullptr; }
        Component* resolveComponent(const Value&, const ClassInfo*, std::string& e) override {
            return e = "no references", nullptr;
        }
    } resolver;
    for (auto& comp : cam->components()) {
        const ClassInfo* ci = comp->classInfo();
        const FieldInfo* fx = ci ? ci->findField("rotationX") : nullptr;
        const FieldInfo* fy = ci ? ci->findField("rotationY") : nullptr;
        // Both fields must exist and be settable on the same component, and the first such
        // component is taken. Writing them keeps the controller's own angles in step with the
        // turned view.
        if (!fx || !fy || !fx->set || !fy->set) continue;
        std::string err;
        fx->set(*fx, comp.get(), Value(yaw), resolver, err);
        fy->set(*fy, comp.get(), Value(pitch), resolver, err);
        // The view turns at once (the controller would ease toward it).
        cam->transform().setLocalEulerAngles({-pitch, yaw, 0});
        return {};
    }
    return "the main camera has no look controller with rotationX and rotationY";
}

void runAim(Impl& s, World& world, const Cmd& c, double) {
    const std::string problem = aimAt(world, as<AimArgs>(c));
    if (!problem.empty()) s.fail(c, problem);
}

// Test-only, like aim: the view follows the target every frame and the fire key (f)
// is pressed every kShootGap seconds; whether a shot goes off is the gun's own affair.
void runShoot(Impl& s, World&, const Cmd& c, double clock) {
    if (!s.needInput(c)) return;
    if (!s.isDown) return s.fail(c, "this launcher cannot tell a target that is down");
    // The last press is put far in the past so that the first good aim fires at once. The command
    // is kept by address for its arguments and for a later failure message.
    s.hunt = {true, clock, -1e9, {}, &c};
}

// In seconds of script clock: about 15 frames at 1/60 s.
constexpr double kShootGap = 0.25;

// One frame of a hunt; false once it has ended.
bool huntFrame(Impl& s, World& world, double clock) {
    Impl::Hunt& h = s.hunt;
    const ShootArgs& a = as<ShootArgs>(*h.cmd);
    // A path such as "Soldier/Hips/Chest" only says where to aim; whether the target is down is
    // asked of the root object, Soldier.
    const std::string root = a.aim.name.substr(0, a.aim.name.find('/'));
    GameObject* target = world.find(root);
    if (!target) target = world.findIncludingInactive(root);
    // Gone (a body is removed a while after death) counts as down.
    if (!target || s.isDown(*target)) return false;
    // Comes after the test for a downed target, so one that falls on the very last frame still
    // counts as a success.
    if (clock - h.start > a.within) {
        // With "for" the time running out is the normal end, so it is not counted as a failure.
        if (a.peek) return false;
        s.fail(*h.cmd, cat("after ", a.within, " s \"", root, "\" is still up",
                           h.lastProblem.empty() ? "" : " (last aim: " + h.lastProblem + ")"));
        return false;
    }
    const std::string problem = aimAt(world, a.aim);
    // A failed aim does not end the hunt: it is tried again next frame, and the latest reason is
    // kept for the message if time runs out.
    if (!problem.empty()) h.lastProblem = problem;
    // Fires only on a frame whose aim succeeded. The gap counts from the last press, so frames
    // without an aim delay a shot but do not save up several.
    if (problem.empty() && clock - h.lastPress >= kShootGap) {
        h.lastPress = clock;
        Input::injectKeyDown(Key::F);
        s.nextFrame.push_back([] { Input::injectKeyUp(Key::F); });
    }
    return true;
}

// Test-only: the mission the next mission scene opens.
// The launcher says how a mission is chosen (the script code knows no game class).
void runMission(Impl& s, World&, const Cmd& c, double) {
    if (!s.selectMission) return s.fail(c, "this launcher chooses no missions");
    s.selectMission(as<MissionArgs>(c).mission);
}
// Test-only: the gun the next mission scene hands the player (the launcher sets it).
void runGun(Impl& s, World&, const Cmd& c, double) {
    if (!s.selectGun) return s.fail(c, "this launcher chooses no guns");
    s.selectGun(as<GunArgs>(c).gun);
}

void runExpectActive(Impl& s, World& world, const Cmd& c, double) {
    const FlagArgs& a = as<FlagArgs>(c);
    GameObject* o = s.object(world, c, a.name);
    if (!o || o->activeInHierarchy() == a.want) return;
    // An object switched on by itself but hidden by a parent is inactive too; the extra words tell
    // that case from one switched off directly.
    s.fail(c, std::string("it is ") + (o->activeInHierarchy() ? "active" : "inactive") +
                  (o->activeSelf() && !o->activeInHierarchy() ? " (a parent is switched off)" : ""));
}

void runExpectExists(Impl& s, World& world, const Cmd& c, double) {
    const FlagArgs& a = as<FlagArgs>(c);
    // Searches directly instead of through Impl::object(), which would record a missing object as
    // a failure even where "false" expects just that.
    bool has = world.findIncludingInactive(a.name) != nullptr;
    if (has != a.want) s.fail(c, has ? "the object exists" : "no object of that name");
}

void runExpectText(Impl& s, World& world, const Cmd& c, double) {
    const TextArgs& a = as<TextArgs>(c);
    GameObject* o = s.object(world, c, a.name);
    if (!o) return;
    std::string seen, err;
    if (!uiquery::text(o, seen, err)) return s.fail(c, err);
    // The text must match exactly, case and spaces included.
    if (seen != a.text) s.fail(c, "saw \"" + seen + "\"");
}

void runExpectFill(Impl& s, World& world, const Cmd& c, double) {
    const FillArgs& a = as<FillArgs>(c);
    GameObject* o = s.object(world, c, a.name);
    if (!o) return;
    float seen = 0;
    std::string err;
    if (!uiquery::fill(o, seen, err)) return s.fail(c, err);
    if (std::fabs(seen - a.value) > a.tolerance) s.fail(c, cat("saw ", seen));
}

void runExpectPosition(Impl& s, World& world, const Cmd& c, double) {
    const PositionArgs& a = as<PositionArgs>(c);
    GameObject* o = s.object(world, c, a.name);
    if (!o) return;
    Vec3 p = o->transform().position();
    // Each axis is compared on its own, so the tolerance is a box and not a distance: with 0.01,
    // an error of 0.009 on all three axes passes.
    if (std::fabs(p.x - a.at.x) > a.tolerance || std::fabs(p.y - a.at.y) > a.tolerance ||
        std::fabs(p.z - a.at.z) > a.tolerance)
        s.fail(c, cat("saw (", p.x, ", ", p.y, ", ", p.z, ")"));
}

void runExpectLog(Impl& s, World&, const Cmd& c, double) {
    const std::string& want = as<NameArgs>(c).name;
    // Matches any part of a kept line. Lines are gathered from the moment the Script is built, so
    // messages from before the first command count as well.
    for (auto& l : s.logLines)
        if (l.find(want) != std::string::npos) return;
    s.fail(c, "no log line so far contains \"" + want + "\"");
}

void runExpectScene(Impl& s, World&, const Cmd& c, double) {
    std::string now = SceneLoader::activeSceneName();
    if (now != as<NameArgs>(c).name) s.fail(c, "the active scene is \"" + now + "\"");
}

// The whole command language: a new command needs a row here with its reader and its runner. The
// usage text is also what a wrongly written line is answered with, so it has to follow any change
// to the reader.
const Row kRows[] = {
    {"touch", 5, 5, "touch down|move|up ID X Y", parseTouch, runTouch},
    {"drag", 9, 9, "drag ID X0 Y0 -> X1 Y1 over SECONDS", parseDrag, runDrag},
    {"key", 3, 3, "key down|up|press NAME", parseKey, runKey},
    {"press", 2, 2, "press NAME", parseName, runPress},
    {"pad", 2, 4, "pad connect|disconnect, pad down|up|press BUTTON, pad axis AXIS VALUE", parsePad, runPad},
    {"call", 3, 4, "call NAME METHOD [ARG]", parseCall, runCall},
    {"load", 2, 2, "load SCENE", parseName, runLoad},
    {"await scene", 3, 3, "await scene NAME", parseAwait, runAwait},
    {"reachability", 2, 2, "reachability on|off|device", parseReach, runReach},
    {"expect active", 4, 4, "expect active NAME true|false", parseFlag, runExpectActive},
    {"expect exists", 4, 4, "expect exists NAME true|false", parseFlag, runExpectExists},
    {"expect text", 4, 4, "expect text NAME \"TEXT\"", parseText, runExpectText},
    {"expect fill", 4, 5, "expect fill NAME VALUE [TOLERANCE]", parseFill, runExpectFill},
    {"expect position", 6, 7, "expect position NAME X Y Z [TOLERANCE]", parsePosition, runExpectPosition},
    {"expect log", 3, 3, "expect log \"TEXT\"", parseName, runExpectLog},
    {"expect scene", 3, 3, "expect scene NAME", parseName, runExpectScene},
    {"screenshot", 2, 2, "screenshot FILE", parseName, runScreenshot},
    {"log", 2, 2, "log \"TEXT\"", parseName, runLog},
    {"quit", 1, 1, "quit", parseNothing, runQuit},
    {"aim", 2, 3, "aim NAME [HEIGHT]", parseAim, runAim},
    {"shoot", 4, 5, "shoot NAME [HEIGHT] within|for SECONDS", parseShoot, runShoot},
    {"mission", 2, 2, "mission N", parseMission, runMission},
    {"gun", 2, 2, "gun N", parseGun, runGun},
};

const Row* findRow(const Words& w, std::string& err) {
    // Tries the first two words as one name as well as the first alone: "expect text Title Hi"
    // matches the row "expect text", and "press Start" matches "press". The word list must not be
    // empty.
    std::string two = w.size() > 1 ? w[0] + " " + w[1] : "";
    for (const Row& r : kRows)
        if (r.name == two || r.name == w[0]) return &r;
    // No row is called plain "expect", so the missing or unknown check gets a message that lists
    // the valid ones.
    if (w[0] == "expect")
        return err = w.size() < 2 ? "expected: expect active|exists|text|fill|position|log|scene ..."
                                  : "unknown check \"" + w[1] + "\" (active, exists, text, fill, position, log, scene)",
               nullptr;
    return err = "unknown command \"" + w[0] + "\"", nullptr;
}

// Lines are quoted in messages up to this length.
std::string shortLine(const std::string& line) { return line.size() <= 160 ? line : line.substr(0, 160) + "..."; }

}  // namespace

Script::Script() : m(std::make_unique<Impl>()) {
    // The listener holds the bare Impl pointer. Impl lives on the heap at a fixed address, and the
    // destructor takes the listener off before it is freed.
    m->listener = addLogListener([impl = m.get()](LogLevel, std::string_view text) {
        // A long soak run keeps the most recent lines only.
        if (impl->logLines.size() >= 200000)
            impl->logLines.erase(impl->logLines.begin(), impl->logLines.begin() + 100000);
        // At 200000 lines the oldest 100000 go in one step. Moving the rest down then happens once
        // in 100000 lines, not on each new one.
        impl->logLines.emplace_back(text);
    });
}

// Must come before m is destroyed, which happens after this body; a line logged later would
// otherwise reach freed memory.
Script::~Script() { removeLogListener(m->listener); }

bool Script::load(const std::string& path) {
    std::string text, err;
    if (!readWholeFile(path, kMaxFileBytes, text, err)) {
        logError("script ", path, ": ", err);
        return false;
    }
    return loadText(text, path);
}

bool Script::loadText(const std::string& text, const std::string& label) {
    m->label = label;
    m->cmds.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // The time the next command gets. "wait 2", then a drag over 0.5 and then "press A" put the
    // drag at 2 and the press at 2.5.
    double cursor = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++n;
        Words w;
        std::string err;
        // Marks the load as failed but lets the loop go on, so one attempt reports the bad lines
        // throughout the file.
        auto bad = [&](const std::string& e) {
            logError("script ", label, ":", n, ": ", e, " (in \"", shortLine(line), "\")");
            ok = false;
        };
        if (!tokenize(line, w, err)) {
            bad(err);
            continue;
        }
        if (w.empty()) continue;
        // The clock words: "at T" fixes the time of the command after it, "wait S" moves it on.
        double v = 0;
        if (w[0] == "at" || w[0] == "wait") {
            const bool at = w[0] == "at";
            // "at" needs a command on the same line, hence three words or more, while "wait"
            // stands alone with its number. A negative time is refused for both.
            if ((at && w.size() < 3) || (!at && w.size() != 2) || !toNumber(w[1], v) || v < 0) {
                bad(at ? "expected: at SECONDS COMMAND" : "expected: wait SECONDS");
                continue;
            }
            // Times may repeat but not go back, because beforeFrame() walks the list once and
            // looks only at the next command.
            if (at && v < cursor) {
                bad(cat("time ", v, " lies before the previous command (", cursor, ")"));
                continue;
            }
            const double t = at ? v : cursor + v;
            if (t > kMaxSeconds) {
                bad(cat("time ", t, " lies past the longest script (", kMaxSeconds, " s)"));
                continue;
            }
            cursor = t;
            if (!at) continue;
            // Takes off the clock words so that the rest reads like an untimed line: "at 3 press
            // Start" becomes "press Start".
            w.erase(w.begin(), w.begin() + 2);
        }
        const Row* row = findRow(w, err);
        if (!row) {
            bad(err);
            continue;
        }
        // Has to pass before the row's reader runs, as the readers index words without checking
        // how many there are.
        if (int(w.size()) < row->minWords || int(w.size()) > row->maxWords) {
            bad(std::string("expected: ") + row->usage);
            continue;
        }
        Cmd c{n, cursor, line, row, {}};
        Reader r{w, err};
        if (!row->parse(r, c.args)) {
            bad(err + " (" + row->usage + ")");
            continue;
        }
        // A drag holds the script for its whole length, so the following command starts at its end
        // at the earliest. After a drag at 2 over 0.5, "at 2.2" is refused as lying before the
        // previous command.
        if (auto* d = std::get_if<DragArgs>(&c.args)) {
            if (cursor + d->seconds > kMaxSeconds) {
                bad(cat("the drag ends past the longest script (", kMaxSeconds, " s)"));
                continue;
            }
            cursor += d->seconds;
        }
        m->cmds.push_back(std::move(c));
    }
    return ok;
}

void Script::beforeFrame(World& world, double clock) {
    // The list is emptied before its entries run, so releases queued later in this call wait for
    // the next frame. The clear() is needed because a moved-from vector has no promised content.
    auto releases = std::move(m->nextFrame);
    m->nextFrame.clear();
    for (auto& f : releases) f();
    if (m->drag.active) {
        auto& g = m->drag;
        // The share of the drag's time that has passed: start 1, duration 0.5 and clock 1.25 give
        // 0.5, which puts the finger halfway. A duration of 0 counts as finished at once and
        // avoids the division.
        double t = g.duration > 0 ? (clock - g.start) / g.duration : 1;
        if (t >= 1 - 1e-9) {
            // The last move goes exactly to the end point, and the finger lifts one frame later,
            // so the game ticks once with it resting there.
            Input::injectTouchMove(g.id, g.to);
            m->nextFrame.push_back([id = g.id, to = g.to] { Input::injectTouchUp(id, to); });
            g.active = false;
        } else {
            float u = float(std::max(0.0, t));
            Input::injectTouchMove(g.id, g.from + (g.to - g.from) * u);
        }
    }
    if (m->await.active) {
        auto& a = m->await;
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - a.began).count();
        const bool in = SceneLoader::activeSceneName() == a.scene;
        // Returning here is what makes the script stand still: no due command is looked at until
        // the scene is active or the real time is used up.
        if (!in && real < Impl::kAwaitRealSeconds) return;
        // A timeout is one failure, after which the script carries on as if the wait were over.
        if (!in) m->fail(*a.cmd, cat("the scene did not come in within ", Impl::kAwaitRealSeconds, " s"));
        a.active = false;
        // Shifts the rest by the time waited: a wait from 10 to 12.5 adds 2.5, so a command
        // written for 11 runs at 13.5.
        m->offset += clock - a.clock;
    }
    if (m->hunt.active) {
        // A hunt holds the script in the same way, and its length is added to the offset when it
        // ends, whether the target fell or the time ran out.
        if (huntFrame(*m, world, clock)) return;
        m->hunt.active = false;
        m->offset += clock - m->hunt.start;
    }
    // A little slack for the rounding of summed frame times: "at 1.0" runs on frame 60.
    while (!m->quit && !m->drag.active && !m->await.active && !m->hunt.active && m->next < m->cmds.size() &&
           m->cmds[m->next].due + m->offset <= clock + 1e-6) {
        // Several commands due by now run in the same frame in file order, until one of them
        // starts a drag, a wait or a hunt or asks to quit. The index moves on first, so each
        // command runs once.
        const Cmd& c = m->cmds[m->next++];
        c.row->run(*m, world, c, clock);
    }
}

bool Script::finished() const {
    // A queued release still counts as work, so a script ending in "press" gets one more frame to
    // lift the finger. A quit ends it at once.
    return m->quit || (m->next >= m->cmds.size() && !m->drag.active && !m->await.active && !m->hunt.active &&
                       m->nextFrame.empty());
}
bool Script::quitRequested() const { return m->quit; }
void Script::setMissionSelector(std::function<void(int)> select) { m->selectMission = std::move(select); }
void Script::setGunSelector(std::function<void(int)> select) { m->selectGun = std::move(select); }
void Script::setDownCheck(std::function<bool(GameObject&)> isDown) { m->isDown = std::move(isDown); }
int Script::failures() const { return m->failures; }

}  // namespace rl::app
