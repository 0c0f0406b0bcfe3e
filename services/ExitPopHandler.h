#pragma once
// The exit prompt on the back key (Escape on the desktop) while the menu page
// shows: the bridge's exit page when online with an exit link, else the game's
// own "leave?" popup. The back key again, or No, closes it; Yes quits.
#include "platform/core/Registry.h"

class ExitPopHandler : public rl::Component {
    RL_CLASS(ExitPopHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<ExitPopHandler>& b);
    static rl::Ref<ExitPopHandler> instance;

    rl::GameObject* ExitInNoNet = nullptr;  ///< the game's own exit popup
    rl::GameObject* PopUp = nullptr;        ///< its panel
    rl::GameObject* YesBtn = nullptr;
    rl::GameObject* NoBtn = nullptr;
    bool isNativeExtiOpened = false;

    /// The back key went down: what the prompt does with it.
    void BackKey();
    void YesClick();
    void NoClick();

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    bool listening() const;
};
