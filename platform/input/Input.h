#pragma once
// Touches, keys, axes and virtual buttons.
//
// Screen points are pixels from the BOTTOM-left corner of the window, +y up (as
// phone touch APIs and the cameras' screen points); the user interface uses the
// same frame. On desktop the left mouse button is touch 0, the right button held
// adds a second finger (touch 1) at the mouse position so two-finger rules can be
// tried with one mouse, and real finger events come through with ids from 2 up.
//
// A game pad (SDL's game-controller layer: any pad with a standard layout) gives
// two sticks, two triggers and the buttons below. Pads come and go while the game
// runs; while any is connected the state is that of the last one that changed.
// Its left stick also drives the "Horizontal" and "Vertical" axes.
//
// The window system reads the window's events and hands them here (InputSystem is
// one of its clients); they and injected ones are applied in InputSystem::beginFrame,
// at the start of a frame, so every component sees one consistent picture per frame. A
// touch or key that goes down and up before one frame is applied is still seen
// down for that frame; its release shows on the next one.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/window/Window.h"

namespace rl {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = -1;  ///< kept for the whole press
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;        ///< pixels, origin bottom-left, +y up
    Vec2 deltaPosition;   ///< movement since the previous frame, pixels
    float deltaTime = 0;  ///< real seconds since the touch last changed
};

enum class Key : int {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Escape,
    Return,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

/// The pad's buttons, by position on a standard pad (South = the bottom face button).
enum class PadButton : int {
    South = 0,
    East,
    West,
    North,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftStick,
    RightStick,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
/// Sticks -1..1 with +x right and +y up (pushed away from the player); triggers 0..1.
enum class PadAxis : int { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// "south", "east", "west", "north", "back", "start", "leftshoulder", "rightshoulder",
/// "leftstick", "rightstick", "up", "down", "left", "right"; Count for anything else.
PadButton padButtonFromName(std::string_view name);
/// "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"; Count otherwise.
PadAxis padAxisFromName(std::string_view name);

/// A stick's raw position through a round dead zone and a response curve: nothing
/// inside `deadZone` (0..1 of the throw), then the rest of the throw rescaled to
/// 0..1 and raised to `exponent` (1 = straight, 2 = fine near the centre), keeping
/// the direction. The length never exceeds 1.
Vec2 shapeStick(Vec2 raw, float deadZone, float exponent);

/// One input event as the frame applies it (recorded and replayed as such).
struct InputEvent {
    enum Kind : std::uint8_t {
        TouchDown,
        TouchMove,
        TouchUp,
        KeyDown,
        KeyUp,
        Quit,
        PadConnected,
        PadDisconnected,
        PadButtonDown,
        PadButtonUp,
        PadAxisMoved
    };
    Kind kind = TouchDown;
    int id = 0;  ///< finger id, PadButton or PadAxis
    Vec2 pos;    ///< touch position; pos.x = an axis's value
    Key key = Key::None;
};

/// "a".."z", "0".."9", "up", "down", "left", "right", "space", "escape"/"esc",
/// "return"/"enter", "tab", "backspace", "shift", "rightshift", "ctrl", "rightctrl",
/// "f1".."f12" (any case). Key::None for anything else.
Key keyFromName(std::string_view name);
const char* keyName(Key k);

class InputSystem : public System, public WindowEventClient {
public:
    /// `pumpEvents`: take the window's events (the world's window system, once it has one).
    explicit InputSystem(bool pumpEvents);
    ~InputSystem() override;

    void beginFrame() override;
    /// One event of the window's queue, queued for the next beginFrame.
    void onWindowEvent(const SDL_Event& ev) override;
    /// Becomes a client of `world`'s window system, if it has one.
    void attachToWindow(World& world);

    // ---- state of this frame ----
    const std::vector<Touch>& touches() const { return m_touches; }
    bool key(Key k) const { return m_keyHeld[idx(k)]; }
    bool keyDown(Key k) const { return m_keyDown[idx(k)]; }
    bool keyUp(Key k) const { return m_keyUp[idx(k)]; }
    bool mouseButton(int b) const { return b >= 0 && b < 3 && m_mouseHeld[b]; }
    bool mouseButtonDown(int b) const { return b >= 0 && b < 3 && m_mouseDown[b]; }
    bool mouseButtonUp(int b) const { return b >= 0 && b < 3 && m_mouseUp[b]; }
    Vec2 mousePosition() const { return m_mouse; }
    bool quitRequested() const { return m_quit; }
    /// -1..1, smoothed; 0 for an unknown axis name.
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;

    // ---- injection (tests, scripted runs); applied at the next beginFrame ----
    /// Finger ids run 0..kMaxFingerId; other ids and non-finite positions are refused with a line.
    static constexpr int kMaxFingerId = 31;
    void injectTouchDown(int id, Vec2 pos);
    void injectTouchMove(int id, Vec2 pos);
    void injectTouchUp(int id, Vec2 pos);
    void injectKeyDown(Key k);
    void injectKeyUp(Key k);
    void injectQuit();
    void injectPadConnected(bool connected);
    void injectPadButton(PadButton b, bool down);
    /// Values beyond the axis's range are clamped; a non-finite one is refused with a line.
    void injectPadAxis(PadAxis a, float value);

    // ---- the pad, this frame ----
    bool padConnected() const { return m_padCount > 0; }
    bool padButton(PadButton b) const { return m_padHeld[padIdx(b)]; }
    bool padButtonDown(PadButton b) const { return m_padDown[padIdx(b)]; }
    bool padButtonUp(PadButton b) const { return m_padUp[padIdx(b)]; }
    float padAxis(PadAxis a) const { return a >= PadAxis::LeftX && a < PadAxis::Count ? m_padAxis[int(a)] : 0.0f; }
    /// Frame number of the last pad event, 0 before any (menus show their focus only
    /// while the pad is in use).
    int padLastUsedFrame() const { return m_padUsedFrame; }
    int frame() const { return m_frame; }
    /// True when the window's events are taken (not headless).
    bool pumpsEvents() const { return m_pump; }

