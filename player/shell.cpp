/*
 * Counts each landing of a casing and plays a random clip for it.
 */
#include "player/shell.h"

#include "platform/audio/Audio.h"
#include "platform/core/Random.h"

void shell::bind(rl::ClassBuilder<shell>& b) {
    b.field("waitTime", &shell::waitTime);
    b.field("myAudioSource", &shell::myAudioSource);
    b.field("shellsounds", &shell::shellsounds);
}

void shell::onCollisionEnter(const rl::Collision&) {
    ++m_landings;
    // The landing is already counted when no sound plays. The empty test also keeps the draw below
    // valid.
    if (!myAudioSource || shellsounds.empty() || myAudioSource->isPlaying()) return;
    const int i = rl::random::range(0, int(shellsounds.size()));
    myAudioSource->clip = shellsounds[std::size_t(i)];
    myAudioSource->play();
}
