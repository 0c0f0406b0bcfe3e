/*
 * Carries the game's page, toast and share requests to static methods of the host's bridge class,
 * and takes the host's own calls through the method names registered in bind. Two flags hold which
 * host page is believed to be up. The show methods set them from the bridge's result; the back
 * key, the host's closing call-back and the poll in update clear them.
 */
#include "services/WebViewController.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/HostBridge.h"
#include "services/AdManager.h"
#include "services/ExitPopHandler.h"

rl::Ref<WebViewController> WebViewController::instance;

namespace {
bool bridge(std::string_view method, const std::vector<rl::Arg>& args = {}) {
    return rl::HostBridge::callStatic(rl::HostBridge::kBridgeClass, method, args);
}
}  // namespace

void WebViewController::bind(rl::ClassBuilder<WebViewController>& b) {
    b.method<&WebViewController::OpenLink>("OpenLink");
    b.method<&WebViewController::ExitApp>("ExitApp");
    b.method<&WebViewController::WebViewClosed>("WebViewClosed");
    b.method<&WebViewController::ShowMoreGames>("ShowMoreGames");
    b.method<&WebViewController::ShowToastMsg>("ShowToastMsg");
}

void WebViewController::awake() { instance = this; }
void WebViewController::onDestroy() {
    // Cleared only while it still points here, so a late destroy cannot wipe out a newer
    // controller that has registered itself.
    if (instance.get() == this) instance = nullptr;
}

void WebViewController::start() { bridge("SetToastObj", {rl::Arg(gameObject()->name())}); }

// The host closes its pages by itself too (the exit page's Stay): follow it.
void WebViewController::update() {
    // The poll only lowers flags. A page the host opens unasked stays unknown here, and the next
    // back key would ask for the exit page.
    if (showWebView && !rl::HostBridge::webViewShowing()) showWebView = false;
    if (showExitView && !rl::HostBridge::exitViewShowing()) showExitView = false;
}

void WebViewController::ShowToastMsg(std::string msg) {
    rl::logInfo("----------- callToShowToastMsg");
    bridge("ShowToastMessage", {rl::Arg(msg)});
}

void WebViewController::PreloadPages(const std::string& exitLink, const std::string& moreGamesLink) {
    bridge("LoadDummyExitView", {rl::Arg(exitLink)});
    bridge("LoadDummyMoreGamesView", {rl::Arg(moreGamesLink)});
}

void WebViewController::ShowMoreGames() {
    AdManager* m = AdManager::instance.get();
    if (!m || m->MgLink.empty()) return;
    // The flag takes the call's result, so a refused call does not leave a page marked as open
    // that the back key would then try to hide.
    showWebView = bridge("showMoreGamesView", {rl::Arg(m->MgLink), rl::Arg(rl::device::appIdentifier())});
}

void WebViewController::BackKey() {
    // One hide call serves both pages. The return matters: without it the press that closes a page
    // would go on and open the exit page.
    if (showWebView || showExitView) {
        bridge("hideWebView");
        showWebView = showExitView = false;
        return;
    }
    AdManager* m = AdManager::instance.get();
    if (!m) return;
    showExitView = bridge("showExitView", {rl::Arg(m->ExitLink), rl::Arg(rl::device::appIdentifier())});
}

bool WebViewController::FacebookShare(const std::string& url) { return bridge("FBShare", {rl::Arg(url)}); }
bool WebViewController::ShareIt(int descriptionCode) { return bridge("shareIt", {rl::Arg(descriptionCode)}); }

void WebViewController::OpenLink(std::string str) {
    rl::logInfo("---------- OpenLink=", str);
    // str is appended as it stands, so it has to be a bare package id and not a whole link.
    rl::device::openURL("market://details?id=" + str);
}

void WebViewController::ExitApp(std::string) {
    rl::logInfo("----------ExitApp---");
    // With an exit handler present, its Yes path decides how the game ends; quitting directly is
    // the fallback.
    if (ExitPopHandler* exit = ExitPopHandler::instance.get())
        exit->YesClick();
    else
        rl::device::quitApplication();
}

void WebViewController::WebViewClosed(std::string) {
    rl::logInfo("---------- WebViewClosed");
    showWebView = showExitView = false;
}
