/*
 * Knocks a practice target flat when it is hit and stands it up again after a delay. The hit
 * messages and the dummy's death all pass through one routine, which counts, logs, tips the target
 * and schedules the rise. A flag marks it as lying from the fall until the rise.
 */
#include "enemies/Practicetarget.h"

#include "enemies/Braincore.h"
#include "enemies/Brainhealth.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

void Practicetarget::bind(rl::ClassBuilder<Practicetarget>& b) {
    b.field("Label", &Practicetarget::Label);
    b.field("Standupdelay", &Practicetarget::Standupdelay);
    b.field("Dummyhealth", &Practicetarget::Dummyhealth);
    // These names are what the hit messages carry; the first two must match kCheckHeadShot and
    // kCheckHealth in Hitvocabulary.h.
    b.method<&Practicetarget::CheckHeadShot>("CheckHeadShot");
    b.method<&Practicetarget::CheckHealth>("CheckHealth");
    b.method<&Practicetarget::Braindied>("Braindied");
    b.method<&Practicetarget::Standup>("Standup");
}

void Practicetarget::awake() {
    // Falls and rises both start from this saved pose, so repeated knocks add up no tilt.
    m_upright = transform().localRotation();
    // The order must follow the Hit enum, whose values index m_lines.
    const char* how[3] = {"head shot", "hit", "dummy down"};
    for (int i = 0; i < 3; ++i) m_lines[i] = rl::cat("Practice target ", Label, ": ", how[i]);
}

void Practicetarget::knockDown(Hit how) {
    ++m_hits;
    rl::logLine(rl::LogLevel::Log, m_lines[how]);
    // A hit on a lying target is counted and logged but does not postpone its rise.
    if (m_down) return;
    m_down = true;
    // Falls backwards about its own right axis, pivoting at its base.
    transform().setLocalRotation(m_upright * rl::fromEuler(-85, 0, 0));
    callAfter<&Practicetarget::Standup>(Standupdelay);
}

void Practicetarget::CheckHeadShot() { knockDown(Headshot); }
void Practicetarget::CheckHealth() { knockDown(Bodyhit); }

void Practicetarget::Braindied() {
    // The health part has tipped the dummy already; put it straight and knock it down our way.
    transform().setLocalRotation(m_upright);
    knockDown(Dummydown);
}

void Practicetarget::Standup() {
    m_down = false;
    transform().setLocalRotation(m_upright);
    // Targets without a health part simply stand up.
    if (Brainhealth* h = gameObject()->getComponentInChildren<Brainhealth>(true)) {
        h->Revive(Dummyhealth);
        if (Braincore* core = gameObject()->getComponentInChildren<Braincore>(true)) core->Enableparts(true);
    }
}
