#pragma once
#include "SceneBuilder.h"

// The mission scene, section by section (called in this order by main.cpp).
void buildEnvironment(sg::Scene& s);                // Levels.cpp: sun, fog, sky, event system
void buildLevels(sg::Scene& s);                     // Levels.cpp: one level set per mission
void buildLevelPreview(sg::Scene& s, int mission);  // Levels.cpp: one level set, active, with a camera
void buildMissionController(sg::Scene& s);          // Mission.cpp: UIcontrol, GameVar, Levelshandler
void buildHud(sg::Scene& s);                        // Hud.cpp: controls and heads-up display
void buildPages(sg::Scene& s);                      // Pages.cpp: result, resume, pause, failed, loading
void buildPlayer(sg::Scene& s);                     // Player.cpp: body, cameras, weapon root, gun holders, map
void buildWeapons(sg::Scene& s);                    // Weapons.cpp: gun models and shooters, ray firer, effect pool
void buildTargets(sg::Scene& s);                    // Targets.cpp: practice targets in the level sets
