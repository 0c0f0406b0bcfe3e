#pragma once
// The player's own settings, chosen on the settings page and kept in the
// preference store: how the look answers, where the controls sit, captions for
// what is heard, the colours of health and markers, the size of on-screen text,
// the eco mode and the pad's aim help. Read once when the game starts and again
// after each change; every reader takes the class-wide values below.
#include <string>

#include "platform/math/Math.h"

class Gamesettings {
public:
    enum Option : int {
        Invertlook = 0,
        Lefthanded,
        Captions,
        Colourblind,
        Textscale,
        Ecomode,
        Framecap,
        Padaimslowdown,
        Count
    };

    /// Current value of each option. Switches are 0/1; Textscale is a step 0..2;
    /// Framecap a step 0..2 (uncapped, 60, 30 frames a second).
    static int value(Option o);
    /// Stores `v` (clamped to the option's range) and applies it.
    static void set(Option o, int v);
    /// The next value in the option's cycle (a switch flips), stored and applied.
    static void cycle(Option o);
    /// Reads every option from the store (missing keys read as the defaults) and applies them.
    static void Load();

    static bool on(Option o) { return value(o) != 0; }
    /// Size of on-screen text relative to the layout's: 1, 1.25 or 1.5.
    static float Textscalefactor();
    /// Frames a second the eco mode lets the game draw; 0 = as many as it can.
    static int Framesasecond();
    /// "INVERT LOOK: ON" and the like, for the settings page.
    static std::string Caption(Option o);
    /// The store key of an option.
    static const char* Key(Option o);

    /// The health bar's colour at `fraction` of full health (0..1): green to red
    /// normally, blue to orange with the colour-blind palette, which keeps apart by
    /// brightness too.
    static rl::Color Healthcolour(float fraction);
    /// The colour of an enemy's mini-map marker.
    static rl::Color Enemymarkercolour();

private:
    static void apply(Option o);
    static int s_values[Count];
};
