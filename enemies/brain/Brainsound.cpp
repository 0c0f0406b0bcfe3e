/*
 * Plays a soldier's voice and footsteps through one audio source. Shouts and grunts come from the
 * bound methods, while update turns the distance covered into steps.
 */
#include "enemies/brain/Brainsound.h"

#include "mission/Captions.h"
#include "platform/audio/Audio.h"

void Brainsound::bind(rl::ClassBuilder<Brainsound>& b) {
    b.field("Source", &Brainsound::Source);
    b.field("Alertsound", &Brainsound::Alertsound);
    b.field("Hitsound", &Brainsound::Hitsound);
    b.field("Footsteps", &Brainsound::Footsteps);
    b.field("Stridelength", &Brainsound::Stridelength);
    b.method<&Brainsound::Brainalerted>("Brainalerted");
    b.method<&Brainsound::Brainhit>("Brainhit");
}

// Without this the first update would measure a stride from the default position.
void Brainsound::awake() { m_last = transform().position(); }

void Brainsound::Brainalerted() {
    if (Source && Alertsound) Source->playOneShot(Alertsound, 0.9f);
    Captions::Heard("A shout", transform().position());
}

void Brainsound::Brainhit() {
    if (Source && Hitsound && enabled()) Source->playOneShot(Hitsound, 0.8f);
}

void Brainsound::update() {
    const rl::Vec3 p = transform().position();
    rl::Vec3 d = p - m_last;
    // Height is dropped, so falling or being lifted makes no steps.
    d.y = 0;
    m_last = p;
    m_walked += d.length();
    if (m_walked < Stridelength) return;
    m_walked = 0;
    if (Source && !Footsteps.empty()) {
        // Advances before playing: three clips sound in the order 1, 2, 0. An empty slot gives a
        // silent step.
        m_step = (m_step + 1) % int(Footsteps.size());
        if (Footsteps[std::size_t(m_step)]) Source->playOneShot(Footsteps[std::size_t(m_step)], 0.5f);
    }
}
