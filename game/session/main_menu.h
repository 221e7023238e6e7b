// The caller's part of the game: joining, the main menu and everything
// reached from it. Returns when the caller quits.
#pragma once

namespace cts {

struct Game;

void RunMainMenu(Game& g);

}  // namespace cts
