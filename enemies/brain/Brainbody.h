#pragma once
// Draws a soldier's body in one draw call (two with its shadow). At start its
// rigid parts (every mesh renderer on the soldier's layer below it) are merged
// into one mesh in the soldier's own space, and their renderers switched off;
// after each frame's animation (and, after death, the ragdoll) every part's
// vertices are moved to where its bone now is. Parts keep their vertex colours,
// so the uniform, webbing, helmet and rifle still read apart.
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Math.h"

namespace rl {
class Mesh;
class MeshRenderer;
}  // namespace rl

class Brainbody : public rl::Component {
    RL_CLASS(Brainbody, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainbody>& b);
    /// Seconds between updates of a soldier farther than `Fardistance` from the
    /// main camera (its bones still move every frame).
    float Farinterval = 0.1f;
    float Fardistance = 120;

    void start() override;
    void lateUpdate() override;
    /// Moves the merged vertices to the bones now.
    void Refresh();
    int partCount() const { return int(m_parts.size()); }
    const rl::MeshRenderer* renderer() const { return m_renderer; }

private:
    struct Part {
        rl::Transform* bone;
        const rl::Mesh* source;
        std::uint32_t first, count;
    };
    std::vector<Part> m_parts;
    std::shared_ptr<rl::Mesh> m_mesh;
    rl::MeshRenderer* m_renderer = nullptr;
    float m_clock = 0;
};
