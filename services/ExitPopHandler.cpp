/*
 * Decides what the back key does around leaving the game. Each frame update asks listening whether
 * the key is this component's business, and BackKey then passes it to the web bridge, closes the
 * game's own prompt or opens it. The flag isNativeExtiOpened links these steps: BackKey sets it,
 * NoClick clears it, and both listening and BackKey read it.
 */
#include "services/ExitPopHandler.h"

#include "platform/device/HostBridge.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"
#include "services/WebViewController.h"

rl::Ref<ExitPopHandler> ExitPopHandler::instance;

void ExitPopHandler::bind(rl::ClassBuilder<ExitPopHandler>& b) {
    b.field("ExitInNoNet", &ExitPopHandler::ExitInNoNet);
    b.field("PopUp", &ExitPopHandler::PopUp);
    b.field("YesBtn", &ExitPopHandler::YesBtn);
    b.field("NoBtn", &ExitPopHandler::NoBtn);
    b.method<&ExitPopHandler::YesClick>("YesClick");
    b.method<&ExitPopHandler::NoClick>("NoClick");
    b.method<&ExitPopHandler::BackKey>("BackKey");
}

void ExitPopHandler::awake() {
    instance = this;
    services::show(ExitInNoNet, false);
}

void ExitPopHandler::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

// The back key belongs to the menu scene's pages everywhere but on the main menu
// page (and while the prompt itself or a bridge page shows).
bool ExitPopHandler::listening() const {
    // An open prompt keeps the key whatever the page or connection, so that it can be closed
    // again.
    if (isNativeExtiOpened) return true;
    WebViewController* bridge = WebViewController::instance.get();
    if (bridge && (bridge->showWebView || bridge->showExitView)) return true;
    AdManager* m = AdManager::instance.get();
    if (!m || m->currentPage() != PageType::Menu || rl::SceneLoader::activeSceneIndex() != 1) return false;
    // Another active popup keeps the prompt from opening over it.
    return !AdManager::Checkanyactivepopupmethod();
}

void ExitPopHandler::update() {
    if (rl::Input::backPressed() && listening()) BackKey();
}

void ExitPopHandler::BackKey() {
    WebViewController* bridge = WebViewController::instance.get();
    AdManager* m = AdManager::instance.get();
    const bool bridgePage = bridge && (bridge->showWebView || bridge->showExitView);
    // A bridge page already on screen stands in for the online test, so it still gets the key
    // after the connection drops. The own prompt must be closed for this branch; otherwise a back
    // press while online would go to the bridge instead of dismissing the prompt.
    if ((AdManager::isWifi_OR_Data_Availble() || bridgePage) && !isNativeExtiOpened && m && !m->ExitLink.empty() &&
        bridge) {
        bridge->BackKey();
        return;
    }
    if (isNativeExtiOpened) {
        NoClick();
        return;
    }
    services::show(ExitInNoNet, true);
    services::panelEntrance(PopUp);
    services::buttonEntrance(YesBtn, 0.4f);
    services::buttonEntrance(NoBtn, 0.5f);
    // Set last, and it turns the next back press into NoClick.
    isNativeExtiOpened = true;
}

void ExitPopHandler::NoClick() {
    services::show(ExitInNoNet, false);
    isNativeExtiOpened = false;
}

void ExitPopHandler::YesClick() {
    // On the desktop moveTaskToBack minimises the window and finish ends the run;
    // a failing call leaves the game running.
    if (!rl::HostBridge::callActivity("moveTaskToBack", {rl::Arg(true)})) return;
    rl::HostBridge::callActivity("finish");
}
