#pragma once
// The device around the game: the system browser, internet reachability, the
// screen sleep timeout, the app's identity, quitting, and full-screen movies.
// On the desktop these map onto xdg-open, the network interfaces and SDL.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace rl {

struct EngineConfig;

namespace device {

enum class NetworkReachability { NotReachable = 0, ViaCarrierData = 1, ViaLocalAreaNetwork = 2 };

/// Opens an address in the system browser (xdg-open, spawned without a shell).
/// Only http, https and mailto are opened; "market://details?id=X" becomes the
/// store's web page for X. Anything else is refused with an error line. Returns
/// whether the address was handed on.
bool openURL(std::string_view url);
/// The address openURL would open (after the store mapping), or empty when refused.
std::string browserAddress(std::string_view url);
/// Replaces spawning: receives the argument vector ({"xdg-open", url}); answer
/// whether it "opened". An empty function restores spawning.
using SpawnHook = std::function<bool(const std::vector<std::string>& argv)>;
void setOpenURLHook(SpawnHook hook);
/// Whether openURL starts a browser at all (off headless, where it only logs).
void setBrowserEnabled(bool enabled);

/// On the desktop: a non-loopback interface that is up with an address counts as
/// the local network; carrier data never occurs.
NetworkReachability internetReachability();
/// Pins the answer (tests, the launcher); std::nullopt returns to the real check.
void setReachabilityOverride(std::optional<NetworkReachability> r);

/// Allows or stops the screen from sleeping (the screen saver while a window exists).
void setScreenSleep(bool allow);
bool screenSleepAllowed();

/// The app's identifier (package name); "com.ridgeline.sniper" unless set.
const std::string& appIdentifier();
void setAppIdentifier(std::string id);
/// "Linux" on the desktop, "Android" on the phone.
std::string platformName();

/// Times the app came back to the foreground (on the desktop: the window regained
/// the input focus after losing it), since start.
std::uint64_t resumeCount();
/// Counts a return to the foreground now (the platform's own notification; tests).
void notifyResumed();

/// Asks the launcher to end the run after this frame.
void quitApplication();
bool quitRequested();
void clearQuitRequest();

/// Plays a movie full screen on black, scaled to fit keeping its aspect, decoded a
/// frame at a time on the main thread. `onFinished` runs on the main thread when it
/// ends (at once when the file is missing or unreadable). Headless it is only
/// timed. A touch or click skips it. Returns false when the movie could not start.
bool playFullScreenMovie(const std::string& path, std::function<void()> onFinished = {});
bool isMoviePlaying();
/// Ends the current movie now; its onFinished runs.
void stopMovie();
struct MovieInfo {
    int width = 0, height = 0;  ///< pixels
    double duration = 0;        ///< seconds
    int framesDecoded = 0;
    double position = 0;  ///< seconds played
};
MovieInfo movieInfo();
/// Advances the movie and the host bridge by `dt` real seconds (the DeviceSystem
/// does this each frame; tests without a world call it directly).
void update(float dt);

}  // namespace device

/// Runs the device's per-frame work: movie frames, bridge call-backs, child reaping.
class DeviceSystem : public System {
public:
    explicit DeviceSystem(World& world, bool headless);
    ~DeviceSystem() override;
    void beginFrame() override;
    bool headless() const { return m_headless; }

private:
    World& m_world;
    bool m_headless;
};

namespace device {
DeviceSystem* install(World& world, const EngineConfig& cfg);
void registerClasses();
/// True when the current DeviceSystem was made for a run with a window.
bool hasWindow();
}  // namespace device

}  // namespace rl
