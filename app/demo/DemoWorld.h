#pragma once
// A small battlefield built in code: hills, a village, cover, soldiers in poses,
// a sun, fog, sky and a few looping effects. Used to look at the renderer and to
// measure it; add it to an empty object of a world with render installed.
#include "platform/core/Registry.h"

namespace rl {

class Light;
class ParticleEffect;

class DemoWorld : public Component {
    RL_CLASS(DemoWorld, Component)
public:
    static void bind(ClassBuilder<DemoWorld>& b);

    int seed = 7;                 ///< places the props and the terrain's bumps
    bool combineStatic = true;    ///< merge the level geometry into one mesh per material
    float muzzleInterval = 1.3f;  ///< seconds between the rifleman's shots

    void awake() override;
    void update() override;

    /// Height of the terrain at world (x, z), metres.
    float groundHeight(float x, float z) const;

private:
    void buildTerrain();
    void buildVillage();
    void buildCover();
    void buildSoldiers();
    void buildEffects();
    GameObject* m_static = nullptr;
    ParticleEffect* m_muzzle = nullptr;
    Light* m_muzzleLight = nullptr;
    float m_nextShot = 1;
    float m_flashLeft = 0;
};

namespace demo {
void registerClasses();
}

}  // namespace rl
