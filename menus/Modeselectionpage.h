#pragma once
// The mode selection: on to the mission list, to the day-and-night pop-up, or a
// random variant of the last chosen mission at once.
#include "menus/Menupanel.h"

class Modeselectionpage : public Menupanel {
    RL_CLASS(Modeselectionpage, Menupanel)
public:
    static void bind(rl::ClassBuilder<Modeselectionpage>& b);
    static rl::Ref<Modeselectionpage> Obj;

    void awake() override;

    void Modeselectionup();
    void ModeselectionDown();
    void ShowChallengeselection();
    void ShowDayNightmodeselection();
    /// Night in 59 of 99 draws, two-way in 5 of 9; then the upgrade page.
    void Multiplayerbuttonclick();
    void ShowMenunow();

    bool Backkey() override {
        ShowMenunow();
        return true;
    }
};
