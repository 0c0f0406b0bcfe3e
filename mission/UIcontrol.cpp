/*
 * Resets the mission's shared counters and switches when created, prepares the screen at start,
 * and on physics steps counts an open resume offer down until it becomes the fail page.
 * Levelselected picks the mission's entry in the reward and soldier health tables. The counters
 * are static, so Levelshandler and Tutorial can set them without holding an object, and they go
 * through Obj only to have Settarget run.
 */
#include "mission/UIcontrol.h"

#include "game/GameClasses.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace {
// Has to match the name under which bind registers Settarget, since start schedules the call by
// this id.
const rl::NameId kSettargetId = rl::intern("Settarget");
}  // namespace

bool UIcontrol::Enableshoot = false;
bool UIcontrol::Enablezoom = false;
bool UIcontrol::CheckCrouch = false;
bool UIcontrol::CheckJump = false;
rl::Ref<UIcontrol> UIcontrol::Obj;
int UIcontrol::Leveltarget = 0;
// Kills of mission 1's enemy group while it is held back: Levelshandler::start sets it and
// Tutorial::Enabelallbuttons returns it to 0.
int UIcontrol::Waitingtarget = 0;
int UIcontrol::Noofenemieskilled = 0;
int UIcontrol::Noofheadshots = 0;
// Not reset in awake, because it says which mission is being played and must still hold the choice
// when the mission's objects start.
int UIcontrol::Levelselected = 1;

void UIcontrol::awake() {
    Obj = this;
    // Statics keep their values from the mission before, so they are cleared here. It is done in
    // awake rather than start because Levelshandler sets Waitingtarget and the spawners add to the
    // target in their own start; a later reset would wipe both.
    Leveltarget = 0;
    Waitingtarget = 0;
    Noofenemieskilled = 0;
    Noofheadshots = 0;
    Enableshoot = false;
    Enablezoom = false;
    CheckCrouch = false;
}

void UIcontrol::start() {
    // By the time "Settarget" runs every spawner of the active level set has
    // counted itself into the target.
    setScopePicture();
    invoke(kSettargetId, 1.0f);
    setAmbience(true);
    if (Chopperalertmessageobj) Chopperalertmessageobj->setActive(false);
    announce(PageType::InGame);
}

void UIcontrol::fixedUpdate() {
    if (Isresumepageopened) {
        timervalue -= rl::Time::fixedDeltaTime();
        // The fill is the share of time left: 1 when the offer opens with a full timer, 0.5 at
        // half time.
        setFill(Resumefillimg, timervalue / kResumeSeconds);
        if (timervalue <= 0) {
            // The timer is full again before the page changes, so an expired value is not left
            // behind for a later offer.
            timervalue = kResumeSeconds;
            HideResumepage();
            ShowLevelFail();
        }
    }
    // Developer shortcut (the launcher's --dev-keys): space completes the mission.
    // A frame can hold several physics steps; the key counts once per frame.
    if (rl::game::developerKeys() && rl::Input::getKeyDown(rl::Key::Space)) {
        const std::uint64_t frame = rl::Time::frameCount();
        // A key press reads as down for the whole frame. If frame 120 holds three physics steps,
        // the first stores 120 and completes the mission, and the other two find the same number
        // and do nothing.
        if (frame != m_devKeyFrame) {
            m_devKeyFrame = frame;
            ShowLevelComplete();
        }
    }
}

int UIcontrol::Levelreward() const {
    // Indexed by the mission number itself, unlike Levelhealth: mission 3 reads entry 3 here but
    // entry 2 there. With 11 entries, mission 10 is the last that pays and mission 11 gets 0.
    if (Levelselected < 0 || Levelselected >= int(LevelRewardvalues.size())) {
        rl::logError("UIcontrol: mission ", Levelselected, " is past the reward table (", LevelRewardvalues.size(),
                     " entries, entry 0 unused); it pays 0. Add an entry per mission to LevelRewardvalues");
        return 0;
    }
    return LevelRewardvalues[std::size_t(Levelselected)];
}

int UIcontrol::Levelhealth() const {
    const int index = Levelselected - 1;
    if (index < 0 || index >= int(LevelHealthvalues.size())) {
        // Falls back to the last entry, so a table of 50, 60, 80 gives mission 5 (index 4) 80. The
        // empty test has to come first because back() on an empty vector is undefined.
        const int fallback = LevelHealthvalues.empty() ? 100 : LevelHealthvalues.back();
        rl::logError("UIcontrol: mission ", Levelselected, " is past the soldier health table (",
                     LevelHealthvalues.size(), " entries); soldiers get ", fallback,
                     ". Add an entry per mission to LevelHealthvalues");
        return fallback;
    }
    return LevelHealthvalues[std::size_t(index)];
}

