#pragma once
// The designer's tables under content/tables (missions.json, guns.json,
// themes.json, kinds.json, soldiers.json), read by the content generators and checked by the content
// validator. content/tables/README.md documents every field.
//
// Each file holds arrays of rows; a row is an object of named fields. The reader
// checks every row against its table's field list, and every problem is one line
// that names the file, the row and the field:
//
//   guns.json: guns[3], field "damage": 5000 is outside 1..1000
//
// Adding a field: a member in the row struct below, one line in the table's field
// list in Tables.cpp, one line in content/tables/README.md. Every field is
// required, so a row that lacks the new field is reported.
#include <string>
#include <vector>

namespace tables {

/// Rows the game expects: one per mission (numbered from 1) and one per gun (from 0).
constexpr int kMissionCount = 35;
constexpr int kGunCount = 30;
/// Soldier kinds, the models "AIplayer1".."AIplayer5" (rows numbered from 1).
constexpr int kSoldierKindCount = 5;

/// A level theme: the colours of a valley and how wooded it is. Colours are "#rrggbb".
struct Theme {
    std::string name;
    std::string groundLow, groundHigh, rock;  ///< terrain below and above the hills' middle, rocks
    std::string fog;
    float fogStart = 0, fogEnd = 0;  ///< metres from the camera
    std::string skyTop, skyHorizon, skyGround;
    std::string ambient, sun;
    std::vector<std::string> walls;  ///< three wall colours, picked per building
    std::string roof, trunk, leaves;
    int trees = 0;  ///< trees placed in the valley (fewer where there is no room)
};

/// A kind of map: which layout generator builds the level set and what it puts there.
/// The theme gives the colours; the kind gives the shape of the place.
struct Kind {
    std::string name;
    std::string generator;  ///< village, port, desertbase, forestcamp, outpost, town, industrial
    std::string ambience;   ///< the looping ambience of the level set, a path under content/
    int vehicles = 0;       ///< parked vehicles wanted (fewer where there is no room)
    int fences = 0;         ///< fence or wall runs wanted
    int roads = 0;          ///< roads or tracks laid
    int cover = 0;          ///< pieces of cover per building
    float trees = 1;        ///< multiplies the theme's tree count
    float startcover = 0;   ///< height of the sandbag wall round the player's start, metres (0: none)
};

/// A mission's level set and its rules.
struct Mission {
    int mission = 0;    ///< 1..kMissionCount, rows in this order
    std::string theme;  ///< a name in themes.json
    std::string kind;   ///< a name in kinds.json
    std::string look;   ///< "day", "dusk" or "night": the light the mission plays in by default
    int reward = 0;     ///< cash paid on the first completion
    int soldierHealth = 0;
    unsigned layoutSeed = 0;   ///< places buildings, cover, trees and rocks
    unsigned terrainSeed = 0;  ///< shapes the ground
    float hills = 0;           ///< hill height, metres
    float ridge = 0;           ///< height of the ridge around the valley, metres
    int buildings = 0;         ///< buildings wanted (fewer where there is no room)
    int watchtowers = 0;
    float sunPitch = 0, sunYaw = 0;  ///< degrees
    int soldiers = 0;                ///< spawned soldiers, each counted into the kill target
    int chargers = 0;                ///< of them, charging soldiers (the rest seek cover)
    int squadSize = 0;               ///< soldiers per squad under a leader; 0 or 1: no squads
    int scriptedSoldiers = 0;        ///< scripted soldiers standing guard, also counted into the kill target
    int helicopterHealth = 0;        ///< the helicopter called in for the last stand, its health; 0: none
    /// How many of the spawned soldiers are of each kind (soldiers.json's rows 1..5); sums to `soldiers`.
    std::vector<int> soldierMix;
};

/// A kind of soldier: how it looks, fights and notices; the model "AIplayer<kind>".
struct SoldierKind {
    int kind = 0;  ///< 1..kSoldierKindCount, rows in this order
    std::string name;
    std::string uniform, trousers, helmet, webbing, skin;  ///< "#rrggbb"
    std::string bullet;         ///< "rifle", "smg", "sniper" or "shotgun": the tracer its shots show
    int grenade = 1;            ///< 1 or 2: the pooled grenade it throws
    float walkSpeed = 0;        ///< units a second, calm
    float runSpeed = 0;         ///< units a second, engaged
    float fireRate = 0;         ///< rounds a second within a volley
    int volley = 0;             ///< rounds per volley
    float volleyPause = 0;      ///< seconds between volleys
    int magazine = 0;           ///< rounds before a reload
    float reloadTime = 0;       ///< seconds
    int pellets = 0;            ///< pellets per round (a shotgun's spread)
    float inaccuracy = 0;       ///< spread of the visible bullets, degrees
    float accuracy = 0;         ///< chance of a hit at point-blank range, settled, 0..1
    float falloffDistance = 0;  ///< units over which that chance halves
    float noticeTime = 0;       ///< seconds a calm soldier needs to make out a player close by
    float noticeRate = 0;       ///< units of distance that add a second to it
    float grenadeRange = 0;     ///< farthest throw, units; 0: it throws none
    float grenadeInterval = 0;  ///< seconds between its grenades
};

/// How a rifle looks: its colours and the lengths of its barrel and scope.
struct GunModel {
    std::string name;
    std::string body, metal, stock;  ///< "#rrggbb"
    float barrel = 0;                ///< metres, at life size
    float scopeLength = 0;           ///< metres, at life size
};

struct Gun {
    int gun = 0;                 ///< 0..kGunCount-1, rows in this order
    std::string type;            ///< "sniper" (scoped, bolt) or "assault" (automatic, iron sights)
    int damage = 0;              ///< hit points a body shot takes
    int clip = 0;                ///< rounds per reload
    int reserve = 0;             ///< rounds carried besides the clip
    float coolDown = 0;          ///< seconds between shots (an assault rifle's held trigger)
    float spreadHip = 0;         ///< the gun's spread at the hip, in units of its forward axis
    float spreadAim = 0;         ///< and while aiming
    std::string sound;           ///< the shot, a path under content/
    float zoomFieldOfView = 0;   ///< degrees, looking through the scope
    float minMagnification = 0;  ///< a sniper scope's least and greatest magnification against a
    float maxMagnification = 0;  ///< plain 60-degree view; the zoom slider picks within them
    std::string scope;           ///< the scope picture, a path under content/
    std::string model;           ///< a name in guns.json's "models"
    std::string name;            ///< shown on the upgrade page
    int price = 0;               ///< cash the upgrade page asks for it (gun 0 is owned from the start)
    int power = 0;               ///< the power figure the upgrade page shows
};

struct Tables {
    std::vector<Theme> themes;
    std::vector<Kind> kinds;
    std::vector<Mission> missions;
    std::vector<GunModel> gunModels;
    std::vector<Gun> guns;
    std::vector<SoldierKind> soldierKinds;

    /// By name; nullptr when there is none.
    const Theme* theme(const std::string& name) const;
    const Kind* kind(const std::string& name) const;
    const GunModel* gunModel(const std::string& name) const;
};

/// Reads and checks the five tables in `dir`, and checks them against each other
/// (a row per mission, per gun and per soldier kind, in order; every theme, kind and model
/// named exists; every mission's soldier mix adds up to its soldiers).
/// False when anything is wrong; each problem is one line in `errors`.
bool load(const std::string& dir, Tables& out, std::vector<std::string>& errors);

}  // namespace tables
