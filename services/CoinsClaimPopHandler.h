#pragma once
// The coins-claim popup: says how much cash a reward paid and offers one more
// video for extra cash. Its close button only appears after the amount has been
// on screen a while.
#include "platform/core/Registry.h"
#include "services/AdManager.h"

namespace rl {
class Text;
}

class CoinsClaimPopHandler : public rl::Component {
    RL_CLASS(CoinsClaimPopHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<CoinsClaimPopHandler>& b);
    static rl::Ref<CoinsClaimPopHandler> instance;

    rl::GameObject* Root = nullptr;
    rl::GameObject* PopUp = nullptr;
    rl::GameObject* CloseBtn = nullptr;
    rl::Text* Desc = nullptr;        ///< title
    rl::Text* RewardDesc = nullptr;  ///< amount

    /// Title of each reward description ("" = leave the title as it is).
    static const char* titleFor(AdManager::RewardDescType t);

    void Open(int Coins, AdManager::RewardDescType rewardType);
    void Close();
    void WatchVideoClick();
    void _WatchVideoClick();
    bool isOpen() const;

    void awake() override;
    void onDestroy() override;
};
