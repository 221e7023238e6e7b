/*
 * Runs the bank menu for the current empire in a loop, handing each choice to one helper that
 * works straight on the empire's record. Coins is the purse, and Bank is one signed figure for
 * both savings and debt: above 0 it is savings, below 0 a loan. That sign decides what a helper
 * allows, so Withdraw needs a positive Bank and Loan refuses one. Deposit, Withdraw and Loan
 * change only the record in memory and rely on RunBank to commit afterwards, while Invest files
 * its record and commits by itself.
 */
#include "game/economy/bank.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/context.h"
#include "game/rules/economy_math.h"
#include "game/economy/investments.h"
#include "game/files/game_files.h"

namespace cts {

namespace {

// Works on a debt as well: with Bank at -300, a deposit of 500 pays off the loan and leaves 200 in
// savings.
void Deposit(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  // No more than the account can hold: coins beyond it would vanish.
  const int32_t most = std::min(e.Coins, RoomIn(e.Bank));
  d.Write("How much would you like to deposit? " + d.MaxHint(most, 0) + " ");
  int32_t amount = d.ReadNumber(0);
  // An amount over the limit is not cut down to it but counts as 0, so the two lines below then
  // change nothing.
  if (amount > most) amount = 0;
  e.Coins -= amount;
  AddClamped(e.Bank, amount);
}

void Withdraw(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  // Bank at 0 or below holds no savings, and taking coins from it would be a loan without its
  // charge.
  if (e.Bank <= 0) {
    d.Write("You don't have any money to withdraw!");
    return;
  }
  // No more than the purse can hold.
  const int32_t most = std::min(e.Bank, RoomIn(e.Coins));
  d.Write("How much would you like to withdraw ?" + d.MaxHint(most, 0) + " ");
  int32_t amount = d.ReadNumber(0);
  if (amount > most) amount = 0;
  AddClamped(e.Coins, amount);
  e.Bank -= amount;
}

void Invest(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  d.WriteLine("Investing money will almost always profit!  But profits depend on how long");
  d.WriteLine("you invest.   A 36 Hour investment will, on the average, produce 110%");
  d.WriteLine("returns.  Longer investments are more profiting, but money cannot be");
  d.WriteLine("accessed until it returns.");
  d.Write("How much would you like to invest? " + d.MaxHint(e.Coins, 0) + " ");
  int32_t amount = d.ReadNumber(0);
  if (amount > e.Coins) amount = 0;
  // Until the question is confirmed nothing has been taken, so a zero amount, hours out of range
  // or a refusal can simply return.
  if (amount == 0) return;
  d.Write("How long would you like to invest for [Units are Hours; Range: 24-240]: ");
  int32_t hours = d.ReadNumber(48);
  if (hours < 24 || hours > 240) return;
  d.Write("Invest " + d.HighlightNumber(amount) + " coins for " + d.HighlightNumber(hours) +
          " hours?");
  if (d.AskYesNo() != 'Y') {
    d.SetColour(4);
    d.Write("Aborted");
    d.SetColour(7);
    return;
  }
  e.Coins -= amount;
  InvestmentRecord r;
  // The id is kept beside the letter because PayInvestments pays only if the empire under that
  // letter still has this id.
  r.OwnerId = e.EmpireId;
  r.OwnerLetter = static_cast<uint8_t>(g.CurrentLetter);
  r.Amount = amount;
  // The payback is fixed now and stored, so the later payment needs no sum: 1000 coins for 24
  // hours give 150 + 1000 * 1.00075^24, truncated to 1168.
  r.Payback = InvestmentPayback(amount, hours);
  // Times are in days, so 36 hours add 1.5; dividing by 24.0 keeps the half day.
  r.DueTime = g.Today + hours / 24.0;
  // Filed with the commit that also takes the coins from the empire on
  // disk, before the caller is told.
  FileInvestment(g, r);
  CommitAction(g);
  d.Write("Investment made.");
}

// What the bank lends against: the worth of the land, the empire and its
// score, less what is owed already.
int32_t CreditLimit(const EmpireRecord& e) {
  // Widened before the minus sign, as the lowest 32-bit value has no positive twin. Savings do not
  // raise the limit.
  const int64_t owed = e.Bank < 0 ? -static_cast<int64_t>(e.Bank) : 0;
  const int64_t limit = static_cast<int64_t>(e.IndustrialRegions) * 5500 +
                        static_cast<int64_t>(e.UrbanRegions) * 2000 +
                        static_cast<int64_t>(e.CoastalRegions) * 4000 +
                        static_cast<int64_t>(e.MountainRegions) * 12000 +
                        static_cast<int64_t>(e.AgriculturalRegions) * 3500 +
                        static_cast<int64_t>(e.RiverRegions) * 5000 +
                        static_cast<int64_t>(e.DesertRegions) * 10000 +
                        static_cast<int64_t>(NetWorth(e)) * 10 + static_cast<int64_t>(e.Score) * 100 -
                        owed;
  // The result can be below 0 when the debt outweighs the worth; Loan treats that as no credit.
  return ClampToInt32(limit);
}

void Loan(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  if (e.Bank > 0) {
    d.Write("You have coins in our bank!  Why get a loan?");
    return;
  }
  // The credit, and no more than the purse can take and the debt (with its
  // charge of a fifteenth) can be held in the account.
  const int64_t debt_room = static_cast<int64_t>(e.Bank) - std::numeric_limits<int32_t>::min();
  // The 15/16 leaves space for the charge: with 1600 of debt room the limit is 1500, whose charge
  // of 100 brings the debt to exactly 1600.
  const int32_t limit = std::min({CreditLimit(e), RoomIn(e.Coins), ClampToInt32(debt_room * 15 / 16)});
  if (limit <= 0) {
    d.Write("Your credit is overdrawn.");
    return;
  }
  d.WriteLine("Loan Interest Rate is " + d.HighlightNumber(g.rec.Data.BankInterest) + "%.");
  d.Write("How many coins do you wish to borrow? " + d.MaxHint(limit, 0));
  int32_t amount = d.ReadNumber(0);
  if (amount > limit) amount = 0;
  if (amount == 0) return;
  // Whole-number division drops the fraction: 1000 borrowed costs 66, a debt of 1066.
  const int32_t debt = ClampToInt32(static_cast<int64_t>(amount) + amount / 15);
  d.Write("With finance charges, your loan comes out to ");
  d.SetColour(11);
  d.Write(std::to_string(debt));
  d.SetColour(7);
  d.WriteLine(".");
  d.Write("Do you want this loan?");
  if (d.AskYesNo() == 'Y') {
    // The account falls by the debt with its charge, the purse grows only by the amount borrowed.
    AddClamped(e.Bank, -static_cast<int64_t>(debt));
    AddClamped(e.Coins, amount);
  }
}

}  // namespace

void RunBank(Game& g) {
  Door& d = g.door;
  for (;;) {
    EmpireRecord& e = g.CurrentEmpire();
    d.Write("Welcome to ");
    d.SetColour(14);
    d.Write(g.extra.BankName);
    d.SetColour(7);
    d.WriteLine("!");
    if (e.Bank < 0) {
      d.WriteLine("You have " + d.HighlightNumber(e.Coins) + " Coins and a loan of " +
                  d.HighlightNumber(ClampToInt32(-static_cast<int64_t>(e.Bank))) + ".");
    } else {
      d.WriteLine("You have " + d.HighlightNumber(e.Coins) + " Coins and " +
                  d.HighlightNumber(e.Bank) + " in the bank.");
    }
    d.WriteLine(d.BracketHint("D", "Deposit") + "  " + d.BracketHint("W", "Withdraw") + "  " +
                d.BracketHint("I", "Invest Money") + "  " + d.BracketHint("L", "Loan") + "  " +
                d.BracketHint("Q", "Continue"));
    d.SetColour(1);
    d.Write(d.BracketHint("D,W,I,L,Q", ""));
    const char choice = d.GetChoice("DILQW", 'Q');
    d.SetColour(15);
    switch (choice) {
      case 'D': d.WriteLine("Deposit"); break;
      case 'W': d.WriteLine("Withdraw"); break;
      case 'I': d.WriteLine("Invest"); break;
      case 'L': d.WriteLine("Loan"); break;
      default: d.WriteLine("Continue"); break;
    }
    d.SetColour(7);
    // The switch above only echoes the choice; this one does the work.
    switch (choice) {
      case 'D': Deposit(g); break;
      case 'W': Withdraw(g); break;
      case 'I': Invest(g); break;
      case 'L': Loan(g); break;
      default: break;
    }
    // Each banking step is on disk, with the turn so far, before the next.
    // (an investment commits itself before it is told).
    if (choice == 'D' || choice == 'W' || choice == 'L') CommitAction(g);
    d.NewLine();
    // Tested last so that the word Continue and the empty line are written first. Q changes
    // nothing, so it needs no commit.
    if (choice == 'Q') return;
  }
}

}  // namespace cts
