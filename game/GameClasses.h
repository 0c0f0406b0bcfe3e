#pragma once
namespace rl::game {
/// Registers every game component class (one explicit list; see GameClasses.cpp).
void registerClasses();
}  // namespace rl::game
