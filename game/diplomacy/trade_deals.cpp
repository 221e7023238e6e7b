#include "game/diplomacy/trade_deals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/text.h"
#include "game/context.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deal_record.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/files/pending_file.h"
#include "game/files/saved_together.h"
#include "game/rules/economy_math.h"
#include "game/screens/status.h"

namespace cts {

namespace {

constexpr std::string_view kItemKeys = "123456789";
constexpr double kDaysToAnswer = 6;
// The most an empire's field (and a deal's amount) holds.
constexpr int64_t kMostHeld = std::numeric_limits<int32_t>::max();

// The slot still holds the empire with that id.
std::string NameIn(const Game& g, uint8_t letter) {
  if (!IsEmpireLetter(letter)) return "";
  return SafeText(g.rec.Empire(static_cast<char>(letter)).EmpireName, false, false);
}

const char* ItemName(char key) { return kItemNames[static_cast<size_t>(ItemIndex(key))]; }

void WriteTable(Game& g, const TradeDealRecord& deal, bool sending) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  d.Write(sending ? "Stuff to Send" : "Stuff to Demand");
  d.NewLine();
  d.SetColour(15);
  d.Write(sending ? "Key  Item                    # to Send  # Owned"
                  : "Key  Item                    # to Demand");
  d.NewLine();
  const int width = sending ? 50 : 40;
  d.WriteDivider(width, 6);
  const auto& amounts = sending ? deal.Offered : deal.Demanded;
  for (char key : kItemKeys) {
    if (d.KeyWaiting()) continue;
    d.SetColour(6);
    d.Write("[");
    d.SetColour(14);
    d.Write(key);
    d.SetColour(6);
    d.Write("]");
    d.SetColour(15);
    d.Write(PadRight(ItemName(key), 30));
    d.SetColour(12);
    d.Write(RightAligned(amounts[TradeSlot(key)], 6));
    if (sending) {
      d.SetColour(15);
      d.Write("   " + RightAligned(EmpireGoods(e, key), 6));
    }
    d.NewLine();
    d.SetColour(7);
  }
  d.WriteDivider(width, 6);
  const int32_t needed = CarriersNeeded(deal);
  d.Write("Trade Deal requires ");
  d.SetColour(14);
  d.Write(std::to_string(needed));
  d.SetColour(7);
  d.Write(" Carriers.");
  d.NewLine();
  if (e.Carriers < needed) d.WriteLine("You do not have enough carriers.");
}

// One of the two loops that fill the deal's offer or its demand.
void FillAmounts(Game& g, TradeDealRecord& deal, bool sending) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  for (;;) {
    WriteTable(g, deal, sending);
    d.SetColour(6);
    d.Write("[");
    d.SetColour(14);
    d.Write("1");
    d.SetColour(7);
    d.Write("-");
    d.SetColour(14);
    d.Write("9");
    d.SetColour(6);
    d.Write("] ");
    const char key = d.GetChoice("123456789\r", '\r');
    if (key == '\r') {
      d.WriteLine("Done.");
      return;
    }
    const std::string name = ItemName(key);
    d.SetColour(15);
    d.Write(std::string(sending ? "Send " : "Demand ") + name);
    d.NewLine();
    d.SetColour(7);
    if (sending) {
      const int32_t owned = EmpireGoods(e, key);
      d.Write("Send how many " + name + "? " + d.MaxHint(owned, 0) + " ");
      int32_t amount = d.ReadNumber(0);
      if (amount > owned) amount = 0;
      deal.Offered[TradeSlot(key)] = amount;
    } else {
      // No more than the proposer's field can take when the goods arrive
      // (what it holds now, less what it offers of the same).
      const int64_t kept = int64_t{EmpireGoods(e, key)} - deal.Offered[TradeSlot(key)];
      const auto room = static_cast<int32_t>(std::clamp<int64_t>(kMostHeld - kept, 0, kMostHeld));
      d.Write("Demand how many " + name + "? " + d.MaxHint(room, 0) + " ");
      int32_t amount = d.ReadNumber(0);
      if (amount > room) amount = 0;
      deal.Demanded[TradeSlot(key)] = amount;
    }
  }
}

void GiveAll(EmpireRecord& e, const std::array<int32_t, 9>& amounts, int sign) {
  for (char key : kItemKeys) {
    AddClamped(EmpireGoods(e, key), sign * static_cast<int64_t>(amounts[TradeSlot(key)]));
  }
}

