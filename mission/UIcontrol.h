#pragma once
// The mission controller: the state of one mission (which mission, the kill
// target and count, the on-screen input flags the guns and the body read) and
// its endings: the mission-complete page, the resume offer after a death and the
// mission-failed page, plus pausing and going back to the menu scene.
//
// Files: UIcontrol.cpp (lifecycle, class-wide state, tables, developer keys),
// UIcontrol_pages.cpp (complete, resume, fail, pause, going home, videos),
// UIcontrol_hud.cpp (texts, pictures and sound cues on screen),
// UIcontrol_controls.cpp (the on-screen buttons: fire, zoom, crouch, jump, the
// sensitivity slider, and the mission-1 tutorial steps they advance).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mission/AdvertLink.h"
#include "platform/audio/Audio.h"
#include "platform/core/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"

class UIcontrol : public rl::Component {
    RL_CLASS(UIcontrol, rl::Component)
public:
    static void bind(rl::ClassBuilder<UIcontrol>& b);
    /// The by-name operations of the on-screen controls; called from bind().
    static void bindControls(rl::ClassBuilder<UIcontrol>& b);

    // ---- shared mission state (class-wide) ----
    static bool Enableshoot;  ///< the fire button is held
    static bool Enablezoom;   ///< the gun is zoomed
    static bool CheckCrouch;  ///< the player crouches
    static bool CheckJump;    ///< the jump button is held; not reset with a new controller
    static rl::Ref<UIcontrol> Obj;
    static int Leveltarget;  ///< kills needed; each spawner adds 1 when it starts
    /// Enemies of the level set held back (mission 1's group, until the tutorial lets it
    /// go): the counter shows them in the target before they count themselves in.
    static int Waitingtarget;
    static int Noofenemieskilled;
    static int Noofheadshots;
    static int Levelselected;  ///< mission number, from 1; survives scene changes

    /// Seconds the resume offer waits for the video before the mission fails.
    static constexpr float kResumeSeconds = 5.0f;
    /// Hit points the player gets back from the resume video.
    static constexpr float kResumeHitpoints = 50.0f;
    /// Deaths of one mission that still get the resume offer; the next one fails.
    static constexpr int kResumesAllowed = 2;

    // ---- pages (scene references) ----
    rl::GameObject* Allcontrols = nullptr;
    rl::GameObject* Levelcompleteset = nullptr;
    rl::Image* Levelstatustitle = nullptr;
    std::shared_ptr<rl::Sprite> Levelcompletespr;
    std::shared_ptr<rl::Sprite> Levelfailspr;
    rl::Text* Totalkills = nullptr;
    rl::Text* Totalheadshots = nullptr;
    rl::Text* Totalreward = nullptr;
    rl::Text* Nextbuttontext = nullptr;
    rl::Text* Totalcoinstext = nullptr;
    rl::GameObject* Pauseset = nullptr;
    rl::GameObject* Resumepageset = nullptr;
    rl::Image* Resumefillimg = nullptr;
    rl::GameObject* Loadingset = nullptr;
    rl::Text* Loadingtext = nullptr;
    std::vector<std::string> RandomLoadingtexts;
    /// Soldier health per mission, index = mission number - 1.
    std::vector<int> LevelHealthvalues;
    /// Cash reward per mission, index = the mission number itself (entry 0 unused).
    std::vector<int> LevelRewardvalues;
    /// The spawned soldiers (their `AIproperties`), added and removed by the spawners.
    std::vector<rl::Ref<rl::Component>> AllAIagents;
    int Resumecount = 0;  ///< deaths in this mission
    bool Isresumepageopened = false;
    float timervalue = kResumeSeconds;  ///< seconds left on the resume countdown (physics-step time)
    rl::AudioSource* Ambiencesource = nullptr;
    /// The ambience of each mission's map, by mission number - 1; a mission past the
    /// list keeps the source's own clip.
    std::vector<std::shared_ptr<rl::AudioClip>> Levelambiences;
    rl::GameObject* Chopperalertmessageobj = nullptr;

