/*
 * Opens one SDL window with an OpenGL 3.3 core context and pumps SDL's event queue once per frame.
 * The constructor publishes the surface only after both window and context exist; headless runs
 * and failures leave it null, and the size, fullscreen and event methods then do nothing. Each
 * frame drains the queue, handles resizes and F11 here first, then hands every event to the
 * registered clients in the order they were added.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"

namespace rl {

namespace {
// Keeps the GL driver's libraries loaded until the process ends. Mesa unloads them
// in its exit handler otherwise, and leak reports from inside them then carry no
// library name that a suppression list could match.
void pinDriverLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            // RTLD_NOLOAD finds only libraries already in the process, so this must run after the
            // context has been created and the driver loaded; RTLD_NODELETE then marks them as
            // never unloaded.
            const char* n = info->dlpi_name;
            if (n && (std::strstr(n, "/dri/") || std::strstr(n, "libgallium") || std::strstr(n, "libEGL_mesa") ||
                      std::strstr(n, "libGLX_mesa") || std::strstr(n, "libLLVM")))
                dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // A non-zero return would end the walk at this library.
            return 0;
        },
        nullptr);
}
}  // namespace

// Either handle may be null after a half-finished start; the context goes before the window it was
// made for.
WindowSurface::~WindowSurface() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    // SDL video stays up for the process: quitting it unloads the GL driver, and the
    // next world's window would pay the driver's start-up again.
}

WindowSystem::WindowSystem(const EngineConfig& cfg) {
    if (cfg.headless) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("window: SDL video does not start (", SDL_GetError(),
                 "); set SDL_VIDEODRIVER=offscreen or run under xvfb-run. Drawing nothing");
        return;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto s = std::make_shared<WindowSurface>();
    s->window = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg.width,
                                 cfg.height, flags);
    if (s->window) s->context = SDL_GL_CreateContext(s->window);
    if (!s->context) {
        logError("window: ", s->window ? "no OpenGL 3.3 core context" : "no window", " (", SDL_GetError(),
                 "); drawing nothing");
        s.reset();  // before video goes
        // Balances the SDL_InitSubSystem call above, which SDL counts per subsystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_GL_MakeCurrent(s->window, static_cast<SDL_GLContext>(s->context));
    pinDriverLibraries();
    // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(cfg.vsync ? 1 : 0);
    m_surface = std::move(s);
    m_pump = true;
    refreshSize();
}

WindowSystem::~WindowSystem() { m_clients.clear(); }

// SDL window ids start at 1, so 0 can stand for no window.
std::uint32_t WindowSystem::windowId() const { return m_surface ? SDL_GetWindowID(m_surface->window) : 0; }

// Null and repeated pointers are ignored, so a client gets each event once. The list does not own
// its clients.
void WindowSystem::addClient(WindowEventClient* c) {
    if (c && std::find(m_clients.begin(), m_clients.end(), c) == m_clients.end()) m_clients.push_back(c);
}

void WindowSystem::removeClient(WindowEventClient* c) { std::erase(m_clients, c); }

void WindowSystem::refreshSize() {
    if (!m_surface) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_surface->window, &w, &h);
    if (w <= 0 || h <= 0) return;  // minimised: keep drawing at the last size
    m_surface->drawableWidth = w;
    m_surface->drawableHeight = h;
}

bool WindowSystem::fullscreen() const {
    // The desktop flag includes SDL's plain fullscreen bit, so either fullscreen mode counts.
    return m_surface && (SDL_GetWindowFlags(m_surface->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowSystem::toggleFullscreen() {
    if (!m_surface) return;
    SDL_SetWindowFullscreen(m_surface->window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    refreshSize();
}

void WindowSystem::beginFrame() {
    if (!m_pump || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            refreshSize();
        else if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.scancode == SDL_SCANCODE_F11)
            toggleFullscreen();
        // Clients run after a resize has been applied, so they already see the new drawable size.
        // They must not add or remove clients from this callback, since that changes the vector
        // being walked.
        for (WindowEventClient* c : m_clients) c->onWindowEvent(ev);
    }
}

namespace window {
WindowSystem* install(World& world, const EngineConfig& cfg) {
    // A repeated install returns the existing system and ignores the new cfg.
    if (WindowSystem* s = world.system<WindowSystem>()) return s;
    return world.addSystem(std::make_unique<WindowSystem>(cfg));
}

WindowSystem* system() {
    World* w = World::current();
    return w ? w->system<WindowSystem>() : nullptr;
}
}  // namespace window

}  // namespace rl
