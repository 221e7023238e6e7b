// The system menu, reached from the spending menu: the bank, the status and
// score screens, the tax rate, the trading market, industry settings and
// abdication.
#pragma once

namespace cts {

struct Game;

// Repeats until the player chooses Quit (Enter counts as Quit).
void RunSystemMenu(Game& g);

}  // namespace cts
