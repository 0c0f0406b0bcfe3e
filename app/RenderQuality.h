#pragma once
#include "app/Options.h"

namespace rl::app {

/// Sets the renderer's quality from the options, else from the tier kept in the
/// preference store, else from a short measurement of this machine (then kept).
/// Does nothing headless.
void applyRenderQuality(const Options& opt);

}  // namespace rl::app