// A report to the sender of a deal. It is queued for the next commit, with
// the goods it tells of: a program that ends before that commit has neither
// moved the goods nor told anyone that it did.
void ReportToSender(Game& g, const TradeDealRecord& deal, std::string_view text) {
  AddReport(g, text, static_cast<int16_t>(deal.SenderId));  // as every report stores it
}

// The deal goes back to its sender, who is told by a report; it is settled.
void GoHome(Game& g, TradeDealRecord& deal, const std::string& report) {
  if (g.rec.Holds(deal.SenderLetter, deal.SenderId)) {
    GiveAll(g.rec.Empire(static_cast<char>(deal.SenderLetter)), deal.Offered, 1);
  }
  ReportToSender(g, deal, report);
  deal = TradeDealRecord::Settled();
}

void WriteAmounts(Door& d, const std::array<int32_t, 9>& a) {
  auto n = [&](char key) { return d.HighlightNumber(a[TradeSlot(key)]); };
  d.Write(n('1') + " Soldiers, " + n('2') + " Jets, " + n('3') + " Missile Bases, " + n('4') +
          " Commanders,");
  d.NewLine();
  d.Write(n('5') + " Food, " + n('6') + " Coins, " + n('7') + " Agents, " + n('8') +
          " Tanks, and " + n('9') + " Carriers");
  d.NewLine();
}

// A deal no game could have sent: an amount below 0.
bool Damaged(const TradeDealRecord& deal) {
  for (size_t i = 0; i < deal.Offered.size(); ++i) {
    if (deal.Offered[i] < 0 || deal.Demanded[i] < 0) return true;
  }
  return false;
}

bool CanPay(EmpireRecord& e, const TradeDealRecord& deal) {
  for (char key : kItemKeys) {
    int64_t have = EmpireGoods(e, key);
    if (key == ItemCoins) have += e.Bank;
    if (have < deal.Demanded[TradeSlot(key)]) return false;
  }
  return true;
}

// Both sides can hold what they get: no field would go beyond the most it
// holds (which would lose the rest of the goods without a word).
bool BothCanHold(Game& g, EmpireRecord& me, const TradeDealRecord& deal) {
  for (char key : kItemKeys) {
    const size_t at = TradeSlot(key);
    if (int64_t{EmpireGoods(me, key)} + deal.Offered[at] - deal.Demanded[at] > kMostHeld) return false;
  }
  if (!g.rec.Holds(deal.SenderLetter, deal.SenderId)) return true;
  EmpireRecord& sender = g.rec.Empire(static_cast<char>(deal.SenderLetter));
  for (char key : kItemKeys) {
    if (int64_t{EmpireGoods(sender, key)} + deal.Demanded[TradeSlot(key)] > kMostHeld) return false;
  }
  return true;
}

// Shows one deal for the current empire and carries out the answer; false
// when the deal is left for later.
bool AnswerDeal(Game& g, TradeDealRecord& deal) {
  Door& d = g.door;
  EmpireRecord& me = g.CurrentEmpire();
  d.Write("A trade deal has arrived from " + d.Highlight(NameIn(g, deal.SenderLetter)) + ".");
  d.NewLine();
  d.Write("He requests ");
  WriteAmounts(d, deal.Demanded);
  d.Write("in return for ");
  WriteAmounts(d, deal.Offered);
  const bool can_pay = CanPay(me, deal) && BothCanHold(g, me, deal);
  if (!can_pay) d.WriteLine("Sorry, you cannot accept this deal at this time.");
  d.Write("Do you wish to accept? ");
  d.SetColour(1);
  d.Write("[");
  if (can_pay) d.Write(d.Highlight("Y") + "es, ");
  d.Write(d.Highlight("N") + "o, or " + d.Highlight("I") + "gnore for now");
  d.SetColour(1);
  d.Write("] ");
  const char answer = d.GetChoice(can_pay ? "YNI" : "NI", 0);
  d.SetColour(15);
  d.Write(answer == 'Y' ? "Accepted" : answer == 'N' ? "Rejected" : "Ignored");
  d.SetColour(7);
  d.NewLine();
  // The name in the highlight colour, then normal grey again.
  std::string name(1, '\x0B');
  name += SafeText(me.EmpireName, false, false);
  name += '\x07';
  if (answer == 'Y') {
    ReportToSender(g, deal, name + " accepted your trade deal.");
    // What comes in and what goes out of each field at once: nothing is
    // cut off on the way.
    for (char key : kItemKeys) {
      const size_t at = TradeSlot(key);
      AddClamped(EmpireGoods(me, key), int64_t{deal.Offered[at]} - deal.Demanded[at]);
    }
    if (me.Coins < 0) {
      AddClamped(me.Bank, me.Coins);
      me.Coins = 0;
    }
    if (g.rec.Holds(deal.SenderLetter, deal.SenderId)) {
      GiveAll(g.rec.Empire(static_cast<char>(deal.SenderLetter)), deal.Demanded, 1);
    }
    deal = TradeDealRecord::Settled();
    return true;
  }
  if (answer == 'N') {
    GoHome(g, deal, name + " rejected your trade deal.");
    return true;
  }
  return false;
}

}  // namespace

