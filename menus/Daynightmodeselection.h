#pragma once
// The day-and-night pop-up: day or night, each one-way or two-way, then the
// upgrade page. The mission scene dresses the chosen mission for the night.
#include "menus/Menupanel.h"

class Daynightmodeselection : public Menupanel {
    RL_CLASS(Daynightmodeselection, Menupanel)
public:
    static void bind(rl::ClassBuilder<Daynightmodeselection>& b);
    static rl::Ref<Daynightmodeselection> Obj;

    rl::GameObject* Daymodeoneway = nullptr;
    rl::GameObject* Daymodetwoway = nullptr;
    rl::GameObject* Nightmodeoneway = nullptr;
    rl::GameObject* Nightmodetwoway = nullptr;

    void awake() override;

    void Daynightpopup();
    void DaynightpopDown();
    /// `status` 0 for day, 1 for night.
    void Onewayclicked(int status);
    void Twowayclicked(int status);
    void Showupgradenow();
    void Showmodespage();

    bool Backkey() override {
        Showmodespage();
        return true;
    }
};
