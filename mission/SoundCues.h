#pragma once
// The mission controller's sound cues: the order of UIcontrol's "Othersoundclips"
// list, which the scene generator writes from kClips below.
// UIcontrol::Playothersoundsource takes one of these (scene bindings pass the
// number).
namespace soundcue {

enum Cue : int {
    ZoomOut = 0,
    ZoomIn = 1,
    MissionComplete = 2,
    MissionFailed = 3,
    ResumeOffer = 4,
    Crouch = 5,
    StandUp = 6,
    Count
};

/// The clip of each cue, by cue, as paths under content/.
inline constexpr const char* kClips[Count] = {
    "sounds/zoom_out.wav",  "sounds/zoom_in.wav", "sounds/reward_coins.wav", "sounds/player_hurt_3.wav",
    "sounds/ui_whoosh.wav", "sounds/land.wav",    "sounds/footstep_1.wav",
};

}  // namespace soundcue
