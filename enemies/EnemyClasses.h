#pragma once
/// Registers every enemy class with the class registry (called once at start).
void registerEnemyClasses();
