#pragma once
// The helicopter spawner of a level set. At start it counts the helicopter into
// the mission's kill target; when a soldier's death leaves only the helicopter to
// kill, the soldiers' death handling calls Soldierdown(), which makes the
// helicopter from the resource "Chopper" at the spawner's place, gives it
// `Chopperhealth` and shows the mission controller's helicopter warning.
//
// `Obj` is the spawner of the running mission (null in missions without one), so
// the soldiers reach it without knowing whether a mission has a helicopter.
#include "platform/core/Registry.h"

class SetChoppersetup : public rl::Component {
    RL_CLASS(SetChoppersetup, rl::Component)
public:
    static void bind(rl::ClassBuilder<SetChoppersetup>& b);

    /// The spawner of the running mission; set when it is created.
    static rl::Ref<SetChoppersetup> Obj;

    int Chopperhealth = 100;  ///< health the helicopter is made with
    rl::GameObject* Chopperobj = nullptr;

    void awake() override;
    void start() override;

    /// Makes the helicopter at the spawner's place with `Chopperhealth`.
    void CreateChopperNow();

    /// Called after every counted soldier death: when only the helicopter is left
    /// to kill, calls it in and shows the warning. Nothing without a spawner.
    static void Soldierdown();
};
