// The trading market between empires: every empire offers part of its goods
// at its own asking price, and any other player buys from it; the seller is
// paid into its bank.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/screens/status.h"  // ShowSellers

namespace cts {

struct Game;
struct EmpireRecord;

// Label of a tradeable item '1'..'5', '7'..'9' on the market.
std::string_view MarketItemLabel(char key);
// The field that holds an empire's own count of a tradeable item, or null.
int32_t* MarketOwnedField(EmpireRecord& e, char key);

// The market for the current empire; returns when the player presses Enter
// at the item choice.
void RunTradingMarket(Game& g);

}  // namespace cts
