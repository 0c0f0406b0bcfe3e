#pragma once
// The desktop stand-in for the phone shell's Java bridge: calls on the current
// activity and static calls on the app's own bridge activity class
// "com.kavro.webviewhandler.WebViewActivity". Call-backs from the bridge reach the
// game as messages by method name, each with one string argument, on the main
// thread at the start of the next frame.
//
// Static methods of the bridge class:
//   SetToastObj([object name])          call-backs go to this object ("WebViewController" by default)
//   LoadDummyExitView(url)              preload the exit page
//   LoadDummyMoreGamesView(url)         preload the more-games page
//   ShowToastMessage(text)              a short message over the game (about 2.5 s)
//   showMoreGamesView(url, appId)       the more-games page (the system browser on the desktop)
//   showExitView(url, appId)            the exit page: leave, stay, or more games
//   hideWebView()                       closes the page that shows
//   FBShare(url)                        the social network's share page for url
//   shareIt(descriptionCode)            the share sheet (desktop: store link to the clipboard)
// Call-backs: OpenLink(packageId), ExitApp(""), WebViewClosed("").
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Registry.h"

namespace rl {

class GameObject;

class HostBridge {
public:
    static constexpr const char* kBridgeClass = "com.kavro.webviewhandler.WebViewActivity";

    /// "moveTaskToBack" (desktop: minimises the window) and "finish" (quits).
    static bool callActivity(std::string_view method, const std::vector<Arg>& args = {});
    /// A static method of a bridge class. Unknown class or method: one error line,
    /// false. A failing call answers false too.
    static bool callStatic(std::string_view className, std::string_view method, const std::vector<Arg>& args = {});

    /// Sends a call-back to the receiver at the next frame (what the shell does).
    static void post(std::string method, std::string arg = {});
    /// Delivers queued call-backs now (the DeviceSystem calls it each frame).
    static void deliver();
    static std::size_t pendingCallbacks();

    /// Object that receives call-backs (by name, looked up at delivery).
    static const std::string& receiverName();
    static bool webViewShowing();   ///< a more-games page shows
    static bool exitViewShowing();  ///< the exit page shows
    static const std::string& preloadedExitLink();
    static const std::string& preloadedMoreGamesLink();
    /// The toast showing now; empty when none.
    static const std::string& currentToast();

    /// Exit page answers (the page's buttons call these; tests too).
    static void exitViewLeave();
    static void exitViewStay();
    static void exitViewMoreGames();

    /// Clears all state (between tests).
    static void reset();
    /// Advances the toast and the exit page by `dt` real seconds.
    static void update(float dt);
};

}  // namespace rl
