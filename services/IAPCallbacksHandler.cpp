/*
 * Credits coins and decides whether the player sees the claim popup. VideoRewardCallback looks up
 * the reward type and amount held by AdManager and pays coin rewards through AddCoins, which other
 * classes also call directly.
 */
#include "services/IAPCallbacksHandler.h"

#include "menus/Upgradepage.h"
#include "platform/core/Log.h"
#include "services/CoinsClaimPopHandler.h"

void IAPCallbacksHandler::bind(rl::ClassBuilder<IAPCallbacksHandler>&) {}

void IAPCallbacksHandler::AddCoins(int coins, AdManager::RewardDescType rewardDescType,
                                   AdManager::RewardType rewardType) {
    Upgradepage::Addcash(coins);
    // The cash is already added, so returning here skips just the popup. For WatchVideoAgain that
    // stops the claim popup from reopening itself after its own extra video.
    if (rewardType == AdManager::RewardType::WelcomeGift || rewardType == AdManager::RewardType::WatchVideoAgain)
        return;
    if (CoinsClaimPopHandler* popup = CoinsClaimPopHandler::instance.get()) popup->Open(coins, rewardDescType);
}

void IAPCallbacksHandler::VideoRewardCallback(bool isRewarded) {
    if (!isRewarded) return;
    AdManager* m = AdManager::instance.get();
    // Type and amount live in the manager, so without it nothing is paid.
    if (!m) return;
    switch (m->VideoRewardType) {
        case AdManager::RewardType::Coins:
            rl::logInfo("------ Give coins as reward");
            AddCoins(m->VideoRewardCoins, AdManager::RewardDescType::WatchVideo, AdManager::RewardType::Coins);
            break;
        case AdManager::RewardType::DoubleCoins:
            rl::logInfo("----- Give Double coins as reward");
            break;
        case AdManager::RewardType::Resume:
            rl::logInfo("----- Resume Game play");
            break;
        default:
            break;
    }
}
