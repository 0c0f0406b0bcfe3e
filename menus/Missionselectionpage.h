#pragma once
// The mission list: the game's 35 missions in a scrolling row, each shown locked
// or open; an open one is chosen and the upgrade page follows.
#include <vector>

#include "menus/Menupanel.h"
#include "platform/ui/Controls.h"

class Missionselectionpage : public Menupanel {
    RL_CLASS(Missionselectionpage, Menupanel)
public:
    static void bind(rl::ClassBuilder<Missionselectionpage>& b);

    /// Missions the list and its scroll position are made for.
    static constexpr int kMissions = 35;
    static rl::Ref<Missionselectionpage> Obj;

    std::vector<rl::GameObject*> Totallocks;    ///< lock marker per mission, in mission order
    std::vector<rl::GameObject*> Totalunlocks;  ///< open marker per mission, same order
    rl::Scrollbar* _scrollrectref = nullptr;    ///< the list's scroll bar, 0..1
    rl::Color Colorvalue = rl::Color::white();  ///< tint of the menu's animated background here

    void awake() override;
    /// Sets the scroll position again on the first frame after opening: the list
    /// that starts with the page would otherwise put the bar back where it is.
    void update() override;

    void Missionselectionup();
    void MissionselectionDown();
    /// The button of mission Number + 1 (Number counts from 0).
    void Challengeclicked(int Number);
    void ShowUpgradepage();
    void ShowMenunow();
    void Showmodenow();
    /// Each mission shown locked or open from the stored number of open missions.
    void CheckAllLevels();

    bool Backkey() override {
        ShowMenunow();
        return true;
    }

private:
    float m_scroll = -1;  // scroll bar value to set again next frame; < 0 = none
};
