#pragma once
// How the mission side reaches the player body. The body implements this and sets
// `PlayerLink::instance` when it is created; the handle clears itself when the body
// goes, so with no body every caller skips its step.
#include "platform/math/Math.h"

class PlayerLink {
public:
    virtual ~PlayerLink() {
        if (instance == this) instance = nullptr;
    }

    /// The player body of the running mission, or null.
    static PlayerLink* instance;

    /// A full body's hit points: the HUD's health bar is full here.
    static constexpr float kFullHitpoints = 100;

    /// The resume offer's revive: alive again with `hp` hit points.
    virtual void Revivenow(float hp) = 0;
    /// Puts the body at `position` (world units): the active level's start point.
    /// A fall in progress ends there.
    virtual void Placeplayer(rl::Vec3 position) = 0;
    /// Where the body's feet are, world units.
    virtual rl::Vec3 Playerposition() const = 0;
    /// Hit points now; 0 or less once dead.
    virtual float Hitpoints() const = 0;
};
