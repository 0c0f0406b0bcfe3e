#pragma once
// The daily reward popup: offered once per launch on the menu from the second
// launch on. It pays 1000 directly, or 2000 after a rewarded video; successive
// launches cycle through its look variants.
#include <vector>

#include "platform/core/Registry.h"
#include "services/ClaimButtons.h"

class Dailyrewardscript : public rl::Component {
    RL_CLASS(Dailyrewardscript, rl::Component)
public:
    static void bind(rl::ClassBuilder<Dailyrewardscript>& b);
    static rl::Ref<Dailyrewardscript> Obj;
    static constexpr int kClaimCash = 1000;
    static constexpr int kVideoCash = 2000;

    rl::GameObject* Root = nullptr;
    std::vector<rl::GameObject*> Rewardpopuptypes;  ///< look variants
    std::vector<rl::GameObject*> Allclaimsbuttons;
    int Sessioncount = 0;
    int Popuptype = 0;
    bool Popupopened = false;

    void EnableDailyrewardpopup();
    void Open();
    void ClaimRewardbuttonfunction();
    void Watchvideorewardbuttonfunction();
    void _Watchvideorewardbuttonfunction();
    void EnableAllcalimsbuttons();
    float timervalue() const { return m_buttons.timervalue; }

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void hide();
    services::ClaimButtons m_buttons;
};
