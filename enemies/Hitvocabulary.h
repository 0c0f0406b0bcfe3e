#pragma once
// The names by which bullets tell what they hit. Scenes tag, name and layer
// their colliders with these; the ray firer and enemy shots test them.
#include <string_view>

namespace hitvocab {

/// Hit colliders of scripted soldiers and of the helicopter.
inline constexpr int kEnemyLayer = 10;
/// Hit boxes of the combat brain's soldiers. They must not lie on the enemy
/// layer: the ray firer tests the layer before the tag, so a hit box on layer 10
/// would only ever hear "CheckHealth" and never take hit-box damage.
inline constexpr int kHitBoxLayer = 12;
/// The player body's hit capsule: what enemy shots hit. The body's own mover
/// and the player's own bullets ignore it.
inline constexpr int kPlayerHitLayer = 13;
/// Map icons, drawn by the mini-map camera only.
inline constexpr int kMinimapLayer = 11;
/// Level geometry (terrain, buildings, cover): what the navigation mesh is baked from.
inline constexpr int kDefaultLayer = 0;

inline constexpr std::string_view kHead = "Head";
inline constexpr std::string_view kHelicopter = "Helicopter";
inline constexpr std::string_view kHitBox = "HitBox";
inline constexpr std::string_view kUntagged = "Untagged";
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kVehicle = "Vehicle";
/// Name of the neck-and-head hit box; renamed once it has counted a head shot.
inline constexpr std::string_view kNeckHead = "NeckHead";
inline constexpr std::string_view kNeckHeadCounted = "NeckHeadshot";

inline constexpr std::string_view kFire = "fire";
inline constexpr std::string_view kCheckHeadShot = "CheckHeadShot";
inline constexpr std::string_view kCheckHealth = "CheckHealth";

}  // namespace hitvocab
