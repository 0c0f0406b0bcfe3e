/*
 * Connects the game to the desktop around it: opening addresses in a browser, network state,
 * screen sleep, clipboard, mouse, focus and quit requests. The free functions share one State
 * object reached through st(), and many only record a wish there. DeviceSystem::beginFrame calls
 * update, which applies the screen-sleep choice, watches the focus, collects finished browser
 * launchers and moves the movie and host bridge on. install adds that system to a world once.
 */
#include "platform/device/Device.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceInternal.h"
#include "platform/device/HostBridge.h"
#include "platform/window/Window.h"

extern char** environ;

namespace rl {
namespace device {

namespace {

struct State {
    // When set, receives the command line in place of a real process start, even with the browser
    // disabled.
    SpawnHook hook;
    bool browserEnabled = false;  // set by install() for windowed runs
    std::optional<NetworkReachability> reachOverride;
    bool sleepAllowed = true;
    int sleepApplied = -1;  // what SDL was last told: -1 nothing yet, 0 no sleep, 1 sleep allowed
    std::string appId = "com.ridgeline.sniper";
    bool quit = false;
    std::uint64_t resumes = 0;
    int hadFocus = -1;            // -1 unknown (no window yet), 0 lost, 1 focused
    std::vector<pid_t> children;  // browser launchers still to be reaped
    // Not owned; the DeviceSystem constructor sets it and its destructor clears it.
    DeviceSystem* system = nullptr;
};

State& st() {
    // Built on first use, so settings can be made before any DeviceSystem exists.
    static State s;
    return s;
}

std::string lower(std::string_view s) {
    std::string o(s);
    // tolower is undefined for negative values, which a plain char above 0x7F can be; hence the
    // cast.
    for (char& c : o) c = char(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

// Store package names: letters, digits, '_' and '.', as the store itself allows.
bool validPackageId(std::string_view id) {
    // The allowed set leaves out '&', '/' and '%', so an accepted id can go into the store address
    // without escaping.
    if (id.empty() || id.size() > 255) return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; });
}

void reapChildren() {
    auto& v = st().children;
    // With WNOHANG, waitpid returns 0 only while the child is still running; an exited child, or
    // an error, drops the entry.
    v.erase(std::remove_if(v.begin(), v.end(), [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; }), v.end());
}

bool spawnBrowser(const std::string& url) {
    // The address is an argument of its own and no shell reads it, so characters special to a
    // shell have no effect.
    std::vector<std::string> argv{"xdg-open", url};
    if (st().hook) return st().hook(argv);
    if (!st().browserEnabled) {
        logInfo("No browser in this run; not opened: ", url);
        // Reported as success although nothing opened, so callers behave the same in a run without
        // a browser.
        return true;
    }
    reapChildren();
    std::vector<char*> args{argv[0].data(), argv[1].data(), nullptr};
    pid_t pid = 0;
    // The error comes back as the return value, not in errno. Zero means that the launcher
    // started, not that a page was shown.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        logError("Could not start xdg-open to open ", url, " (", std::strerror(rc), "); install xdg-utils");
        return false;
    }
    st().children.push_back(pid);
    return true;
}

}  // namespace

// Returns the address to hand to the browser, or an empty string for a refusal. Only the scheme is
// lowered for comparison; http, https and mailto addresses come back exactly as given.
std::string browserAddress(std::string_view url) {
    // Spaces and control characters are refused anywhere in the text; bytes from 0x80 up pass, so
    // UTF-8 survives.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return {};
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme = lower(url.substr(0, colon));
    if (!std::all_of(scheme.begin(), scheme.end(),
                     [](char c) { return std::isalnum((unsigned char)c) || c == '+' || c == '-' || c == '.'; }))
        return {};
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        // Needs a host: "http://x..."
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') return {};
        return std::string(url);
    }
    if (scheme == "mailto") return rest.empty() ? std::string() : std::string(url);
    if (scheme == "market") {
        // market://details?id=PKG[&...]  ->  the store's web page for PKG
        constexpr std::string_view kDetails = "//details?id=";
        if (rest.substr(0, kDetails.size()) != kDetails) return {};
        std::string_view id = rest.substr(kDetails.size());
        id = id.substr(0, id.find('&'));
        if (!validPackageId(id)) return {};
        return "https://play.google.com/store/apps/details?id=" + std::string(id);
    }
    return {};
}

bool openURL(std::string_view url) {
    // What gets logged and opened is the converted address, so a market link shows up as its web
    // page.
    std::string target = browserAddress(url);
    if (target.empty()) {
        // Only a prefix: the refused text may be long or odd.
        logError("Refused to open '", url.substr(0, 120),
                 "': only http, https, mailto and market://details?id= addresses open");
        return false;
    }
    logInfo("Opening URL: ", target);
    return spawnBrowser(target);
}

void setOpenURLHook(SpawnHook hook) { st().hook = std::move(hook); }
void setBrowserEnabled(bool enabled) { st().browserEnabled = enabled; }

