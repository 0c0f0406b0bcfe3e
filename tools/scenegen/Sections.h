#pragma once
#include <string>
#include <vector>

#include "SceneBuilder.h"
#include "game/TerrainShape.h"

namespace tables {
struct Tables;
struct Gun;
struct GunModel;
}  // namespace tables

// The mission scene, section by section (called in this order by main.cpp).
void buildEnvironment(sg::Scene& s);                      // Levels.cpp: sun, fog, sky, event system
void buildLevels(sg::Scene& s, const tables::Tables& t);  // Levels.cpp: one level set per mission
// Levels.cpp: one level set, active, with a camera
void buildLevelPreview(sg::Scene& s, const tables::Tables& t, int mission);
void buildMissionController(sg::Scene& s, const tables::Tables& t);  // Mission.cpp: UIcontrol, GameVar, Levelshandler
void buildHud(sg::Scene& s);                                         // Hud.cpp: controls and heads-up display
void buildPages(sg::Scene& s);                            // Pages.cpp: result, resume, pause, failed, loading
void buildPlayer(sg::Scene& s, const tables::Tables& t);  // Player.cpp: body, cameras, weapon root, gun holders, map
void buildWeapons(sg::Scene& s,
                  const tables::Tables& t);  // Weapons.cpp: gun models and shooters, ray firer, effect pool
void buildFinalBullet(sg::Scene& s);         // FinalBullet.cpp: the final-bullet set and its chase camera
void buildTargets(sg::Scene& s);             // Targets.cpp: practice targets in the level sets
void buildSoldiers(sg::Scene& s, const tables::Tables& t);  // Soldiers.cpp: spawners, patrol points, navigation bake
void writeSoldierContent(const std::string& outDir,
                         const tables::Tables& t);  // Soldiers.cpp: soldier prefabs and their animator controller
void buildChoppers(sg::Scene& s, const tables::Tables& t);  // Chopper.cpp: helicopter spawners by the mission table
void writeChopperContent(const std::string& outDir);        // Chopper.cpp: the helicopter prefab
void buildLevelVariants(sg::Scene& s);  // Variants.cpp: the flank points of the two-way variant (after the soldiers)
void buildTutorial(sg::Scene& s);       // Tutorial.cpp: mission 1's hints (after the HUD, player and soldiers)

// Pieces the menu scene shares with the mission scene.
/// The model of `gun` under "Model" of `holder` (weapon layer): a scoped sniper rifle,
/// or for the guns the table types "assault" an automatic rifle with iron sights.
/// `inHands` adds the muzzle flash, the casing point and the arms. Returns the names
/// of the parts under "Model" that aiming hides.
std::vector<std::string> gunModel(sg::Node& holder, const tables::Gun& gun, const tables::GunModel& look, bool inHands);
/// The loading screen ("pages/loading"): bar, number, tip and Loadinganim, hidden.
void buildLoadingSet(sg::Node& canvas);
/// The pad's focus frame and navigator of a canvas; `whileHidden` (an id, or empty) is
/// the object whose showing hands the pad to the game instead.
void buildPadFocus(sg::Node& canvas, const std::string& id, const std::string& whileHidden);

// The menu scene (MenuScene.cpp, MenuUpgrade.cpp); `outdir` also receives the page animations.
bool writeMenuScene(const std::string& outdir, const tables::Tables& t);

// Bounds.cpp: the rim walls and fence of one level set, and its lowest ground.
void buildLevelBounds(sg::Node& set, const rl::game::TerrainShape& shape);
float lowestGround(const rl::game::TerrainShape& shape);

/// Ground height of a mission's level set at (x, z), once buildLevels has made it (Levels.cpp).
float levelGroundHeight(int mission, float x, float z);

/// Metres from a level's start, along the first view, where its practice range stands.
inline constexpr float kPracticeRangeDistance = 20;
