// Timed investments: INVEST.CT holds one 19-byte record per investment, for
// every empire of the game. An investment is appended when made, settled (its
// due time set to 0) by the first visit after it falls due, and dropped from
// the file by the next daily maintenance.
//
// The coins of an investment and of a payback live in EMPIRES.CT. So that
// the two files never disagree, every change of INVEST.CT goes into the
// game's pending commit (g.Pending) and reaches the disk with the records.
// When the program ends before that commit, the investment is neither filed
// nor paid for, and a payback is paid again (once) by the next visit.
#pragma once

#include <cstdint>
#include <span>

#include "game/records/investment_record.h"

namespace cts {

struct Game;

// What an investment of amount coins for hours hours pays back:
// amount x 0.15 + amount x (hours / 24) x 1.00075^hours, cut to a whole
// number; an amount beyond the 32-bit range pays 200000000.
int32_t InvestmentPayback(int32_t amount, int32_t hours);

// Appends one record at the end of INVEST.CT (created when missing), at once:
// for setting a game up, never during play.
void AppendInvestment(Game& g, const InvestmentRecord& r);

// Files an investment with the next commit, together with the coins it took
// from the empire in memory.
void FileInvestment(Game& g, const InvestmentRecord& r);

// Settles every empire's investments that have fallen due by Today: the owner
// is paid into its Bank (in memory) and told by a report, provided its slot
// still holds the owner's EmpireId; either way the record is marked settled
// with the next commit. A record already paid since the last commit is not
// paid again.
void PayInvestments(Game& g);

// Daily maintenance: drops settled and void records from INVEST.CT.
void CompactInvestments(Game& g);

// Daily maintenance, when an empire is removed: its investments become void.
void VoidInvestments(Game& g, int32_t empire_id);
// The same for every empire removed in one run, in one pass over INVEST.CT.
void VoidInvestments(Game& g, std::span<const int32_t> empire_ids);

}  // namespace cts