// Judges by the local interfaces alone and contacts no host: one running, non-loopback interface
// with a usable address is enough. The kind of link is not examined, so any hit counts as
// ViaLocalAreaNetwork.
NetworkReachability internetReachability() {
    if (st().reachOverride) return *st().reachOverride;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // ifa_addr can be null for an interface without an address, so it is tested before the
        // family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
            continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
            std::uint32_t ip = ntohl(in->sin_addr.s_addr);
            // Self-assigned link-local addresses (169.254/16) mean no network was found.
            if ((ip >> 24) != 127 && (ip >> 16) != 0xA9FE && ip != 0) found = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
            if (!IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) found = true;
        }
    }
    freeifaddrs(list);
    return found ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void setReachabilityOverride(std::optional<NetworkReachability> r) { st().reachOverride = r; }

namespace {
// SDL turns the screen saver off whenever its video starts, so the choice is
// (re)applied once a window exists, whenever it was made.
void applyScreenSleep() {
    State& s = st();
    // sleepApplied starts at -1, which equals neither choice, so the first call with video running
    // always reaches SDL; after that only changes do.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || s.sleepApplied == int(s.sleepAllowed)) return;
    if (s.sleepAllowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
    s.sleepApplied = int(s.sleepAllowed);
}
}  // namespace

void setScreenSleep(bool allow) {
    // Kept even while there is no video; update applies it in a later frame.
    st().sleepAllowed = allow;
    applyScreenSleep();
}

bool screenSleepAllowed() { return st().sleepAllowed; }

const std::string& appIdentifier() { return st().appId; }
void setAppIdentifier(std::string id) {
    // A bad id leaves the previous one in place, so appIdentifier() keeps returning a valid name.
    if (!validPackageId(id)) {
        logError("App identifier '", id, "' is not a package name (letters, digits, '_' and '.'); kept ", st().appId);
        return;
    }
    st().appId = std::move(id);
}

std::string platformName() {
#ifdef __ANDROID__
    return "Android";
#else
    return "Linux";
#endif
}

void quitApplication() {
    // Logged only for the first request; the flag then stays up until clearQuitRequest.
    if (!st().quit) logInfo("Quit requested");
    st().quit = true;
}
bool quitRequested() { return st().quit; }
void clearQuitRequest() { st().quit = false; }

bool hasWindow() { return st().system && !st().system->headless() && SDL_WasInit(SDL_INIT_VIDEO); }

SDL_Window* findWindow() {
    const WindowSystem* win = window::system();
    return win && win->open() ? win->surface()->window : nullptr;
}

bool minimiseWindow() {
    SDL_Window* w = findWindow();
    if (!w) return false;
    SDL_MinimizeWindow(w);
    return true;
}

bool mouseState(int& x, int& y, bool& down) {
    // On false, x, y and down are left untouched, so callers must check the result first.
    if (!hasWindow()) return false;
    Uint32 b = SDL_GetMouseState(&x, &y);
    down = (b & SDL_BUTTON_LMASK) != 0;
    return true;
}

void setClipboard(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::uint64_t resumeCount() { return st().resumes; }
void notifyResumed() { ++st().resumes; }

namespace {
void watchFocus() {
    if (!hasWindow()) return;
    SDL_Window* w = findWindow();
    if (!w) return;
    const int focused = (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) ? 1 : 0;
    // Only a change from lost to focused counts as a resume. The sequence -1, 1, 0, 1 gives one:
    // the first focus after start is not a return.
    if (st().hadFocus == 0 && focused) notifyResumed();
    st().hadFocus = focused;
}
}  // namespace

void update(float dt) {
    applyScreenSleep();
    watchFocus();
    // Runs every frame so that finished launchers don't linger as zombies until the next address
    // is opened.
    reapChildren();
    updateMovie(dt);
    HostBridge::update(dt);
    HostBridge::deliver();
}

void registerClasses() {}

DeviceSystem* install(World& world, const EngineConfig& cfg) {
    // A second install returns the existing system and ignores cfg. The world owns the system; the
    // pointer is only borrowed.
    if (auto* s = world.system<DeviceSystem>()) return s;
    return world.addSystem(std::make_unique<DeviceSystem>(world, cfg.headless));
}

}  // namespace device

DeviceSystem::DeviceSystem(World& world, bool headless) : m_world(world), m_headless(headless) {
    device::st().system = this;
    device::setBrowserEnabled(!headless);
    device::st().sleepApplied = -1;  // a new window may come with this run
}

DeviceSystem::~DeviceSystem() {
    device::stopMovie();
    // A newer system may have registered itself since, and its pointer must survive the end of the
    // older one.
    if (device::st().system == this) device::st().system = nullptr;
}

void DeviceSystem::beginFrame() { device::update(m_world.time().unscaledDeltaTime); }

}  // namespace rl
