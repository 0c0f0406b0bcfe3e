#pragma once
// The desktop window: its one owner. The window system opens the window and its
// OpenGL 3.3 core context when the world is built (not headless), reads the window's
// event queue at the start of every frame, keeps the drawable size through resizes
// and F11's full screen itself, and hands every event on to its clients (the input
// system) in the order they came. The renderer draws into its context.
//
//   WindowSystem* win = window::install(world, cfg);   // before input and render
//   if (win->open()) { ... win->surface()->drawableWidth ... }
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/World.h"

struct SDL_Window;
union SDL_Event;

namespace rl {

struct EngineConfig;

/// The window and its GL context. Whoever draws into it holds a share, and the last
/// share closes both, so a renderer's teardown always still has its context.
struct WindowSurface {
    SDL_Window* window = nullptr;
    void* context = nullptr;  ///< the SDL_GLContext, current on the main thread
    /// Pixels of the GL drawable (larger than the window's size on high-density
    /// screens); follows resizes and full screen at the start of the frame.
    int drawableWidth = 0, drawableHeight = 0;
    WindowSurface() = default;
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;
    ~WindowSurface();
};

/// Takes the window's events one at a time, in the order they came.
class WindowEventClient {
public:
    virtual void onWindowEvent(const SDL_Event& e) = 0;

protected:
    ~WindowEventClient() = default;
};

class WindowSystem : public System {
public:
    explicit WindowSystem(const EngineConfig& cfg);
    ~WindowSystem() override;
    /// True when the window and its GL context exist (never headless).
    bool open() const { return m_surface != nullptr; }
    /// Null when no window is open.
    const std::shared_ptr<WindowSurface>& surface() const { return m_surface; }
    /// SDL's id of the window, 0 when none is open.
    std::uint32_t windowId() const;
    /// True when the event queue is read (not headless and SDL's video runs).
    bool pumpsEvents() const { return m_pump; }
    /// A client gets every event from the next pump on; adding it twice adds it once.
    void addClient(WindowEventClient* c);
    void removeClient(WindowEventClient* c);
    /// Switches between a window and the desktop's full screen.
    void toggleFullscreen();
    bool fullscreen() const;
    /// Reads the event queue: resizes, F11 and the drawable size are handled here,
    /// then every event goes to the clients. Runs first in every frame.
    void beginFrame() override;

private:
    void refreshSize();
    bool m_pump = false;
    std::shared_ptr<WindowSurface> m_surface;
    std::vector<WindowEventClient*> m_clients;
};

namespace window {
/// Adds the window system (once per world). Headless it opens nothing and reads no
/// events; without a usable video driver it logs why and leaves the world headless.
WindowSystem* install(World& world, const EngineConfig& cfg);
/// The current world's window system, or nullptr.
WindowSystem* system();
}  // namespace window

}  // namespace rl
