#pragma once
// The sound part of a combat-brain soldier: a shout when it becomes alerted, a
// grunt when hit, footsteps while it walks or runs.
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class AudioClip;
class AudioSource;
}  // namespace rl

class Brainsound : public rl::Component {
    RL_CLASS(Brainsound, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainsound>& b);
    rl::AudioSource* Source = nullptr;
    std::shared_ptr<rl::AudioClip> Alertsound;
    std::shared_ptr<rl::AudioClip> Hitsound;
    std::vector<std::shared_ptr<rl::AudioClip>> Footsteps;
    float Stridelength = 1.4f;  ///< units walked per footstep

    void Brainalerted();
    void Brainhit();
    void awake() override;
    void update() override;

private:
    rl::Vec3 m_last;
    float m_walked = 0;
    int m_step = 0;
};