void RunTrading(Game& g) {
  Door& d = g.door;
  for (;;) {
    d.SetColour(7);
    d.NewLine();
    d.Write("Do you wish to do any trading?");
    if (d.AskNoYes() != 'Y') {
      d.NewLine();
      return;
    }
    for (;;) {
      const char partner = ChooseTarget(g, false, 'N');
      if (partner == '\r') break;
      EmpireRecord& me = g.CurrentEmpire();
      if (me.Relation[LetterSlot(partner)] <= RelationNone) {
        d.Write("You do not have ");
        d.NewLine();
        d.Write("relations with that empire.");
        d.NewLine();
        continue;
      }
      TradeDealRecord deal;
      FillAmounts(g, deal, true);
      FillAmounts(g, deal, false);
      d.Write("Send Trade Deal?");
      if (d.AskYesNo() != 'Y') continue;
      if (me.Carriers < CarriersNeeded(deal)) {
        d.Write("Sorry, you do not have enough carriers.");
        d.NewLine();
        continue;
      }
      GiveAll(me, deal.Offered, -1);
      const EmpireRecord& to = g.rec.Empire(partner);
      deal.SenderId = me.EmpireId;
      deal.RecipientId = to.EmpireId;
      deal.SenderLetter = static_cast<uint8_t>(g.CurrentLetter);
      deal.RecipientLetter = static_cast<uint8_t>(partner);
      deal.SentDay = g.Today;
      // Filed and committed at once, together with the goods it took.
      auto deals = CurrentTradeDeals(g).value_or(std::vector<TradeDealRecord>{});
      deals.push_back(deal);
      KeepTradeDeals(g, deals);
      CommitAction(g);
      d.Write("Trade Deal sent to " + d.Highlight(SafeText(to.EmpireName, false, false)));
      d.NewLine();
    }
  }
}

void ReceiveTradeDeals(Game& g) {
  auto deals = CurrentTradeDeals(g);
  if (!deals) return;
  bool changed = false;
  const int32_t my_id = g.CurrentEmpire().EmpireId;
  for (TradeDealRecord& deal : *deals) {
    if (!deal.Open()) continue;
    if (Damaged(deal)) {
      // No amount of it can be trusted: nothing moves, nobody is told.
      deal = TradeDealRecord::Settled();
      changed = true;
      continue;
    }
    // Whole days: a deal sent on day 100 waits all through day 106.
    if (std::trunc(deal.SentDay) + kDaysToAnswer < std::trunc(g.Today)) {
      GoHome(g, deal, "Your Trade Fleet couldn't get a response from the other Baron.");
      changed = true;
      continue;
    }
    if (!g.rec.Holds(deal.RecipientLetter, deal.RecipientId)) {
      GoHome(g, deal, "Your Trade Fleet could not find it's target.");
      changed = true;
      continue;
    }
    if (deal.RecipientId != my_id) continue;
    if (AnswerDeal(g, deal)) {
      // Each answer is on disk, with the goods it moved, before the next.
      KeepTradeDeals(g, *deals);
      CommitAction(g);
      changed = false;
    }
  }
  if (changed) KeepTradeDeals(g, *deals);
}

void CompactTradeDeals(Game& g) {
  auto deals = CurrentTradeDeals(g);
  if (!deals) return;
  std::vector<TradeDealRecord> kept;
  for (const auto& deal : *deals) {
    if (deal.SenderId > 0) kept.push_back(deal);
  }
  // Nothing settled to drop and nothing to mend: the save leaves the file.
  if (kept.size() == deals->size()) {
    const auto image = ReadPendingFile(g, "TRADE.CT");
    if (image && *image == EncodeTradeDeals(kept)) return;
  }
  KeepTradeDeals(g, kept);
}

void CancelTradeDealsOf(Game& g, int32_t empire_id) {
  auto deals = CurrentTradeDeals(g);
  if (!deals) return;
  bool changed = false;
  for (auto& deal : *deals) {
    if (deal.Open() && deal.SenderId == empire_id) {
      deal = TradeDealRecord::Settled();
      changed = true;
    }
  }
  if (changed) KeepTradeDeals(g, *deals);
}

}  // namespace cts
