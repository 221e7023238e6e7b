// The attack menu of a turn and the regular attack on another empire.
#pragma once

namespace cts {

struct Game;

// Once per turn, after the spending menu: at most one attack of any kind.
// Leaves when the player quits or an attack has been made.
void RunAttackMenu(Game& g);

// The current empire sends soldiers, jets and tanks against another empire.
void RegularAttack(Game& g);

}  // namespace cts
