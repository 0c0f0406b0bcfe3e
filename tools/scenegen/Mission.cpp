// The mission controller object: UIcontrol with its pages, display, tips, sound
// cues and per-mission tables, the control mode (GameVar), the level handler over
// the 35 level sets, and the two sound sources (cues and ambience).
//
// The objects it points at are made by Hud.cpp ("hud/..." ids) and Pages.cpp
// ("pages/..." ids); the loader resolves references once every object exists.
#include <string>
#include <vector>

#include "Ids.h"
#include "Sections.h"
#include "mission/SoundCues.h"
#include "tables/Tables.h"

namespace {

// Cash paid on the first completion of each mission, indexed by the mission
// number itself (entry 0 is never read).
std::vector<int> rewardTable(const tables::Tables& t) {
    std::vector<int> r(1, 0);
    for (const tables::Mission& m : t.missions) r.push_back(m.reward);
    return r;
}

// Soldier hit points per mission, indexed by mission number - 1.
std::vector<int> healthTable(const tables::Tables& t) {
    std::vector<int> h;
    for (const tables::Mission& m : t.missions) h.push_back(m.soldierHealth);
    return h;
}

const std::vector<std::string> kTips = {
    "Aim for the head: a head shot kills at once.",
    "Crouch behind cover to make yourself a smaller target.",
    "Zoom in to see distant enemies, zoom out to move faster.",
    "Reload between fights, not in the middle of one.",
    "Upgrade your rifle in the shop to take down tougher soldiers.",
    "Watch the mini-map: red marks are enemies.",
    "When the helicopter comes, hit it hard before it hits you.",
    "Lower the sensitivity with the slider for steadier aiming.",
};

// The sound cues in UIcontrol's order.
std::vector<std::string> cueClips() { return {std::begin(soundcue::kClips), std::end(soundcue::kClips)}; }

}  // namespace

void buildMissionController(sg::Scene& s, const tables::Tables& tables) {
    sg::Node& mc = s.root("Mission controller", ids::kMissionController);

    sg::Comp& ui = mc.add("UIcontrol");
    ui.ref("Allcontrols", "hud/allcontrols");
    ui.ref("Levelcompleteset", "pages/result");
    ui.ref("Levelstatustitle", "pages/result/title", "Image");
    ui.set("Levelcompletespr", "ui/title_complete.png");
    ui.set("Levelfailspr", "ui/title_failed.png");
    ui.ref("Totalkills", "pages/result/kills", "Text");
    ui.ref("Totalheadshots", "pages/result/headshots", "Text");
    ui.ref("Totalreward", "pages/result/reward", "Text");
    ui.ref("Nextbuttontext", "pages/result/next/label", "Text");
    ui.ref("Totalcoinstext", "pages/result/cash", "Text");
    ui.ref("Pauseset", "pages/pause");
    ui.ref("Resumepageset", "pages/resume");
    ui.ref("Resumefillimg", "pages/resume/ring", "Image");
    ui.ref("Loadingset", "pages/loading");
    ui.ref("Loadingtext", "pages/loading/tip", "Text");
    ui.set("RandomLoadingtexts", kTips);
    ui.set("LevelHealthvalues", healthTable(tables));
    ui.set("LevelRewardvalues", rewardTable(tables));
    ui.ref("Ambiencesource", ids::kMissionController + "/ambience", "AudioSource");
    std::vector<std::string> ambiences;
    for (const tables::Mission& m : tables.missions) ambiences.push_back(tables.kind(m.kind)->ambience);
    ui.set("Levelambiences", ambiences);
    ui.ref("Chopperalertmessageobj", "hud/chopper_alert");

    ui.ref("Crosshair", "hud/crosshair", "Image");
    ui.ref("Sniperscope", "hud/scope", "Image");
    ui.ref("Scopeset", "hud/scopeset");
    ui.ref("Magnificationtext", "hud/scopeset/readout", "Text");
    std::vector<std::string> scopes;
    for (const tables::Gun& g : tables.guns) scopes.push_back(g.scope);
    ui.set("Allsniperscopes", scopes);
    ui.ref("Targettext", "hud/kills/text", "Text");
    ui.ref("Healthvalue", "hud/health/fill", "Image");
    ui.ref("Hiteffect", "hud/blood", "Image");
    ui.set("Bloodlevel1", "ui/blood_1.png");
    ui.set("Bloodlevel2", "ui/blood_2.png");
    ui.set("Bloodlevel3", "ui/blood_3.png");
    ui.ref("Headshotobj", "hud/headshot");
    ui.ref("Mapset", "hud/minimap");
    ui.ref("Othersoundsource", ids::kMissionController, "AudioSource");
    ui.set("Othersoundclips", cueClips());
    ui.ref("_slidervalue", "hud/sensitivity", "Slider");

    // Touch controls on the phone; the desktop build plays with the mouse.
    mc.add("GameVar").set("Is_Test", false);

    // The enemy group of mission 1 waits for the tutorial; the group is made here
    // when the level section has not made one, so mission 1's soldiers go under it.
    const std::string level1Enemies = ids::levelSet(1) + "/enemies";
    if (!s.find(level1Enemies))
        if (sg::Node* level1 = s.find(ids::levelSet(1))) level1->child("Enemies", level1Enemies);

    std::vector<std::string> sets;
    for (int m = 1; m <= kMissionCount; ++m) sets.push_back(ids::levelSet(m));
    // The group's spawners and guards are mission 1's soldiers and scripted soldiers.
    const int level1Target =
        tables.missions.empty() ? 0 : tables.missions[0].soldiers + tables.missions[0].scriptedSoldiers;
    mc.add("Levelshandler")
        .refs("Alllevels", sets)
        .ref("Level1players", level1Enemies)
        .set("Level1playerstarget", level1Target);

    // Cues: flat 2-D sound, one at a time.
    mc.add("AudioSource").set("playOnAwake", false).set("spatialBlend", 0.0f).set("volume", 0.9f);
    mc.child("Ambience", ids::kMissionController + "/ambience")
        .add("AudioSource")
        .set("clip", "sounds/ambience_wind_loop.wav")
        .set("loop", true)
        .set("playOnAwake", false)
        .set("spatialBlend", 0.0f)
        .set("volume", 0.45f);
}