    // ---- heads-up display (scene references) ----
    rl::Image* Crosshair = nullptr;
    rl::Image* Sniperscope = nullptr;
    /// Shown with the scope picture: the dark surround beside it, the zoom slider
    /// and the magnification read-out (`Magnificationtext`).
    rl::GameObject* Scopeset = nullptr;
    rl::Text* Magnificationtext = nullptr;
    /// Shows or hides the scope picture and everything shown with it (the guns call it).
    void Showscope(bool on);
    std::vector<std::shared_ptr<rl::Sprite>> Allsniperscopes;  ///< by gun index
    rl::Text* Targettext = nullptr;
    rl::Image* Healthvalue = nullptr;  ///< fill = hit points / PlayerLink::kFullHitpoints
    rl::Image* Hiteffect = nullptr;    ///< blood overlay, shown by the player body
    std::shared_ptr<rl::Sprite> Bloodlevel1, Bloodlevel2, Bloodlevel3;
    rl::GameObject* Headshotobj = nullptr;
    rl::GameObject* Mapset = nullptr;
    rl::AudioSource* Othersoundsource = nullptr;
    std::vector<std::shared_ptr<rl::AudioClip>> Othersoundclips;
    rl::Slider* _slidervalue = nullptr;

    // ---- lifecycle ----
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    /// Desktop keys: Z taps the zoom button.
    void update() override;

    // ---- mission flow (by name too) ----
    void ShowLevelComplete();
    void ShowLevelFail();
    void ShowResuemPage();
    /// A death of the player: the first two open the resume offer, the third fails
    /// the mission. Counts into `Resumecount`.
    void Registerdeath();
    void Gotohomenow();
    void Gotohomewhenpopuclosed();
    void Showpauseset();
    void Hidepauseset();
    void Watchvideobuttonclicked();
    void Resumegame();
    void HideResumepage();
    void WatchvideGetReward();
    void _WatchvideGetReward();
    void DisEngageallAgents();
    void EnableEngageallAgents();
    void Showmoregamesfunc();

    // ---- on-screen controls (bound to the buttons' press and release) ----
    /// Fire pressed: `Enableshoot` on, the stick remembers the finger on the button.
    void Shootnow();
    /// Fire released: `Enableshoot` off, the fire finger forgotten.
    void Stopshootnow();
    /// Zoom pressed: toggles `Enablezoom`; the crosshair shows only unzoomed.
    void CheckZoomstatus();
    /// Crouch pressed: toggles `CheckCrouch` and moves the camera rig to match.
    void CheckCrouchStatus();
    /// Jump pressed: stands up when crouched, else holds `CheckJump` on.
    void CheckJumpfunc();
    /// Jump released: `CheckJump` off.
    void DisableJumpe();
    /// The sensitivity slider moved: a diagnostic line with its value.
    void CheckSlidervalue();

    // ---- heads-up display ----
    /// Hit points above which the blood overlay after a hit is Bloodlevel1, above
    /// which Bloodlevel2; at or below the second it is Bloodlevel3.
    static constexpr float kBloodLevel1Above = 60;
    static constexpr float kBloodLevel2Above = 30;
    /// The player's health on screen after a hit (the body reports it): the health bar
    /// and the blood overlay. The overlay object should carry a self-switching helper.
    void Showplayerhealth(float hitpoints);
    /// The health bar alone: full at PlayerLink::kFullHitpoints.
    void Showhealthbar(float hitpoints);
    /// Counts a kill of the mission and shows the counter; true when that kill
    /// reached the target. Every receiver that decides a kill calls this.
    static bool Countkill();
    void Settarget();
    void CheckCash();
    /// Plays cue `indexvalue` (a soundcue::Cue, mission/SoundCues.h) of Othersoundclips.
    void Playothersoundsource(int indexvalue);

    /// Soldier health of the selected mission; a mission past the table logs an
    /// error and gets the last entry (100 when the table is empty).
    int Levelhealth() const;
    /// Cash reward of the selected mission; a mission past the table logs an error
    /// and pays 0.
    int Levelreward() const;
    /// Stores a completed mission: the first completion of the newest open mission
    /// opens the next one and pays `reward`, both in one store transaction (a crash
    /// keeps both or neither). True when it paid.
    static bool recordCompletion(int mission, int reward);

private:
    std::uint64_t m_devKeyFrame = ~std::uint64_t(0);
    bool m_padFiring = false, m_padZooming = false;
    /// The pad's triggers and buttons, like the on-screen controls (from update()).
    void padControls();
    /// While the scope is up the main camera draws only inside its lens (from update()).
    void fitViewToScope();
    void levelCompleteShown();
    void announce(PageType page) const;
    void showResultPage(bool complete);
    // Widget access, kept in UIcontrol_hud.cpp; each skips a missing widget.
    static void setText(rl::Text* t, const std::string& s);
    static std::string getText(const rl::Text* t);
    static void setFill(rl::Image* img, float fill);
    static void setImageEnabled(rl::Image* img, bool on);
    void setTitle(const std::shared_ptr<rl::Sprite>& sprite);
    void setAmbience(bool playing);
    void setScopePicture();
    void showCrosshair(bool on);
};
