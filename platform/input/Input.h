#pragma once
// Touches, keys, axes and virtual buttons.
//
// Screen points are pixels from the BOTTOM-left corner of the window, +y up (as
// phone touch APIs and the cameras' screen points); the user interface uses the
// same frame. On desktop the left mouse button is touch 0, the right button held
// adds a second finger (touch 1) at the mouse position so two-finger rules can be
// tried with one mouse, and real finger events come through with ids from 2 up.
//
// Events (real or injected) are applied in InputSystem::beginFrame, the first
// step of a frame, so every component sees one consistent picture per frame. A
// touch or key that goes down and up before one frame is applied is still seen
// down for that frame; its release shows on the next one.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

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

/// "a".."z", "0".."9", "up", "down", "left", "right", "space", "escape"/"esc",
/// "return"/"enter", "tab", "backspace", "shift", "rightshift", "ctrl", "rightctrl",
/// "f1".."f12" (any case). Key::None for anything else.
Key keyFromName(std::string_view name);
const char* keyName(Key k);

class InputSystem : public System {
public:
    explicit InputSystem(bool pumpEvents);
    ~InputSystem() override;

    void beginFrame() override;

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

    /// Gets called on F11 and on window resizes when no render module takes them.
    struct Hooks {
        void (*resized)(int w, int h) = nullptr;
        void (*toggleFullscreen)() = nullptr;
    };
    static Hooks& hooks();

private:
    enum class EvKind : std::uint8_t { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Quit };
    struct Event {
        EvKind kind;
        int id = 0;
        Vec2 pos;
        Key key = Key::None;
    };
    static int idx(Key k) {
        int i = int(k);
        return i > 0 && i < int(Key::Count) ? i : 0;
    }
    void pumpSdl();
    void apply(const Event& e, std::vector<Event>& deferred);
    void updateAxes(float dt);

    bool m_pump = false;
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
};

/// The game's view of the input system of the current world (Unity-style statics).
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
    /// The phone's back key (Escape on desktop), this frame.
    static bool backPressed();
    /// Accelerometer in g; zero on desktop.
    static Vec3 acceleration();
    static bool quitRequested();

    static void injectTouchDown(int id, Vec2 pos);
    static void injectTouchMove(int id, Vec2 pos);
    static void injectTouchUp(int id, Vec2 pos);
    static void injectKeyDown(Key k);
    static void injectKeyUp(Key k);
};

namespace input {
/// Adds the input system; it reads the window's events unless `cfg.headless`.
InputSystem* install(World& world, const EngineConfig& cfg);
/// The input module has no component classes; kept for the launcher's list.
void registerClasses();
/// Replaces the handler of window resizes (default: the render module's).
void setResizeHandler(void (*fn)(int w, int h));
}  // namespace input

}  // namespace rl
