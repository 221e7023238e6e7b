// The lottery: six letters against six drawn letters, prizes into the bank.
#pragma once

#include <cstdint>

namespace cts {

struct Game;

// The prize for a number of matched letters (0..6).
int32_t LotteryPrize(int matches);

// Offered at the start of a visit with all of the period's turns unplayed,
// to an empire holding at least 5000 coins, once per turn period: the draw
// is saved at once, so that hanging up cannot buy a second ticket.
void RunLottery(Game& g);

}  // namespace cts
