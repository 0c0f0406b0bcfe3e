#pragma once
// How many frames a second the game wants drawn. The frame loop waits out the
// rest of each frame's share instead of drawing the next one early, which leaves
// the processor idle (cooler, longer on a battery). 0 = no cap.
namespace rl::pacing {

/// Frames a second, 0 = no cap; values outside 0..1000 are taken as 0.
void setTargetFrameRate(int fps);
int targetFrameRate();

}  // namespace rl::pacing
