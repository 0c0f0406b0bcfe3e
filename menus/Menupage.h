#pragma once
// The menu page, and the owner of what every page of the menu scene shares: the
// fade object, the click sound, the two music loops, the background picture and
// the animated background, and the flags that remember how the player reached
// the upgrade page (they live for the running app and outlast the menu scene).
#include <memory>

#include "menus/Menupanel.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Graphic.h"

class Menupage : public Menupanel {
    RL_CLASS(Menupage, Menupanel)
public:
    static void bind(rl::ClassBuilder<Menupage>& b);

    static rl::Ref<Menupage> Obj;
    static bool Isstarted;               ///< the menu scene has been shown once since launch
    static bool Checkistwoway;           ///< the two-way variant was chosen
    static bool Missionmode;             ///< cleared when the mode selection opens
    static bool Nightmode;               ///< the night variant was chosen: missions play at night
    static bool IsMultiplayer;           ///< the upgrade page was reached by the random-mode button
    static bool IsFromChallengespage;    ///< ... from the mission selection
    static bool IsFromDayNightmodepage;  ///< ... from the day-and-night pop-up

    rl::Animator* Bganim = nullptr;     ///< the animated background; its object carries an image
    rl::GameObject* Fadeobj = nullptr;  ///< shown behind a closing page; it hides itself
    rl::AudioSource* AudiosourceMenu = nullptr;
    rl::AudioSource* Selectionaudiosource = nullptr;
    rl::Image* Bgimage = nullptr;
    std::shared_ptr<rl::Sprite> Normlabg, Levelsbg, Upgradebg;
    rl::GameObject* Loadingset = nullptr;
    rl::AudioSource* Butttonsound = nullptr;
    rl::Color Colorvalue = rl::Color::white();  ///< tint of the animated background on this page

    // ---- shared by every page (each does nothing without a menu page) ----
    static void Showfadeobj();
    /// The click; a second click in the same frame restarts it rather than doubling it.
    static void Playbuttonsound();
    /// The animated background runs (true) or stands still (false), tinted `colorvalue`.
    static void BganimStatus(bool status, rl::Color colorvalue);
    /// The menu music (true) or the selection music (false) is heard; both keep playing.
    static void Menumusic(bool menu);
    /// The background picture, shown; a null picture keeps the current one.
    static void Showbackground(const std::shared_ptr<rl::Sprite>& picture);
    static void Hidebackground();

    void awake() override;
    void start() override;

    void Menupageup();
    void MenupageDown();
    /// Mission selection in 0.5 s; this page closes.
    void ShowChallengespage();
    /// Mode selection in 0.5 s; this page closes.
    void ShowModesnow();
    /// Upgrade page in 0.5 s; this page closes.
    void ShowUpgradenow();
    /// Settings pop-up at once, over this page.
    void ShowSettingsnow();
};
