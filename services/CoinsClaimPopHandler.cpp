/*
 * Shows the coins a reward paid and lets the player earn more with another video.
 * IAPCallbacksHandler::AddCoins reaches Open through the shared instance, which awake sets. A
 * click on the video button goes through AD_Wrapper, and its callback pays through AddCoins again
 * and closes the popup.
 */
#include "services/CoinsClaimPopHandler.h"

#include <string>

#include "platform/ui/Graphic.h"
#include "services/AD_Wrapper.h"
#include "services/IAPCallbacksHandler.h"
#include "services/PopupMotion.h"

rl::Ref<CoinsClaimPopHandler> CoinsClaimPopHandler::instance;

void CoinsClaimPopHandler::bind(rl::ClassBuilder<CoinsClaimPopHandler>& b) {
    b.field("Root", &CoinsClaimPopHandler::Root);
    b.field("PopUp", &CoinsClaimPopHandler::PopUp);
    b.field("CloseBtn", &CoinsClaimPopHandler::CloseBtn);
    b.field("Desc", &CoinsClaimPopHandler::Desc);
    b.field("RewardDesc", &CoinsClaimPopHandler::RewardDesc);
    b.method<&CoinsClaimPopHandler::Close>("Close");
    b.method<&CoinsClaimPopHandler::WatchVideoClick>("WatchVideoClick");
}

void CoinsClaimPopHandler::awake() {
    instance = this;
    services::show(Root, false);
}

void CoinsClaimPopHandler::onDestroy() {
    // Clears the shared pointer just when it still names this object, so a newer popup that
    // registered itself in awake is not unregistered by the old one going away.
    if (instance.get() == this) instance = nullptr;
}

const char* CoinsClaimPopHandler::titleFor(AdManager::RewardDescType t) {
    switch (t) {
        case AdManager::RewardDescType::WatchVideo:
            return "Thank you for Watching!";
        case AdManager::RewardDescType::Sharing:
            return "Thank you for Sharing!";
        case AdManager::RewardDescType::Rating:
            return "Thank you for Rating!";
        default:
            return "";
    }
}

bool CoinsClaimPopHandler::isOpen() const { return services::shown(Root); }

void CoinsClaimPopHandler::Open(int Coins, AdManager::RewardDescType rewardType) {
    services::show(Root, true);
    // titleFor has no text for the welcome gift, so the title is left untouched there instead of
    // being blanked.
    if (Desc && rewardType != AdManager::RewardDescType::WelcomeGift) Desc->setText(titleFor(rewardType));
    if (RewardDesc) RewardDesc->setText("Your reward " + std::to_string(Coins) + " Coins");
    services::panelEntrance(PopUp);
    services::buttonEntrance(CloseBtn, 2.5f);
}

void CoinsClaimPopHandler::Close() { services::show(Root, false); }

void CoinsClaimPopHandler::WatchVideoClick() {
    AD_Wrapper* ads = AD_Wrapper::instance.get();
    if (!ads) return;
    // The callback may run after this popup is gone, so it holds a Ref and checks it before use
    // rather than capturing a bare this.
    rl::Ref<CoinsClaimPopHandler> self = this;
    ads->ShowRewarded([self] {
        if (CoinsClaimPopHandler* p = self.get()) p->_WatchVideoClick();
    });
}

void CoinsClaimPopHandler::_WatchVideoClick() {
    AdManager* m = AdManager::instance.get();
    const int coins = m ? m->RewardToWatchAnotherVideo : 0;
    // The WatchVideoAgain type makes AddCoins pay without calling Open, so the popup is not
    // reopened just before Close. Without a manager the amount is 0.
    IAPCallbacksHandler::AddCoins(coins, AdManager::RewardDescType::WatchVideo, AdManager::RewardType::WatchVideoAgain);
    if (m) m->ShowToast(std::to_string(coins) + " coins added successfully");
    Close();
}
