#pragma once
// The social-buttons panel: one "follow us" button at a time, cycling through
// the networks the player has not followed yet, each paying its reward.
#include "platform/core/Registry.h"

namespace rl {
class Text;
}

class SocialBtnsController : public rl::Component {
    RL_CLASS(SocialBtnsController, rl::Component)
public:
    static void bind(rl::ClassBuilder<SocialBtnsController>& b);
    static rl::Ref<SocialBtnsController> instance;

    rl::GameObject* Panel = nullptr;
    rl::GameObject *FacebookBtn = nullptr, *YoutubeBtn = nullptr, *TwitterBtn = nullptr, *InstagramBtn = nullptr;
    rl::Text *FBCoinsTxt = nullptr, *YoutubeCoinsTxt = nullptr, *TwitterCoinsTxt = nullptr,
             *InstagramCoinsTxt = nullptr;
    int FBRewardCoins = 100, YoutubeRewardCoins = 100, TwitterRewardCoins = 100, InstagramRewardCoins = 100;
    int BtnType = 0;

    void Open();
    void Close();
    void Choose();
    void FacebookClick();
    void YoutubeClick();
    void TwitterClick();
    void InstagramClick();
    bool isOpen() const;

    void awake() override;
    void onDestroy() override;
};
