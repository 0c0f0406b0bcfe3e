#pragma once
// The game's control mode, read by the look controllers: 1 mouse, 2 tilt, 3 touch.
#include "platform/core/Registry.h"

class GameVar : public rl::Component {
    RL_CLASS(GameVar, rl::Component)
public:
    static void bind(rl::ClassBuilder<GameVar>& b) { b.field("Is_Test", &GameVar::Is_Test); }

    static rl::Ref<GameVar> myScript;
    static int GameControlles;  ///< 1 mouse, 2 tilt, 3 touch; class default 3

    /// Forces touch controls on a desktop build (scene value).
    bool Is_Test = false;

    void awake() override;
    void start() override;
};
