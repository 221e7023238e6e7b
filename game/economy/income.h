// Income and production of a turn: taxes, the regions' output and the units
// the industrial regions build; the production split and the king's refund.
#pragma once

#include <cstdint>

namespace cts {

struct Game;
struct EmpireRecord;
struct GameRecords;

// The income of a turn for the current empire, each source on its own line
// (the turn sequence follows it with the pirates' capture and a pause).
void CollectIncome(Game& g);

// The production-split menu (before the first turn of a visit and from the
// system menu).
void SetIndustryShares(Game& g);

// The king's tax refund, paid on the first visit of a turn period.
void PayTaxRefund(Game& g);

// Tax coins of an empire: its own people plus 229 coins per million people of
// every empire it is allied with.
int64_t TaxIncome(const GameRecords& rec, const EmpireRecord& e);

}  // namespace cts
