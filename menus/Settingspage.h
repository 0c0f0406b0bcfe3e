#pragma once
// The settings pop-up over the menu page: all sound on or off (the listener's
// volume, which every scene shares), and the maker's privacy policy and terms of
// service, which the advert manager opens in the system browser (its addresses
// are settings; with no advert manager the buttons only click); and the player's
// own settings (look, layout, captions, colours, text size, eco mode, pad aim
// help), each a button that steps through its values and shows the one in force.
#include <vector>

#include "menus/Menupanel.h"

class Settingspage : public Menupanel {
    RL_CLASS(Settingspage, Menupanel)
public:
    static void bind(rl::ClassBuilder<Settingspage>& b);
    static rl::Ref<Settingspage> Obj;
    /// All sound is off; held for the running app.
    static bool IsMute;

    rl::GameObject* Soundon = nullptr;   ///< turns sound on; shown while muted
    rl::GameObject* Soundoff = nullptr;  ///< turns sound off; shown while sound is on
    /// The caption of each setting's button, in Gamesettings::Option order.
    std::vector<rl::GameObject*> Optionlabels;

    void awake() override;

    void Settingsup();
    void SettingsDown();
    void ShowMenunow();
    void Soundonfunc();
    void Soundofffunc();
    void Privacybuttonclicked();
    void Termsandconditionclicked();
    /// One of the two sound buttons, by `IsMute`; then the click.
    void CheckSoundStatus();
    /// Steps setting `option` (a Gamesettings::Option) to its next value, stores it and
    /// shows it on its button; then the click.
    void Cyclesetting(int option);
    /// Writes every setting's value on its button.
    void Showsettings();

    bool Backkey() override {
        SettingsDown();
        return true;
    }
};
