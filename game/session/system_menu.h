// The system menu, reached from the spending menu (through the Game's
// SystemMenu screen): the bank, the status and score screens, covert
// operations, messages, trade deals, the tax rate, the trading market,
// industry settings and abdication.
#pragma once

namespace cts {

struct Game;
struct LandFloor;

// Repeats until the player chooses Quit (Enter counts as Quit). floor is the
// spending visit's top-up of the land market, settled before an abdication
// saves the records (none when there is no such visit).
void RunSystemMenu(Game& g, LandFloor* floor = nullptr);

}  // namespace cts
