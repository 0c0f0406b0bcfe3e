/*
 * Keeps lists of enabled animators and legacy players and steps each once per frame, animators
 * first. remove() only blanks an entry, so indices stay valid while afterUpdate() is running, and
 * the holes are erased after both loops. m_running turns away a nested afterUpdate().
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"

namespace rl {

AnimationSystem* AnimationSystem::of(World& world) {
    if (AnimationSystem* s = world.system<AnimationSystem>()) return s;
    AnimationSystem* s = world.addSystem(std::make_unique<AnimationSystem>());
    // afterUpdate() does nothing until the world is set here, so create the system through of().
    s->m_world = &world;
    return s;
}

void AnimationSystem::add(Animator* a) {
    if (std::find(m_animators.begin(), m_animators.end(), a) == m_animators.end()) m_animators.push_back(a);
}
void AnimationSystem::remove(Animator* a) {
    std::replace(m_animators.begin(), m_animators.end(), a, (Animator*)nullptr);
}
void AnimationSystem::add(Animation* a) {
    if (std::find(m_players.begin(), m_players.end(), a) == m_players.end()) m_players.push_back(a);
}
void AnimationSystem::remove(Animation* a) { std::replace(m_players.begin(), m_players.end(), a, (Animation*)nullptr); }

void AnimationSystem::afterUpdate() {
    if (!m_world || m_running) return;
    m_running = true;
    const float dt = m_world->time().frameDeltaTime;
    // Components switched on during the pass join next frame; those switched off
    // leave holes that are swept afterwards.
    const std::size_t na = m_animators.size();
    // Access is by index because a step may add an entry and make the vector reallocate.
    for (std::size_t i = 0; i < na; ++i)
        if (Animator* a = m_animators[i]) a->step(dt);
    const std::size_t np = m_players.size();
    for (std::size_t i = 0; i < np; ++i)
        if (Animation* p = m_players[i]) p->step(dt);
    std::erase(m_animators, nullptr);
    std::erase(m_players, nullptr);
    m_running = false;
}

}  // namespace rl
