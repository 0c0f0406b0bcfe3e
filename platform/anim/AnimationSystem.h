#pragma once
// Runs every enabled Animator and legacy Animation player once per frame, after
// all frame steps and timed calls and before lateUpdate, by the scaled frame time
// (at time scale 0 the pose stands still). Animators pose and run their IK pass
// first, then the legacy players.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"

namespace rl {

class Animator;
class Animation;

class AnimationSystem : public System {
public:
    /// The world's system, added on first use.
    static AnimationSystem* of(World& world);

    void afterUpdate() override;
    void add(Animator* a);
    void remove(Animator* a);
    void add(Animation* a);
    void remove(Animation* a);

private:
    World* m_world = nullptr;
    std::vector<Animator*> m_animators;
    std::vector<Animation*> m_players;
    bool m_running = false;
};

/// Builds a clip from JSON text; nullptr and one error line naming `what` when malformed.
std::shared_ptr<AnimationClip> parseAnimationClip(const std::string& json, const std::string& what);
/// Builds a controller from JSON text; its clips load by content path through rl::assets.
std::shared_ptr<AnimatorController> parseAnimatorController(const std::string& json, const std::string& what);

namespace anim {
AnimationSystem* install(World& world, const EngineConfig& config);
/// Registers Animator and Animation, and the clip and controller file loaders.
void registerClasses();
}  // namespace anim

}  // namespace rl