    /// Every event of a frame, as it is applied: `fn(frame, event)` (a replay's
    /// recording). Null stops it.
    void setRecorder(std::function<void(int, const InputEvent&)> fn) { m_recorder = std::move(fn); }
    /// Replaces the frame's own events (the window's and injected ones; a quit still
    /// passes) with what `fn(frame, out)` puts in `out`. Null goes back to live input.
    void setPlayback(std::function<void(int, std::vector<InputEvent>&)> fn) { m_playback = std::move(fn); }

private:
    using EvKind = InputEvent::Kind;
    using Event = InputEvent;
    static int idx(Key k) {
        int i = int(k);
        return i > 0 && i < int(Key::Count) ? i : 0;
    }
    static int padIdx(PadButton b) {
        int i = int(b);
        return i >= 0 && i < int(PadButton::Count) ? i : 0;
    }
    void openPad(int deviceIndex);
    void closePad(int instanceId);
    void apply(const Event& e, std::vector<Event>& deferred);
    void updateAxes(float dt);

    bool m_pump = false;
    bool m_attached = false;     // a client of the world's window system
    std::vector<Event> m_queue;  // waiting for the next beginFrame
    std::vector<Event> m_work;   // reused each frame
    std::vector<Touch> m_touches;
    std::vector<float> m_touchAge;  // real seconds since each touch last changed
    std::vector<int> m_touchBornFrame;
    bool m_keyHeld[int(Key::Count)] = {};
    bool m_keyDown[int(Key::Count)] = {};
    bool m_keyUp[int(Key::Count)] = {};
    bool m_keyChanged[int(Key::Count)] = {};  // went down this frame; its up waits a frame
    bool m_mouseHeld[3] = {}, m_mouseDown[3] = {}, m_mouseUp[3] = {};
    Vec2 m_mouse;
    bool m_quit = false;
    float m_axis[2] = {0, 0};  // Horizontal, Vertical (smoothed)
    float m_axisRaw[2] = {0, 0};
    bool m_fire = false, m_firePrev = false;
    bool m_jump = false, m_jumpPrev = false;
    int m_frame = 0;
    std::vector<std::pair<std::int64_t, int>> m_fingerIds;  // SDL finger -> our id
    int m_nextFingerId = 2;
    int m_padCount = 0;
    bool m_padHeld[int(PadButton::Count)] = {};
    bool m_padDown[int(PadButton::Count)] = {};
    bool m_padUp[int(PadButton::Count)] = {};
    bool m_padChanged[int(PadButton::Count)] = {};
    float m_padAxis[int(PadAxis::Count)] = {};
    int m_padUsedFrame = 0;
    std::vector<std::pair<int, void*>> m_pads;  // SDL instance id -> its game controller
    std::size_t m_deferredCount = 0;            // events at the queue's front held from the last frame
    std::function<void(int, const InputEvent&)> m_recorder;
    std::function<void(int, std::vector<InputEvent>&)> m_playback;
};

/// The game's view of the input system of the current world (statics that read it).
/// Everything reads as idle when no input system is installed.
class Input {
public:
    static InputSystem* system();
    static int touchCount();
    /// A touch of this frame; an empty one (fingerId -1) when out of range.
    static Touch touch(int i);
    static bool multiTouchEnabled;  ///< kept for the game to set; every touch is reported either way
    static bool getKey(Key k);
    static bool getKeyDown(Key k);
    static bool getKeyUp(Key k);
    static bool getMouseButton(int b);
    static bool getMouseButtonDown(int b);
    static bool getMouseButtonUp(int b);
    static Vec2 mousePosition();
    /// "Horizontal" (A/D, left/right) and "Vertical" (S/W, down/up), -1..1.
    /// getAxis moves toward the raw value at 3 units/s and snaps to 0 on a reversal.
    static float getAxis(std::string_view name);
    static float getAxisRaw(std::string_view name);
    /// "Fire1" (left ctrl or left mouse button) and "Jump" (space).
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    /// The phone's back key (Escape on desktop, a pad's right face button), this frame.
    static bool backPressed();
    /// Accelerometer in g; zero on desktop.
    static Vec3 acceleration();
    static bool quitRequested();

    static void injectTouchDown(int id, Vec2 pos);
    static void injectTouchMove(int id, Vec2 pos);
    static void injectTouchUp(int id, Vec2 pos);
    static void injectKeyDown(Key k);
    static void injectKeyUp(Key k);

    /// The pad; everything reads as idle when none is connected.
    static bool padConnected();
    static bool getPadButton(PadButton b);
    static bool getPadButtonDown(PadButton b);
    static bool getPadButtonUp(PadButton b);
    static float getPadAxis(PadAxis a);
};

namespace input {
/// Adds the input system; it reads the window's events unless `cfg.headless`.
InputSystem* install(World& world, const EngineConfig& cfg);
/// The input module has no component classes; kept for the launcher's list.
void registerClasses();

/// A pad of our own that SDL reports like a real one (connect, sticks, buttons and
/// hot-plug events through the window's event queue): scripted runs drive the pad
/// path with it. False with a line when SDL cannot make one (headless: no events).
bool attachVirtualPad();
void detachVirtualPad();
bool virtualPadAttached();
void setVirtualPadButton(PadButton b, bool down);
void setVirtualPadAxis(PadAxis a, float value);
}  // namespace input

}  // namespace rl
