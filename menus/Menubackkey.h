#pragma once
// The back key (Escape on the desktop) in the menu scene: the page on top goes
// back one step, as its own back button does. On the menu page itself, and while
// the loading screen is up, the key is left alone.
#include "platform/core/Registry.h"

class Menubackkey : public rl::Component {
    RL_CLASS(Menubackkey, rl::Component)
public:
    static void bind(rl::ClassBuilder<Menubackkey>&) {}
    void update() override;
    /// Sends the back step to the page on top; false when no page above the menu page is shown.
    static bool Goback();
};
