#pragma once
// On a level set: bakes the world's navigation mesh from the set's level
// geometry (default layer) when the set is switched on, at the first frame after
// its colliders are in place; soldiers' agents place themselves on it. A mesh
// stored beside the scene (`Meshfile`, relative to the content roots) is loaded
// instead when given and readable.
//
// The mesh belongs to the set's geometry: when the set is switched off or goes
// with its scene, the mesh it made is dropped, so the next level's soldiers never
// stand on the ground of the last one (they wait for their own set's bake).
#include <cstdint>
#include <string>

#include "platform/core/Registry.h"

class Brainnavbake : public rl::Component {
    RL_CLASS(Brainnavbake, rl::Component)
public:
    static void bind(rl::ClassBuilder<Brainnavbake>& b);
    std::string Meshfile;
    float Cellsize = 0.5f;  ///< units; the valley is 240 units across

    void onEnable() override;
    void onDisable() override;
    void update() override;
    /// Bakes (or loads) now; true when the world has a mesh afterwards.
    bool Bakenow();
    double lastBakeMs() const { return m_ms; }

private:
    bool m_pending = false;
    double m_ms = 0;
    std::uint32_t m_baked = 0;  // the mesh version this set made; 0 when none
};
