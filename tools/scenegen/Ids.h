#pragma once
// Ids of the mission scene's shared objects. Each section of the generator
// creates its own objects under these ids and refers to the others' by them;
// the scene loader resolves references after every object exists, so the order
// of sections matters only for parenting (a section that adds children to
// another's object runs after it; see main.cpp).
#include <string>

#include "tables/Tables.h"

namespace ids {
inline const std::string kEnvironment = "environment";  // sun light, render settings
inline const std::string kSun = "sun";
inline const std::string kEventSystem = "event_system";
inline const std::string kLevels = "levels";                                             // parent of every level set
inline std::string levelSet(int mission) { return "level_" + std::to_string(mission); }  // mission counts from 1
inline std::string levelStart(int mission) { return levelSet(mission) + "/start"; }      // its Setplayerposition
inline std::string levelGround(int mission) { return levelSet(mission) + "/ground"; }
inline const std::string kMissionController = "mission_controller";  // UIcontrol, GameVar, Levelshandler
inline const std::string kHudCanvas = "hud_canvas";                  // the in-mission controls and heads-up display
inline const std::string kPagesCanvas = "pages_canvas";              // result, resume, pause, failed pages, loading set
inline const std::string kPlayer = "player";
inline const std::string kMainCamera = "main_camera";
inline const std::string kWeaponCamera = "weapon_camera";
inline const std::string kWeaponRoot = "weapon_root";
inline std::string gunHolder(int gunIndex) {
    return "gun_" + std::to_string(gunIndex);
}  // 0..29, under the weapon root
inline const std::string kMapCamera = "map_camera";
inline const std::string kMapIcon = "map_icon";
inline const std::string kJoystick = "joystick";  // on the HUD canvas, named "Joystick"
inline const std::string kPool = "pool_manager";
inline const std::string kRayFirer = "ray_firer";
inline const std::string kFinalset = "finalset";                  // the final-bullet set, shown on the last kill
inline const std::string kAssaultRayFirer = "ray_firer_assault";  // the assault rifles' firers
inline const std::string kTutorial = "hud/tutorial";              // mission 1's walk through the controls
}  // namespace ids

/// Layers the mission scene uses.
namespace layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kUI = 5;
constexpr int kWeapon = 8;    // the first-person gun and arms, drawn by the weapon camera only
constexpr int kPlayer = 9;    // the player's body
constexpr int kEnemy = 10;    // enemy hit colliders
constexpr int kMinimap = 11;  // map icons, seen by the map camera only
constexpr int kHitBox = 12;   // hit boxes of the combat brain's soldiers (tag "HitBox"); kept off
                              // layer 10, which the ray firer answers with "CheckHealth" first
}  // namespace layers

constexpr int kMissionCount = tables::kMissionCount;
constexpr int kGunCount = tables::kGunCount;
