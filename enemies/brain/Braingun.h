#pragma once
// The gun part of a combat-brain soldier. While the decision core holds the
// trigger it fires volleys: `Volley` shots at `Firerate` shots a second, then a
// pause of `Volleypause` seconds; an empty magazine reloads for `Reloadtime`.
//
// One shot: the aim rotator turns the bullet spawn point (its aim decides hit or
// miss), a hit-scan ray runs from there along its forward axis (1000 units) and
// hurts the player when it meets the "Player"-tagged capsule; then one visible
// pooled bullet per pellet flies with the gun's spread, the fire sound plays and
// a pooled muzzle flash shows at the flash point.
//
// Per-shot damage to the player is 0.1 on missions 1 to 5 and 0.5 after.
// Grenades come from the pool by the soldier's grenade kind.
#include <array>
#include <memory>
#include <string>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class AudioClip;
class AudioSource;
}  // namespace rl
class Poolmanager;
class Brainaim;

class Braingun : public rl::Component {
    RL_CLASS(Braingun, rl::Component)
public:
    static void bind(rl::ClassBuilder<Braingun>& b);

    rl::Transform* Bulletspawn = nullptr;   ///< muzzle: origin and direction of each shot
    rl::Transform* Flashspawn = nullptr;    ///< where the muzzle flash shows; the muzzle when empty
    rl::Transform* Grenadespawn = nullptr;  ///< the throwing hand
    float Firerate = 11;                    ///< shots a second within a volley
    int Volley = 7;                         ///< shots per volley
    float Volleypause = 0.45f;              ///< seconds between volleys
    int Magazine = 30;                      ///< shots per reload
    float Reloadtime = 1.6f;                ///< seconds
    int Pellets = 1;                        ///< visible bullets per shot
    float Inaccuracy = 1.0f;                ///< spread of the visible bullets, degrees
    int Bulletindex = 0;                    ///< pooled bullet: 0 rifle, 1 shotgun, 2 smg, 3 sniper
    float Playerdamage = 0.5f;              ///< hit points per shot that reaches the player
    std::string Friendlytag = "HitBox";     ///< enemy bullets never hurt these colliders
    bool Hasmuzzleflash = true;
    float Grenadedelay = 0.5f;  ///< seconds between taking the grenade and letting it go
    std::shared_ptr<rl::AudioClip> Firesound;
    std::shared_ptr<rl::AudioClip> Reloadsound;
    float Firevolume = 1;
    rl::AudioSource* Source = nullptr;
    /// The soldier's AIproperties (set by it); a gun without one throws nothing.
    rl::Ref<rl::Component> Properties;
    /// Pooled grenade kind set by AIproperties: 0 first, 1 second, -1 none.
    int Grenadekind = -1;

    void Setbulletindex(int i);
    void start() override;
    void onEnable() override;
    void update() override;

    /// Held by the decision core while it wants to fire.
    void Settrigger(bool on) { m_trigger = on; }
    bool Trigger() const { return m_trigger; }
    bool Reloading() const { return m_reloadLeft > 0; }
    int Ammo() const { return m_ammo; }
    /// Starts a reload now (a soldier in cover tops up).
    void Reload();
    /// One shot now, whatever the volley clock says.
    void Fireshot();
    /// Takes a grenade from the pool and throws it toward `target` after the delay;
    /// false when the soldier has no grenade kind or the pool is dry.
    bool Throwgrenade(rl::Vec3 target);
    int Shotsfired() const { return m_shots; }
    int Playerhits() const { return m_playerHits; }

private:
    rl::GameObject* pooledBullet();
    Brainaim* aim();
    void release();

    bool m_trigger = false;
    int m_ammo = 30;
    int m_inVolley = 0;
    float m_shotClock = 0;
    float m_reloadLeft = 0;
    int m_shots = 0;
    int m_playerHits = 0;
    rl::GameObject* m_lastBullet = nullptr;
    rl::Ref<rl::GameObject> m_grenade;
    std::array<rl::Ref<rl::GameObject>, 6> m_flashes;  ///< the flashes of the last shots, newest at m_flashNext - 1
    unsigned m_flashNext = 0;
    rl::Vec3 m_grenadeTarget;
    float m_grenadeLeft = -1;
};
