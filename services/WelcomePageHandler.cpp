/*
 * Shows the welcome page and routes its buttons, which are bound by name. Claiming and accepting
 * both end in Close, which hides the page and has the advert manager load the first scene. They
 * differ in what they leave behind: a claim adds coins and locks its button, while accepting
 * stores the preference that lets later code move on to the menu.
 */
#include "services/WelcomePageHandler.h"

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Controls.h"
#include "services/AdManager.h"
#include "services/ExitPopHandler.h"
#include "services/IAPCallbacksHandler.h"
#include "services/PopupMotion.h"

rl::Ref<WelcomePageHandler> WelcomePageHandler::instance;

void WelcomePageHandler::bind(rl::ClassBuilder<WelcomePageHandler>& b) {
    b.field("Root", &WelcomePageHandler::Root);
    b.field("PopUp", &WelcomePageHandler::PopUp);
    b.field("ClaimBtn", &WelcomePageHandler::ClaimBtn);
    b.field("Desc", &WelcomePageHandler::Desc);
    b.method<&WelcomePageHandler::claimBtnClick>("claimBtnClick");
    b.method<&WelcomePageHandler::Acceptbuttonclicked>("Acceptbuttonclicked");
    b.method<&WelcomePageHandler::Closeappclicked>("Closeappclicked");
    b.method<&WelcomePageHandler::Termsbuttonclicked>("Termsbuttonclicked");
    b.method<&WelcomePageHandler::Privacypolicyclicked>("Privacypolicyclicked");
    b.method<&WelcomePageHandler::Close>("Close");
}

void WelcomePageHandler::awake() {
    instance = this;
    services::show(Root, false);
}

void WelcomePageHandler::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool WelcomePageHandler::isOpen() const { return services::shown(Root); }

void WelcomePageHandler::Open() {
    rl::logError("----------- welcomegift open");
    services::show(Root, true);
    services::panelEntrance(PopUp);
}

void WelcomePageHandler::claimBtnClick() {
    // The button's own state is the record of the claim. A repeated call returns here, before the
    // coins and before Close, so it does not load the first scene a second time.
    if (ClaimBtn && !ClaimBtn->interactable) return;  // once per run
    AdManager* m = AdManager::instance.get();
    // Without an advert manager the gift is 0 coins, but the rest of the claim still runs.
    IAPCallbacksHandler::AddCoins(m ? m->WelcomeGiftReward : 0, AdManager::RewardDescType::WelcomeGift,
                                  AdManager::RewardType::WelcomeGift);
    if (ClaimBtn) ClaimBtn->setInteractable(false);
    Close();
}

void WelcomePageHandler::Acceptbuttonclicked() {
    // Stored as the text "true", the exact word XMLLoadHandler::mayHandOver compares with. It is
    // written before Close so that it is already in place when the first scene is loaded.
    rl::prefs::setString("IsGotWelcomeGift", "true");
    Close();
}

void WelcomePageHandler::Closeappclicked() {
    if (ExitPopHandler* exit = ExitPopHandler::instance.get()) exit->YesClick();
}

void WelcomePageHandler::Termsbuttonclicked() {
    if (AdManager* m = AdManager::instance.get()) m->Termsofserviceuttonfunction();
}

void WelcomePageHandler::Privacypolicyclicked() {
    if (AdManager* m = AdManager::instance.get()) m->Privacypolicybuttonfunction();
}

void WelcomePageHandler::Close() {
    // Root is hidden before the scene load is asked for. With no manager the page just closes.
    services::show(Root, false);
    if (AdManager* m = AdManager::instance.get()) m->LoadFirstScene();
}
