/*
 * Keeps the wanted frame rate in one global; the setter filters its range.
 */
#include "platform/core/FramePacing.h"

namespace rl::pacing {

namespace {
int g_fps = 0;
}  // namespace

void setTargetFrameRate(int fps) { g_fps = fps > 0 && fps <= 1000 ? fps : 0; }

int targetFrameRate() { return g_fps; }

}  // namespace rl::pacing
