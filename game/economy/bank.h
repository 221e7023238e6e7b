// The bank: deposits, withdrawals, loans against the empire's worth and timed
// investments (kept in INVEST.CT, see investments.h).
#pragma once

namespace cts {

struct Game;

// The bank menu for the current empire; returns when the player chooses
// Continue (Enter counts as Continue).
void RunBank(Game& g);

}  // namespace cts
