/*
 * Turns SDL window events and injected events into per-frame state for touches, keys, two axes,
 * named buttons and game pads. SDL events arrive in onWindowEvent and scripted ones in the inject
 * methods; both append to one queue, which beginFrame drains through apply once a frame, so
 * presses and releases change at frame boundaries. Releases that come in the same frame as their
 * press go back to the front of the queue for the next frame. The Input statics read the current
 * world's InputSystem and fall back to neutral values without one. The virtual pad functions at
 * the end feed SDL itself, so their input comes back through the same event path.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace rl {

namespace {
// The current world's input system (each world has its own).
InputSystem* current() {
    // Null both when no world is current and when that world has no input system, so callers test
    // the result before using it.
    World* w = World::current();
    return w ? w->system<InputSystem>() : nullptr;
}

struct KeyNameEntry {
    Key key;
    const char* name;
};
// Order matters for keys listed twice: keyName returns the first match, so Escape prints as
// "escape" and LeftShift as "shift", while keyFromName accepts either spelling. Names must be
// lower case, because the lookup lowers its input first.
const KeyNameEntry kKeyNames[] = {
    {Key::UpArrow, "up"},
    {Key::DownArrow, "down"},
    {Key::LeftArrow, "left"},
    {Key::RightArrow, "right"},
    {Key::Space, "space"},
    {Key::Escape, "escape"},
    {Key::Escape, "esc"},
    {Key::Return, "return"},
    {Key::Return, "enter"},
    {Key::Tab, "tab"},
    {Key::Backspace, "backspace"},
    {Key::LeftShift, "shift"},
    {Key::LeftShift, "leftshift"},
    {Key::RightShift, "rightshift"},
    {Key::LeftControl, "ctrl"},
    {Key::LeftControl, "leftctrl"},
    {Key::RightControl, "rightctrl"},
};

// Scancodes name physical key positions, so the mapping does not follow the keyboard layout. The
// range arithmetic relies on Key keeping A to Z, Alpha1 to Alpha9 and F1 to F12 contiguous and in
// order. Keys without a counterpart give Key::None, which the event handler drops.
Key fromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Key(int(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Key(int(Key::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        // SDL places 0 after 9, whereas Key counts digits up from Alpha0, so zero cannot join the
        // range above.
        case SDL_SCANCODE_0:
            return Key::Alpha0;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // Android's back key arrives as this
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        default:
            return Key::None;
    }
}

struct PadNameEntry {
    const char* name;
    int value;
};
// Lower case only: padButtonFromName lowers the requested name and then compares exactly.
const PadNameEntry kPadButtons[] = {
    {"south", int(PadButton::South)},
    {"east", int(PadButton::East)},
    {"west", int(PadButton::West)},
    {"north", int(PadButton::North)},
    {"back", int(PadButton::Back)},
    {"start", int(PadButton::Start)},
    {"leftshoulder", int(PadButton::LeftShoulder)},
    {"rightshoulder", int(PadButton::RightShoulder)},
    {"leftstick", int(PadButton::LeftStick)},
    {"rightstick", int(PadButton::RightStick)},
    {"up", int(PadButton::DpadUp)},
    {"down", int(PadButton::DpadDown)},
    {"left", int(PadButton::DpadLeft)},
    {"right", int(PadButton::DpadRight)},
};
const PadNameEntry kPadAxes[] = {
    {"leftx", int(PadAxis::LeftX)},
    {"lefty", int(PadAxis::LeftY)},
    {"rightx", int(PadAxis::RightX)},
    {"righty", int(PadAxis::RightY)},
    {"lefttrigger", int(PadAxis::LeftTrigger)},
    {"righttrigger", int(PadAxis::RightTrigger)},
};

// SDL's standard layout, in PadButton order.
constexpr SDL_GameControllerButton kSdlButtons[int(PadButton::Count)] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
// Must stay in PadAxis order: padAxisOf returns the position found here as the axis number, and
// setVirtualPadAxis indexes it the other way.
constexpr SDL_GameControllerAxis kSdlAxes[int(PadAxis::Count)] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

// Reverse lookup in kSdlButtons. Buttons that the table lacks, such as the guide button, give -1
// and their events are ignored.
int padButtonOf(Uint8 sdl) {
    for (int i = 0; i < int(PadButton::Count); ++i)
        if (kSdlButtons[i] == sdl) return i;
    return -1;
}
int padAxisOf(Uint8 sdl) {
    for (int i = 0; i < int(PadAxis::Count); ++i)
        if (kSdlAxes[i] == sdl) return i;
    return -1;
}
// SDL's vertical stick axes point the other way from the ones kept here. Both the event handler
// and setVirtualPadAxis use this test to flip the sign.
bool isStickY(int a) { return a == int(PadAxis::LeftY) || a == int(PadAxis::RightY); }
bool isTrigger(int a) { return a == int(PadAxis::LeftTrigger) || a == int(PadAxis::RightTrigger); }

// The left stick walks through the "Horizontal" and "Vertical" axes past this share
// of its throw (worn sticks rest a little off centre).
constexpr float kWalkDeadZone = 0.2f;

// Gives the slot in m_axis and m_axisRaw, or -1 for an unknown name. The match is case-sensitive,
// unlike the key and pad names.
int axisIndex(std::string_view name) {
    if (name == "Horizontal") return 0;
    if (name == "Vertical") return 1;
    return -1;
}
}  // namespace

// Tries single letters and digits first, then function keys, then the name table, ignoring case. A
// lone "f" is therefore the letter, and "f5" the function key. Unknown or empty names give
// Key::None.
Key keyFromName(std::string_view name) {
    std::string n(name);
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() == 1) {
        char c = n[0];
        if (c >= 'a' && c <= 'z') return Key(int(Key::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return Key(int(Key::Alpha0) + (c - '0'));
    }
    // The length limit leaves room for one or two digits: "f12" parses to 12 and maps to F1 + 11.
    // A number outside 1..12, such as in "f0", falls through to the table.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12 && std::isdigit(static_cast<unsigned char>(n[1]))) return Key(int(Key::F1) + f - 1);
    }
    for (const auto& e : kKeyNames)
        if (n == e.name) return e.key;
    return Key::None;
}

// Returns static strings, so the pointer stays valid and must not be freed. Keys outside the
// ranges and the table, Key::None among them, read "none".
const char* keyName(Key k) {
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    int i = int(k);
    if (k >= Key::A && k <= Key::Z) return letters[i - int(Key::A)];
    if (k >= Key::Alpha0 && k <= Key::Alpha9) return digits[i - int(Key::Alpha0)];
    if (k >= Key::F1 && k <= Key::F12) return fkeys[i - int(Key::F1)];
    for (const auto& e : kKeyNames)
        if (e.key == k) return e.name;
    return "none";
}

static std::string lower(std::string_view s) {
    std::string n(s);
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// PadButton::Count serves as "not found"; the pad button injectors refuse that value, so an
// unknown name passed straight on does nothing.
PadButton padButtonFromName(std::string_view name) {
    const std::string n = lower(name);
    for (const auto& e : kPadButtons)
        if (n == e.name) return PadButton(e.value);
    return PadButton::Count;
}

PadAxis padAxisFromName(std::string_view name) {
    const std::string n = lower(name);
    for (const auto& e : kPadAxes)
        if (n == e.name) return PadAxis(e.value);
    return PadAxis::Count;
}

// Applies a round dead zone and a response curve to the stick's length while keeping its
// direction. With dead zone 0.2 and exponent 2, a raw (0.6, 0) gives t = 0.4 / 0.8 = 0.5, shaped
// 0.25, so the result is (0.25, 0). Non-finite input reads as centred.
Vec2 shapeStick(Vec2 raw, float deadZone, float exponent) {
    if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) return {};
    const float len = raw.length();
    // The upper limit keeps the divisor 1 - deadZone at 0.05 or more.
    deadZone = std::clamp(deadZone, 0.0f, 0.95f);
    // The comparison includes equality so that a zero-length stick leaves here even with a zero
    // dead zone; the division by len below depends on it.
    if (len <= deadZone) return {};
    // A diagonal push can be longer than 1, so the share is capped and the result never exceeds
    // unit length, apart from rounding.
    const float t = std::min(1.0f, (len - deadZone) / (1 - deadZone));
    const float shaped = std::pow(t, std::max(exponent, 0.1f));
    return raw / len * shaped;
}

// With pumpEvents false the SDL pad subsystem is not started and no window is joined later; input
// then comes from the inject methods or playback. A failed start only logs, and the other devices
// keep working.
InputSystem::InputSystem(bool pumpEvents) : m_pump(pumpEvents) {
    // Pads already plugged in arrive as "added" events with the first frame's events.
    if (m_pump && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        logWarning("input: no game pads (", SDL_GetError(), ")");
}

InputSystem::~InputSystem() {
    // The window system may have gone first; the world has then cleared its slot.
    if (World* w = World::current(); w && m_attached)
        if (WindowSystem* win = w->system<WindowSystem>()) win->removeClient(this);
    // Pads have to be closed before their subsystem is shut down. The SDL_WasInit check skips both
    // when SDL has already been shut down as a whole.
    if (m_pump && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (auto& p : m_pads) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.second));
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    m_pads.clear();
}

// Takes SDL's device index, which shifts as devices come and go, and stores the pad under its
// stable instance id, the number that the removal event carries.
void InputSystem::openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        logWarning("input: pad ", deviceIndex, " could not be opened (", SDL_GetError(), ")");
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (auto& p : m_pads)
        if (p.first == id) {
            // Drops only the extra reference just taken; the handle already in m_pads stays open.
            SDL_GameControllerClose(c);  // already open: SDL counts opens
            return;
        }
    m_pads.push_back({id, c});
    const char* name = SDL_GameControllerName(c);
    logInfo("input: pad connected: ", name ? name : "(unnamed)");
    // The pad count changes when apply handles this event, not here, so a recording contains the
    // connection too.
    m_queue.push_back({EvKind::PadConnected, 0, {}, Key::None});
}

void InputSystem::closePad(int instanceId) {
    auto it = std::find_if(m_pads.begin(), m_pads.end(), [&](auto& p) { return p.first == instanceId; });
    // A device that was never opened here queues no disconnect, which keeps the connect and
    // disconnect events paired.
    if (it == m_pads.end()) return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
    m_pads.erase(it);
    logInfo("input: pad disconnected");
    m_queue.push_back({EvKind::PadDisconnected, 0, {}, Key::None});
}

// Queues the count change alone; no SDL device is opened and m_pads stays as it is.
void InputSystem::injectPadConnected(bool connected) {
    m_queue.push_back({connected ? EvKind::PadConnected : EvKind::PadDisconnected, 0, {}, Key::None});
}
void InputSystem::injectPadButton(PadButton b, bool down) {
    if (b < PadButton::South || b >= PadButton::Count) return;
    m_queue.push_back({down ? EvKind::PadButtonDown : EvKind::PadButtonUp, int(b), {}, Key::None});
}
void InputSystem::injectPadAxis(PadAxis a, float value) {
    if (a < PadAxis::LeftX || a >= PadAxis::Count) return;
    // A NaN would pass through the later std::clamp unchanged and reach the axis state, so it is
    // stopped before it is queued.
    if (!std::isfinite(value)) {
        logError("input: pad axis ", int(a), " refused: ", value, " is not a number");
        return;
    }
    // The event has no field of its own for an axis value: it travels in the x of the position,
    // where apply reads it back.
    m_queue.push_back({EvKind::PadAxisMoved, int(a), {value, 0}, Key::None});
}

// Finger ids index the mouse-button arrays (0 and 1) and touch lists; positions feed UI
// hit tests and look deltas. Anything else is refused where it enters.
static bool touchOk(const char* what, int id, Vec2 pos) {
    if (id >= 0 && id <= InputSystem::kMaxFingerId && std::isfinite(pos.x) && std::isfinite(pos.y)) return true;
    logError("input: ", what, " refused: finger ", id, " at (", pos.x, ", ", pos.y, "); fingers are 0..",
             InputSystem::kMaxFingerId, " at finite positions");
    return false;
}
void InputSystem::injectTouchDown(int id, Vec2 pos) {
    if (touchOk("touch down", id, pos)) m_queue.push_back({EvKind::TouchDown, id, pos, Key::None});
}
void InputSystem::injectTouchMove(int id, Vec2 pos) {
    if (touchOk("touch move", id, pos)) m_queue.push_back({EvKind::TouchMove, id, pos, Key::None});
}
void InputSystem::injectTouchUp(int id, Vec2 pos) {
    if (touchOk("touch up", id, pos)) m_queue.push_back({EvKind::TouchUp, id, pos, Key::None});
}
void InputSystem::injectKeyDown(Key k) {
    if (k == Key::None) return;
    m_queue.push_back({EvKind::KeyDown, 0, {}, k});
}
void InputSystem::injectKeyUp(Key k) {
    if (k == Key::None) return;
    m_queue.push_back({EvKind::KeyUp, 0, {}, k});
}
void InputSystem::injectQuit() { m_queue.push_back({EvKind::Quit, 0, {}, Key::None}); }

// Without a window system this leaves m_attached false, and beginFrame tries again on later
// frames.
void InputSystem::attachToWindow(World& world) {
    WindowSystem* win = world.system<WindowSystem>();
    if (!win) return;
    win->addClient(this);
    m_attached = true;
}

// Translates one SDL event into queued events. Key, touch and pad button state is left alone until
// beginFrame; only the mouse position, the finger id table and the list of open pads change at
// once.
void InputSystem::onWindowEvent(const SDL_Event& ev) {
    // Returns width and height despite the name. An unknown window id falls back to the window
    // under the mouse, and with no window at all the size is 0 by 0.
    auto windowHeight = [](Uint32 windowId) {
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        if (!w) w = SDL_GetMouseFocus();
        int width = 0, height = 0;
        if (w) SDL_GetWindowSize(w, &width, &height);
        return std::pair<int, int>{width, height};
    };
    // SDL counts y down from the top, while positions here count up from the bottom: in a window
    // 600 high, y = 100 becomes 500.
    auto toScreen = [&](Uint32 windowId, int x, int y) {
        auto [w, h] = windowHeight(windowId);
        return Vec2{float(x), float(h - y)};
    };
    switch (ev.type) {
        case SDL_QUIT:
            m_queue.push_back({EvKind::Quit, 0, {}, Key::None});
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE)
                m_queue.push_back({EvKind::Quit, 0, {}, Key::None});
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen in another window never reach us: let go of everything.
                for (int k = 1; k < int(Key::Count); ++k)
                    if (m_keyHeld[k]) m_queue.push_back({EvKind::KeyUp, 0, {}, Key(k)});
                // Ids 0 and 1 belong to the left and right mouse buttons. Touches with higher ids
                // are real fingers and are left to their own release events.
                for (const Touch& t : m_touches)
                    if (t.fingerId <= 1) m_queue.push_back({EvKind::TouchUp, t.fingerId, t.position, Key::None});
            }
            break;
        case SDL_KEYDOWN: {
            // Auto-repeat while a key is held is not a new press.
            if (ev.key.repeat) break;
            Key k = fromScancode(ev.key.keysym.scancode);
            if (k != Key::None) m_queue.push_back({EvKind::KeyDown, 0, {}, k});
            break;
        }
        case SDL_KEYUP: {
            Key k = fromScancode(ev.key.keysym.scancode);
            if (k != Key::None) m_queue.push_back({EvKind::KeyUp, 0, {}, k});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // a finger already reported as a touch
            Vec2 p = toScreen(ev.button.windowID, ev.button.x, ev.button.y);
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            // The left button acts as touch 0 and the right as touch 1, so code that reads touches
            // works with a mouse; other buttons are ignored.
            int id = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
            if (id < 0) break;
            m_queue.push_back({down ? EvKind::TouchDown : EvKind::TouchUp, id, p});
            break;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = toScreen(ev.motion.windowID, ev.motion.x, ev.motion.y);
            // Set directly so the pointer position follows a mouse with no button down. Such a
            // hover queues no event and so never reaches the recorder.
            m_mouse = p;
            if (ev.motion.state & SDL_BUTTON_LMASK) m_queue.push_back({EvKind::TouchMove, 0, p, Key::None});
            if (ev.motion.state & SDL_BUTTON_RMASK) m_queue.push_back({EvKind::TouchMove, 1, p, Key::None});
            break;
        }
        // The which field is a device index here but an instance id in the removal event, hence
        // the different parameters of openPad and closePad.
        case SDL_CONTROLLERDEVICEADDED:
            openPad(ev.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(ev.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int b = padButtonOf(ev.cbutton.button);
            if (b >= 0)
                m_queue.push_back({ev.type == SDL_CONTROLLERBUTTONDOWN ? EvKind::PadButtonDown : EvKind::PadButtonUp,
                                   b,
                                   {},
                                   Key::None});
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int a = padAxisOf(ev.caxis.axis);
            if (a < 0) break;
            // The range is lopsided: -32768 / 32767 falls just below -1, and the clamp trims it.
            float v = std::clamp(float(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
            if (isStickY(a)) v = -v;  // SDL's sticks read +y toward the player
            m_queue.push_back({EvKind::PadAxisMoved, a, {v, 0}, Key::None});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a mouse click already reported as touch 0
            SDL_Window* w = SDL_GetWindowFromID(ev.tfinger.windowID);
            // Touch events may lack a usable window id, so the current GL window and then the one
            // under the mouse stand in.
            if (!w) w = SDL_GL_GetCurrentWindow();
            if (!w) w = SDL_GetMouseFocus();
            int width = 0, height = 0;
            if (w) SDL_GetWindowSize(w, &width, &height);
            // SDL gives finger positions as shares of the window from the top left. In a window
            // 800 high, y = 0.25 becomes 0.75 * 800 = 600.
            Vec2 p{ev.tfinger.x * float(width), (1.0f - ev.tfinger.y) * float(height)};
            std::int64_t f = std::int64_t(ev.tfinger.fingerId);
            auto it = std::find_if(m_fingerIds.begin(), m_fingerIds.end(), [&](auto& e) { return e.first == f; });
            int id;
            if (it == m_fingerIds.end()) {
                // Only a press may introduce a finger. A move or release of one that was not seen
                // going down is dropped.
                if (ev.type != SDL_FINGERDOWN) break;
                id = m_nextFingerId++;
                // The wrap restarts at 2 because 0 and 1 stand for the mouse buttons.
                if (m_nextFingerId > 1000000) m_nextFingerId = 2;
                m_fingerIds.push_back({f, id});
            } else {
                id = it->second;
                // Forgetting the finger here gives its next press a new id, even when SDL reuses
                // its own.
                if (ev.type == SDL_FINGERUP) m_fingerIds.erase(it);
            }
            EvKind kind = ev.type == SDL_FINGERDOWN ? EvKind::TouchDown
                          : ev.type == SDL_FINGERUP ? EvKind::TouchUp
                                                    : EvKind::TouchMove;
            m_queue.push_back({kind, id, p});
            break;
        }
        default:
            break;
    }
}

// Applies one event to the held state and sets this frame's edge flags. A release whose press was
// applied in the same frame is appended to deferred instead, because otherwise held would be false
// again before the game could read it.
void InputSystem::apply(const Event& e, std::vector<Event>& deferred) {
    // Finds the live touch with this id. Ended touches stay in the list until the next frame and
    // are skipped, so the same id can go down again while its old entry is still there.
    auto find = [&](int id) -> int {
        for (std::size_t i = 0; i < m_touches.size(); ++i)
            if (m_touches[i].fingerId == id && m_touches[i].phase != TouchPhase::Ended &&
                m_touches[i].phase != TouchPhase::Canceled)
                return int(i);
        return -1;
    };
    // Relies on the pad kinds being the last ones in EvKind, starting with PadConnected; a non-pad
    // kind added after them would count as pad use.
    if (e.kind >= EvKind::PadConnected) m_padUsedFrame = m_frame;
    switch (e.kind) {
        case EvKind::Quit:
            m_quit = true;
            break;
        case EvKind::PadConnected:
            ++m_padCount;
            break;
        case EvKind::PadDisconnected:
            if (m_padCount > 0) --m_padCount;
            // Pads share one set of buttons and axes, so nothing is released while another pad
            // remains connected.
            if (m_padCount == 0) {
                // The pad went with its buttons held and sticks pushed: let go of all.
                for (int b = 0; b < int(PadButton::Count); ++b)
                    if (m_padHeld[b]) {
                        m_padHeld[b] = false;
                        m_padUp[b] = true;
                    }
                std::fill(std::begin(m_padAxis), std::end(m_padAxis), 0.0f);
            }
            break;
        case EvKind::PadButtonDown: {
            const int b = e.id;
            // A second press without a release between is ignored, so it raises no further down
            // edge.
            if (b < 0 || b >= int(PadButton::Count) || m_padHeld[b]) break;
            m_padHeld[b] = m_padDown[b] = m_padChanged[b] = true;
            break;
        }
        case EvKind::PadButtonUp: {
            const int b = e.id;
            if (b < 0 || b >= int(PadButton::Count)) break;
            // For a press and release in one frame, the button reads held in frame N and its up
            // edge comes in frame N + 1.
            if (m_padChanged[b]) {
                deferred.push_back(e);  // let the press be seen for a frame
                break;
            }
            if (m_padHeld[b]) {
                m_padHeld[b] = false;
                m_padUp[b] = true;
            }
            break;
        }
        case EvKind::PadAxisMoved: {
            const int a = e.id;
            if (a < 0 || a >= int(PadAxis::Count)) break;
            // Triggers run from 0 to 1 and stick axes from -1 to 1.
            m_padAxis[a] = std::clamp(e.pos.x, isTrigger(a) ? 0.0f : -1.0f, 1.0f);
            break;
        }
        case EvKind::KeyDown: {
            // Index 0 is Key::None, which is never stored as held.
            int k = idx(e.key);
            if (!k || m_keyHeld[k]) break;
            m_keyHeld[k] = m_keyDown[k] = true;
            m_keyChanged[k] = true;
            break;
        }
        case EvKind::KeyUp: {
            int k = idx(e.key);
            if (!k) break;
            if (m_keyChanged[k]) {
                deferred.push_back(e);
                break;
            }  // let the press be seen for a frame
            if (m_keyHeld[k]) {
                m_keyHeld[k] = false;
                m_keyUp[k] = true;
            }
            break;
        }
        case EvKind::TouchDown: {
            if (find(e.id) >= 0) break;  // already down
            Touch t;
            t.fingerId = e.id;
            t.phase = TouchPhase::Began;
            t.position = e.pos;
            m_touches.push_back(t);
            // m_touches, m_touchAge and m_touchBornFrame are parallel arrays; whatever adds or
            // removes an entry in one must do the same in the other two.
            m_touchAge.push_back(0);
            m_touchBornFrame.push_back(m_frame);
            if (e.id == 0) {
                m_mouseHeld[0] = m_mouseDown[0] = true;
                m_mouse = e.pos;
            }
            if (e.id == 1) {
                m_mouseHeld[1] = m_mouseDown[1] = true;
                m_mouse = e.pos;
            }
            break;
        }
        case EvKind::TouchMove: {
            int i = find(e.id);
            if (i < 0) break;
            Touch& t = m_touches[i];
            // Adds up over the frame: moves from x = 10 to 14 and then to 20 leave a delta of 10,
            // not just the last 6.
            t.deltaPosition += e.pos - t.position;
            t.position = e.pos;
            // A new touch that also moves in its first frame keeps Began, or the game would miss
            // its start.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            if (e.id == 0 || e.id == 1) m_mouse = e.pos;
            break;
        }
        case EvKind::TouchUp: {
            int i = find(e.id);
            if (i < 0) break;
            // The release waits a frame so that the touch is seen as Began before it is seen as
            // Ended.
            if (m_touchBornFrame[i] == m_frame) {
                deferred.push_back(e);
                break;
            }
            Touch& t = m_touches[i];
            t.deltaPosition += e.pos - t.position;
            t.position = e.pos;
            // The entry stays listed for the rest of this frame so that readers see the end; the
            // next beginFrame removes it.
            t.phase = TouchPhase::Ended;
            if (e.id == 0 || e.id == 1) {
                m_mouseHeld[e.id] = false;
                m_mouseUp[e.id] = true;
                m_mouse = e.pos;
            }
            break;
        }
    }
}

// Runs once a frame in a fixed order: age the touches, clear last frame's edges, gather events,
// apply them, then derive touch times, axes and buttons. The derived values come last because they
// read the held state that the events have just changed.
void InputSystem::beginFrame() {
    ++m_frame;
    float dt = 0;
    if (World* w = World::current()) dt = w->time().unscaledDeltaTime;

    // Last frame's ended touches leave; the rest stand still until an event moves them.
    for (std::size_t i = 0; i < m_touches.size();) {
        Touch& t = m_touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            m_touches.erase(m_touches.begin() + long(i));
            m_touchAge.erase(m_touchAge.begin() + long(i));
            m_touchBornFrame.erase(m_touchBornFrame.begin() + long(i));
            // The index stays put after an erase, since the next touch has moved into this slot.
            continue;
        }
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        // Collects the time since the touch last changed; the loop near the end of this method
        // reports it and resets it.
        m_touchAge[i] += dt;
        ++i;
    }
    // Down, up and changed flags last one frame. They must be cleared before any event is applied,
    // and the changed flags also have to be clear for a deferred release to go through.
    std::fill(std::begin(m_keyDown), std::end(m_keyDown), false);
    std::fill(std::begin(m_keyUp), std::end(m_keyUp), false);
    std::fill(std::begin(m_keyChanged), std::end(m_keyChanged), false);
    for (int b = 0; b < 3; ++b) m_mouseDown[b] = m_mouseUp[b] = false;
    std::fill(std::begin(m_padDown), std::end(m_padDown), false);
    std::fill(std::begin(m_padUp), std::end(m_padUp), false);
    std::fill(std::begin(m_padChanged), std::end(m_padChanged), false);

    // The window system ran first this frame and queued the window's events; a world
    // that gets its window later (a test) is joined as soon as it has one.
    if (World* w = World::current(); m_pump && !m_attached && w) attachToWindow(*w);

    // The frame's new events follow those held over from the last frame. A replay
    // puts its recorded ones in their place; a recording sees them all.
    const std::size_t held = std::min(m_deferredCount, m_queue.size());
    if (m_playback) {
        // A real request to quit survives playback, which otherwise discards the live events.
        // Events held over from the last frame stay in the queue as well.
        const bool quit = std::any_of(m_queue.begin() + long(held), m_queue.end(),
                                      [](const Event& e) { return e.kind == EvKind::Quit; });
        m_queue.resize(held);
        m_playback(m_frame, m_queue);
        if (quit) m_queue.push_back({EvKind::Quit, 0, {}, Key::None});
    }
    // Starts after the held-over events, which were already recorded in the frame they arrived;
    // recording them again would double them on replay.
    if (m_recorder)
        for (std::size_t i = held; i < m_queue.size(); ++i) m_recorder(m_frame, m_queue[i]);

    // Moves the batch aside so that m_queue is free to take the events put off to the next frame.
    m_work.swap(m_queue);
    m_queue.clear();
    std::vector<Event> deferred;
    for (const Event& e : m_work) {
        // Once a touch's release waits for the next frame, so do its later events.
        bool held = false;
        // Take a key that goes down, up and down within one frame. The release is put off, and the
        // second press must follow it: applied at once it would be ignored as already held, and
        // the late release would then leave the key up. The same holds for touches and pad
        // buttons.
        for (const Event& d : deferred)
            if ((d.kind == EvKind::TouchUp &&
                 (e.kind == EvKind::TouchDown || e.kind == EvKind::TouchMove || e.kind == EvKind::TouchUp) &&
                 d.id == e.id) ||
                (d.kind == EvKind::KeyUp && (e.kind == EvKind::KeyDown || e.kind == EvKind::KeyUp) && d.key == e.key) ||
                (d.kind == EvKind::PadButtonUp && (e.kind == EvKind::PadButtonDown || e.kind == EvKind::PadButtonUp) &&
                 d.id == e.id))
                held = true;
        if (held)
            deferred.push_back(e);
        else
            apply(e, deferred);
    }
    m_work.clear();
    // They go in front so that they are applied before newer events, and their count tells the
    // next frame where its new events begin.
    m_queue.insert(m_queue.begin(), deferred.begin(), deferred.end());
    m_deferredCount = deferred.size();

    for (std::size_t i = 0; i < m_touches.size(); ++i) {
        Touch& t = m_touches[i];
        if (t.phase != TouchPhase::Stationary) {
            // A changed touch reports the time since its last change: still for two frames of 0.02
            // s and moved in the third, it reports 0.06. A touch that began this frame has age 0
            // and reports the frame's own time.
            t.deltaTime = m_touchAge[i] > 0 ? m_touchAge[i] : dt;
            m_touchAge[i] = 0;
        } else {
            t.deltaTime = dt;
        }
    }
    updateAxes(dt);
    // The previous values must be saved before the new ones are computed, as buttonDown and
    // buttonUp compare the two.
    m_firePrev = m_fire;
    m_jumpPrev = m_jump;
    // Two sources feed one state, so pressing the mouse while Control is still held gives no
    // second down edge.
    m_fire = m_keyHeld[idx(Key::LeftControl)] || m_mouseHeld[0];
    m_jump = m_keyHeld[idx(Key::Space)];
}

// Builds the raw axes from keys and the left stick, then moves the smoothed axes toward them at a
// steady rate. At 3 units a second and dt = 0.1, a held key gives 0.3, 0.6, 0.9 and then 1.
void InputSystem::updateAxes(float dt) {
    const float rate = 3.0f;  // units per second, toward the raw value and back to rest
    auto raw = [&](Key neg1, Key neg2, Key pos1, Key pos2) {
        // Opposite keys held together cancel to 0, and two keys for the same direction still count
        // as 1.
        float v = 0;
        if (m_keyHeld[idx(pos1)] || m_keyHeld[idx(pos2)]) v += 1;
        if (m_keyHeld[idx(neg1)] || m_keyHeld[idx(neg2)]) v -= 1;
        return v;
    };
    m_axisRaw[0] = raw(Key::A, Key::LeftArrow, Key::D, Key::RightArrow);
    m_axisRaw[1] = raw(Key::S, Key::DownArrow, Key::W, Key::UpArrow);
    if (m_padCount > 0) {
        // Each axis on its own: a stick pushed straight ahead but resting a little
        // to one side walks straight.
        auto walk = [](float v) {
            const float a = std::fabs(v);
            // Rescales what lies past the dead zone so that movement starts from 0 without a jump:
            // 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and copysign restores the direction.
            return a <= kWalkDeadZone ? 0.0f : std::copysign((a - kWalkDeadZone) / (1 - kWalkDeadZone), v);
        };
        // Keys and stick add up, and the clamp stops the pair from exceeding full speed: 1 from a
        // key plus 0.5 from the stick stays 1.
        m_axisRaw[0] = std::clamp(m_axisRaw[0] + walk(m_padAxis[int(PadAxis::LeftX)]), -1.0f, 1.0f);
        m_axisRaw[1] = std::clamp(m_axisRaw[1] + walk(m_padAxis[int(PadAxis::LeftY)]), -1.0f, 1.0f);
    }
    for (int a = 0; a < 2; ++a) {
        float target = m_axisRaw[a];
        float& v = m_axis[a];
        // Restarting from 0 makes a turn respond at once instead of first winding down the old
        // direction.
        if (target != 0 && v != 0 && (target > 0) != (v > 0)) v = 0;  // snap on reversal
        float step = rate * dt;
        // Landing exactly on the target within one step prevents overshooting and jitter around
        // it.
        if (std::fabs(target - v) <= step)
            v = target;
        else
            v += target > v ? step : -step;
    }
}

// Smoothed value; an unknown axis name reads 0 without a warning.
float InputSystem::axis(std::string_view name) const {
    int a = axisIndex(name);
    return a < 0 ? 0.0f : m_axis[a];
}
float InputSystem::axisRaw(std::string_view name) const {
    int a = axisIndex(name);
    return a < 0 ? 0.0f : m_axisRaw[a];
}
bool InputSystem::button(std::string_view name) const {
    if (name == "Fire1") return m_fire;
    if (name == "Jump") return m_jump;
    return false;
}
// True only in the frame where the state changed from up to down. Names are matched exactly, and
// unknown ones read false.
bool InputSystem::buttonDown(std::string_view name) const {
    if (name == "Fire1") return m_fire && !m_firePrev;
    if (name == "Jump") return m_jump && !m_jumpPrev;
    return false;
}
bool InputSystem::buttonUp(std::string_view name) const {
    if (name == "Fire1") return !m_fire && m_firePrev;
    if (name == "Jump") return !m_jump && m_jumpPrev;
    return false;
}

// ---- statics ----
bool Input::multiTouchEnabled = true;
InputSystem* Input::system() { return current(); }
int Input::touchCount() { return current() ? int(current()->touches().size()) : 0; }
// An index out of range, or no input system, gives a default Touch rather than an error. The
// result is a copy, so it does not change with later frames.
Touch Input::touch(int i) {
    if (!current() || i < 0 || i >= int(current()->touches().size())) return Touch{};
    return current()->touches()[std::size_t(i)];
}
bool Input::getKey(Key k) { return current() && current()->key(k); }
bool Input::getKeyDown(Key k) { return current() && current()->keyDown(k); }
bool Input::getKeyUp(Key k) { return current() && current()->keyUp(k); }
bool Input::getMouseButton(int b) { return current() && current()->mouseButton(b); }
bool Input::getMouseButtonDown(int b) { return current() && current()->mouseButtonDown(b); }
bool Input::getMouseButtonUp(int b) { return current() && current()->mouseButtonUp(b); }
Vec2 Input::mousePosition() { return current() ? current()->mousePosition() : Vec2{}; }
float Input::getAxis(std::string_view n) { return current() ? current()->axis(n) : 0.0f; }
float Input::getAxisRaw(std::string_view n) { return current() ? current()->axisRaw(n) : 0.0f; }
bool Input::getButton(std::string_view n) { return current() && current()->button(n); }
bool Input::getButtonDown(std::string_view n) { return current() && current()->buttonDown(n); }
bool Input::getButtonUp(std::string_view n) { return current() && current()->buttonUp(n); }
// The Android back key counts as well, since fromScancode maps it to Escape.
bool Input::backPressed() { return getKeyDown(Key::Escape) || getPadButtonDown(PadButton::East); }
bool Input::padConnected() { return current() && current()->padConnected(); }
bool Input::getPadButton(PadButton b) { return current() && current()->padButton(b); }
bool Input::getPadButtonDown(PadButton b) { return current() && current()->padButtonDown(b); }
bool Input::getPadButtonUp(PadButton b) { return current() && current()->padButtonUp(b); }
float Input::getPadAxis(PadAxis a) { return current() ? current()->padAxis(a) : 0.0f; }
// No motion sensor is read; the result is a default vector.
Vec3 Input::acceleration() { return {}; }
bool Input::quitRequested() { return current() && current()->quitRequested(); }

// Injecting without a system logs a warning because the event is lost, whereas the getters above
// quietly return neutral values.
static bool needInput(const char* what) {
    if (current()) return true;
    logWarning("Input::", what, ": no input system installed (call rl::input::install); ignored");
    return false;
}
void Input::injectTouchDown(int id, Vec2 p) {
    if (needInput("injectTouchDown")) current()->injectTouchDown(id, p);
}
void Input::injectTouchMove(int id, Vec2 p) {
    if (needInput("injectTouchMove")) current()->injectTouchMove(id, p);
}
void Input::injectTouchUp(int id, Vec2 p) {
    if (needInput("injectTouchUp")) current()->injectTouchUp(id, p);
}
void Input::injectKeyDown(Key k) {
    if (needInput("injectKeyDown")) current()->injectKeyDown(k);
}
void Input::injectKeyUp(Key k) {
    if (needInput("injectKeyUp")) current()->injectKeyUp(k);
}

namespace input {
// Safe to call again for the same world: an existing system is returned unchanged, even if cfg
// differs. A headless run neither starts SDL's pads nor joins a window.
InputSystem* install(World& world, const EngineConfig& cfg) {
    if (InputSystem* s = world.system<InputSystem>()) return s;
    InputSystem* s = world.addSystem(std::make_unique<InputSystem>(!cfg.headless));
    if (!cfg.headless) s->attachToWindow(world);
    return s;
}
void registerClasses() {}

namespace {
int g_virtualPad = -1;  // SDL device index of our virtual pad's joystick, -1 = none
SDL_Joystick* g_virtualJoystick = nullptr;
}  // namespace

// Adds a software-driven pad to SDL. The added event it causes makes the input system open it like
// a plugged-in one. Repeated calls succeed without adding a second pad.
bool attachVirtualPad() {
    if (g_virtualJoystick) return true;
    // The subsystem is normally started by an InputSystem built with pumpEvents, so that has to
    // exist first.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        logError("input: a virtual pad needs the window's event queue (not headless)");
        return false;
    }
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) {
        logError("input: no virtual pad (", SDL_GetError(), ")");
        return false;
    }
    g_virtualPad = index;
    // A scripted pad drives windows that have no focus (offscreen, under a test): SDL
    // otherwise drops pad input to windows in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Held open so its state can be set; the game opens it again as a pad.
    g_virtualJoystick = SDL_JoystickOpen(index);
    if (!g_virtualJoystick) {
        logError("input: the virtual pad could not be opened (", SDL_GetError(), ")");
        // Undoes the attach, so a failure leaves no pad behind and a later call can try again.
        SDL_JoystickDetachVirtual(index);
        g_virtualPad = -1;
        return false;
    }
    return true;
}

void detachVirtualPad() {
    if (!g_virtualJoystick) return;
    // The index is copied first because the globals are reset before SDL is asked to detach the
    // device.
    const int index = g_virtualPad;
    SDL_JoystickClose(g_virtualJoystick);
    g_virtualJoystick = nullptr;
    g_virtualPad = -1;
    SDL_JoystickDetachVirtual(index);
}

bool virtualPadAttached() { return g_virtualJoystick != nullptr; }

// Changes only SDL's device state. The press reaches the game as a controller event through
// onWindowEvent, so it shows up once those events are pumped and beginFrame runs. Without an
// attached pad the call does nothing.
void setVirtualPadButton(PadButton b, bool down) {
    if (!g_virtualJoystick || b < PadButton::South || b >= PadButton::Count) return;
    SDL_JoystickSetVirtualButton(g_virtualJoystick, kSdlButtons[int(b)], down ? 1 : 0);
}

void setVirtualPadAxis(PadAxis a, float value) {
    if (!g_virtualJoystick || a < PadAxis::LeftX || a >= PadAxis::Count || !std::isfinite(value)) return;
    const int ai = int(a);
    float v = std::clamp(value, isTrigger(ai) ? 0.0f : -1.0f, 1.0f);
    // Cancels the flip made in onWindowEvent: 1 is sent to SDL as -1 and read back as 1.
    if (isStickY(ai)) v = -v;
    // Scaling by 32767 keeps both ends inside Sint16; a value of 0.5 rounds to 16384.
    SDL_JoystickSetVirtualAxis(g_virtualJoystick, kSdlAxes[ai], Sint16(std::lround(v * 32767)));
}
}  // namespace input

}  // namespace rl