// The quoted names are the keys for scene data and calls by name, odd spellings included, so
// renaming a member here must leave its string as it is.
void UIcontrol::bind(rl::ClassBuilder<UIcontrol>& b) {
    b.field("Allcontrols", &UIcontrol::Allcontrols);
    b.field("Levelcompleteset", &UIcontrol::Levelcompleteset);
    b.field("Levelstatustitle", &UIcontrol::Levelstatustitle);
    b.field("Levelcompletespr", &UIcontrol::Levelcompletespr);
    b.field("Levelfailspr", &UIcontrol::Levelfailspr);
    b.field("Totalkills", &UIcontrol::Totalkills);
    b.field("Totalheadshots", &UIcontrol::Totalheadshots);
    b.field("Totalreward", &UIcontrol::Totalreward);
    b.field("Nextbuttontext", &UIcontrol::Nextbuttontext);
    b.field("Totalcoinstext", &UIcontrol::Totalcoinstext);
    b.field("Pauseset", &UIcontrol::Pauseset);
    b.field("Resumepageset", &UIcontrol::Resumepageset);
    b.field("Resumefillimg", &UIcontrol::Resumefillimg);
    b.field("Loadingset", &UIcontrol::Loadingset);
    b.field("Loadingtext", &UIcontrol::Loadingtext);
    b.field("RandomLoadingtexts", &UIcontrol::RandomLoadingtexts);
    // The two tables are laid out differently: mission 1 is entry 0 of the health values but entry
    // 1 of the reward values.
    b.field("LevelHealthvalues", &UIcontrol::LevelHealthvalues);
    b.field("LevelRewardvalues", &UIcontrol::LevelRewardvalues);
    b.field("Ambiencesource", &UIcontrol::Ambiencesource);
    b.field("Levelambiences", &UIcontrol::Levelambiences);
    b.field("Chopperalertmessageobj", &UIcontrol::Chopperalertmessageobj);
    b.field("Crosshair", &UIcontrol::Crosshair);
    b.field("Sniperscope", &UIcontrol::Sniperscope);
    b.field("Scopeset", &UIcontrol::Scopeset);
    b.field("Magnificationtext", &UIcontrol::Magnificationtext);
    b.field("Allsniperscopes", &UIcontrol::Allsniperscopes);
    b.field("Targettext", &UIcontrol::Targettext);
    b.field("Healthvalue", &UIcontrol::Healthvalue);
    b.field("Hiteffect", &UIcontrol::Hiteffect);
    b.field("Bloodlevel1", &UIcontrol::Bloodlevel1);
    b.field("Bloodlevel2", &UIcontrol::Bloodlevel2);
    b.field("Bloodlevel3", &UIcontrol::Bloodlevel3);
    b.field("Headshotobj", &UIcontrol::Headshotobj);
    b.field("Mapset", &UIcontrol::Mapset);
    b.field("Othersoundsource", &UIcontrol::Othersoundsource);
    // The order must follow soundcue::Cue, since a cue's number is its place in this list: entry 2
    // is MissionComplete.
    b.field("Othersoundclips", &UIcontrol::Othersoundclips);
    b.field("_slidervalue", &UIcontrol::_slidervalue);

    b.method<&UIcontrol::ShowLevelComplete>("ShowLevelComplete");
    b.method<&UIcontrol::ShowLevelFail>("ShowLevelFail");
    b.method<&UIcontrol::ShowResuemPage>("ShowResuemPage");
    b.method<&UIcontrol::Registerdeath>("Registerdeath");
    // Needed by the code as well as by scenes, because start schedules this method by name.
    b.method<&UIcontrol::Settarget>("Settarget");
    b.method<&UIcontrol::Showplayerhealth>("Showplayerhealth");
    b.method<&UIcontrol::Gotohomenow>("Gotohomenow");
    b.method<&UIcontrol::Gotohomewhenpopuclosed>("Gotohomewhenpopuclosed");
    b.method<&UIcontrol::Showpauseset>("Showpauseset");
    b.method<&UIcontrol::Hidepauseset>("Hidepauseset");
    b.method<&UIcontrol::Watchvideobuttonclicked>("Watchvideobuttonclicked");
    b.method<&UIcontrol::Resumegame>("Resumegame");
    b.method<&UIcontrol::HideResumepage>("HideResumepage");
    b.method<&UIcontrol::WatchvideGetReward>("WatchvideGetReward");
    b.method<&UIcontrol::_WatchvideGetReward>("_WatchvideGetReward");
    b.method<&UIcontrol::DisEngageallAgents>("DisEngageallAgents");
    b.method<&UIcontrol::EnableEngageallAgents>("EnableEngageallAgents");
    b.method<&UIcontrol::CheckCash>("CheckCash");
    b.method<&UIcontrol::Playothersoundsource>("Playothersoundsource");
    b.method<&UIcontrol::Showmoregamesfunc>("Showmoregamesfunc");
    bindControls(b);
}
