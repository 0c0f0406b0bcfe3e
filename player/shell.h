#pragma once
// A thrown casing: when it lands (its collider touches something) it plays one
// of its sounds at random, unless its source is still playing one.
#include <memory>
#include <vector>

#include "platform/core/Registry.h"

namespace rl {
class AudioClip;
class AudioSource;
}  // namespace rl

class shell : public rl::Component {
    RL_CLASS(shell, rl::Component)
public:
    static void bind(rl::ClassBuilder<shell>& b);

    float waitTime = 2;
    rl::AudioSource* myAudioSource = nullptr;
    std::vector<std::shared_ptr<rl::AudioClip>> shellsounds;

    void onCollisionEnter(const rl::Collision& c) override;
    int landings() const { return m_landings; }

private:
    int m_landings = 0;
};
