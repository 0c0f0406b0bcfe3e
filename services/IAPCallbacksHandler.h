#pragma once
// Pays the service layer's cash rewards and settles recorded video rewards. Every
// payment goes through Upgradepage::Addcash.
#include "platform/core/Registry.h"
#include "services/AdManager.h"

class IAPCallbacksHandler : public rl::Component {
    RL_CLASS(IAPCallbacksHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<IAPCallbacksHandler>& b);

    /// Cash += coins; the coins-claim popup opens unless the reward is the welcome
    /// gift or the coins-claim popup's own extra video.
    static void AddCoins(int coins, AdManager::RewardDescType rewardDescType, AdManager::RewardType rewardType);
    /// Settles the reward recorded with AdManager::ShowRewardVideo.
    static void VideoRewardCallback(bool isRewarded);
};
