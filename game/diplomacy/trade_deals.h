// Trade deals between empires: proposing them, answering them, and the
// daily upkeep of TRADE.CT (see trade_deal_record.h for how the goods and
// the file stay in step).
#pragma once

#include <cstdint>

namespace cts {

struct Game;

// The trading offer of a turn and of the system menu: partners are chosen
// and deals sent until the player declines.
void RunTrading(Game& g);

// At the start of a visit: deals unanswered for more than six days and deals
// whose addressee is gone go home; the deals for the current empire are
// shown to be accepted, rejected or left for later.
void ReceiveTradeDeals(Game& g);

// Daily maintenance: only the open deals are kept.
void CompactTradeDeals(Game& g);

// When an empire is removed: every deal it sent is settled, without refund.
void CancelTradeDealsOf(Game& g, int32_t empire_id);

}  // namespace cts
