/*
 * Keeps one small step number per option, in memory and in the preference store. Load() fills the
 * memory from the store, while set() and cycle() change both. Each of these then calls apply(),
 * which passes the frame cap and eco mode on to the platform; the other options take effect when
 * callers ask for them.
 */
#include "mission/Gamesettings.h"

#include <algorithm>

#include "platform/core/FramePacing.h"
#include "platform/core/Log.h"
#include "platform/render/Render.h"
#include "platform/store/Prefs.h"

int Gamesettings::s_values[Gamesettings::Count] = {};

namespace {

struct OptionInfo {
    const char* key;
    const char* caption;
    int steps;  // values run 0..steps-1
};

// Rows are indexed by the Option value, so their order must follow the enum. Changing a key loses
// the value players have stored under it.
constexpr OptionInfo kOptions[Gamesettings::Count] = {
    {"Invertlook", "INVERT LOOK", 2},  {"Lefthanded", "LEFT-HANDED", 2},      {"Captions", "CAPTIONS", 2},
    {"Colourblind", "COLOUR-SAFE", 2}, {"Textscale", "TEXT SIZE", 3},         {"Ecomode", "ECO MODE", 2},
    {"Framecap", "FRAME CAP", 3},      {"Padaimslowdown", "PAD AIM HELP", 2},
};

constexpr const char* kTextSizes[3] = {"100%", "125%", "150%"};
constexpr const char* kFrameCaps[3] = {"OFF", "60", "30"};
// Runs parallel to kFrameCaps; 0 means no cap was asked for.
constexpr int kFramesAsecond[3] = {0, 60, 30};

bool valid(Gamesettings::Option o) { return o >= 0 && o < Gamesettings::Count; }

// What eco mode changes in the renderer, kept so switching it off restores the
// quality the launcher chose.
rl::Quality g_baseQuality;
// While this is true, g_baseQuality holds the quality to go back to; otherwise its content is not
// used.
bool g_ecoApplied = false;

}  // namespace

int Gamesettings::value(Option o) { return valid(o) ? s_values[o] : 0; }

const char* Gamesettings::Key(Option o) { return valid(o) ? kOptions[o].key : ""; }

void Gamesettings::set(Option o, int v) {
    if (!valid(o)) {
        rl::logError("Gamesettings: no option ", int(o), "; nothing changed");
        return;
    }
    // Memory is updated before apply(), which reads it from there. Values out of range are
    // clamped: 7 for the text size becomes 2.
    s_values[o] = std::clamp(v, 0, kOptions[o].steps - 1);
    rl::prefs::setInt(kOptions[o].key, s_values[o]);
    apply(o);
}

// Wraps after the last step: the text size goes 0, 1, 2 and back to 0.
void Gamesettings::cycle(Option o) {
    if (!valid(o)) {
        rl::logError("Gamesettings: no option ", int(o), "; nothing changed");
        return;
    }
    set(o, (s_values[o] + 1) % kOptions[o].steps);
}

// A missing key reads as 0. A value out of range is clamped in memory only; the store keeps it
// until the option is next set.
void Gamesettings::Load() {
    for (int i = 0; i < Count; ++i) {
        const auto o = Option(i);
        const int stored = rl::prefs::getInt(kOptions[i].key, 0);
        if (stored < 0 || stored >= kOptions[i].steps)
            rl::logWarning("Gamesettings: stored ", kOptions[i].key, " = ", stored, " is out of range; using ",
                           std::clamp(stored, 0, kOptions[i].steps - 1));
        s_values[i] = std::clamp(stored, 0, kOptions[i].steps - 1);
        // Eco mode comes before the frame cap in the table, so the cap's own pass settles the
        // final rate: eco mode with a stored cap of 60 ends at 60.
        apply(o);
    }
}

// Steps 0, 1 and 2 give 1, 1.25 and 1.5, which must agree with the labels in kTextSizes.
float Gamesettings::Textscalefactor() { return 1.0f + 0.25f * float(s_values[Textscale]); }

int Gamesettings::Framesasecond() { return kFramesAsecond[s_values[Framecap]]; }

std::string Gamesettings::Caption(Option o) {
    if (!valid(o)) return {};
    std::string s = std::string(kOptions[o].caption) + ": ";
    if (o == Textscale) return s + kTextSizes[s_values[o]];
    if (o == Framecap) return s + kFrameCaps[s_values[o]];
    return s + (s_values[o] ? "ON" : "OFF");
}

rl::Color Gamesettings::Healthcolour(float fraction) {
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    // Full → empty. The safe pair is sky blue → vermilion: told apart with any kind of
    // colour blindness, and by brightness alone (luminance 0.65 against 0.44).
    const rl::Color full = on(Colourblind) ? rl::Color(0.34f, 0.71f, 0.91f) : rl::Color(0.31f, 0.82f, 0.35f);
    const rl::Color empty = on(Colourblind) ? rl::Color(0.84f, 0.37f, 0.0f) : rl::Color(0.88f, 0.22f, 0.16f);
    // A straight blend for each channel: 1 gives the full colour, 0 the empty one, and 0.5 in the
    // ordinary palette a red of 0.595.
    return {empty.r + (full.r - empty.r) * t, empty.g + (full.g - empty.g) * t, empty.b + (full.b - empty.b) * t, 1};
}

rl::Color Gamesettings::Enemymarkercolour() {
    return on(Colourblind) ? rl::Color(0.90f, 0.62f, 0.0f) : rl::Color(0.88f, 0.23f, 0.16f);
}

void Gamesettings::apply(Option o) {
    if (o != Ecomode && o != Framecap) return;
    // A frame cap asked for stands on its own; eco mode alone caps at 30.
    int fps = Framesasecond();
    if (fps == 0 && on(Ecomode)) fps = 30;
    rl::pacing::setTargetFrameRate(fps);
    // Without a renderer to draw with, only the frame rate is set.
    if (o != Ecomode || !rl::render::system() || rl::render::system()->headless()) return;
    if (on(Ecomode)) {
        // Saved only on the first switch-on; saving again while eco mode is active would make the
        // reduced quality the one to restore.
        if (!g_ecoApplied) g_baseQuality = rl::render::quality();
        rl::Quality q = g_baseQuality;
        // Shadows redrawn less often and with one tap, less smoke and dust on screen.
        q.shadowFilter = false;
        // These limits only ever lower the load: an interval of 2 becomes 6 but 10 stays, and a
        // budget of 1 becomes 0.6 but 0.4 stays. A budget of 0 or less also becomes 0.6.
        q.shadowStillInterval = std::max(q.shadowStillInterval, 6);
        q.particleBudget = q.particleBudget > 0 ? std::min(q.particleBudget, 0.6f) : 0.6f;
        q.fxaa = false;
        rl::render::setQuality(q);
        g_ecoApplied = true;
    } else if (g_ecoApplied) {
        rl::render::setQuality(g_baseQuality);
        g_ecoApplied = false;
    }
}
