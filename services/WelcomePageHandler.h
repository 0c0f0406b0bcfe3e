#pragma once
// The first-launch welcome page: a cash gift, the terms and the privacy policy.
// It opens on every start until the player accepts; the gift can be claimed once
// per run until then.
#include "platform/core/Registry.h"

namespace rl {
class Button;
class Text;
}  // namespace rl

class WelcomePageHandler : public rl::Component {
    RL_CLASS(WelcomePageHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<WelcomePageHandler>& b);
    static rl::Ref<WelcomePageHandler> instance;

    rl::GameObject* Root = nullptr;
    rl::GameObject* PopUp = nullptr;
    rl::Button* ClaimBtn = nullptr;
    rl::Text* Desc = nullptr;

    void Open();
    void claimBtnClick();
    void Acceptbuttonclicked();
    void Closeappclicked();
    void Termsbuttonclicked();
    void Privacypolicyclicked();
    void Close();
    bool isOpen() const;

    void awake() override;
    void onDestroy() override;
};
