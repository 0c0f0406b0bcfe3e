/*
 * Chooses touch on Android or under Is_Test, and mouse control elsewhere, at start.
 */
#include "mission/GameVar.h"

rl::Ref<GameVar> GameVar::myScript;
int GameVar::GameControlles = 3;

void GameVar::awake() { myScript = this; }

void GameVar::start() {
#if defined(__ANDROID__)
    GameControlles = 3;
#else
    GameControlles = 1;
#endif
    if (Is_Test) GameControlles = 3;
}
