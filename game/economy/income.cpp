/*
 * Credits a turn's taxes, regional output and new units to the current empire, and holds the menu
 * for the production split and the king's refund. The split ties them together: SetIndustryShares
 * stores five percentages in IndustryShare, and CollectIncome turns each into units and what is
 * left of 100 into coins. Units go by position, in the order soldiers, jets, missile bases, tanks,
 * carriers, which the tables, the stored shares and the list of unit counts must all keep. Changes
 * are made in memory, with no commit here.
 */
#include "game/economy/income.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/context.h"
#include "game/rules/economy_math.h"

namespace cts {

namespace {

// Writes "<amount><text>" on a line of its own when the amount is above 0.
void Report(Game& g, int64_t amount, const char* text) {
  // A source that yields nothing, such as desert income without deserts, gets no line.
  if (amount <= 0) return;
  Door& d = g.door;
  d.Write(d.HighlightNumber(ClampToInt32(amount)));
  d.Write(text);
  d.NewLine();
}

// What one industrial region makes at a full share, and the line written.
struct UnitLine {
  double Rate;
  const char* Text;
};

constexpr std::array<UnitLine, 5> kUnitLines = {{
    {29.0, " Soldiers were trained by Industrial Zones."},
    {21.0, " Jets were manufactured by Industrial Zones."},
    {16.0, " Missile Bases were manufactured by Industrial Zones."},
    {5.3, " Tanks were manufactured by Industrial Zones."},
    {2.6, " Carriers were manufactured by Industrial Zones."},
}};

constexpr std::array<const char*, 5> kShareLabels = {
    "Soldiers        :", "Jets            :", "Missile Bases   :", "Tanks           :",
    "Carriers        :"};

constexpr std::array<const char*, 5> kAskLabels = {
    "Soldiers          ", "Jets              ", "Missile Bases     ", "Tanks             ",
    "Carriers          "};

}  // namespace

int64_t TaxIncome(const GameRecords& rec, const EmpireRecord& e) {
  // Multiplied in 64 bits, since population times 2594 soon passes 32.
  const int64_t base = static_cast<int64_t>(e.Population) * 2594 * e.TaxRate;
  // Support of 90 leaves the tax as it is, less lowers it and more raises it: population 100 at a
  // rate of 10 gives 2594000 * 0.01 = 25940 at support 90.
  int64_t tax = Bounded(TruncToInt64(static_cast<double>(base) * 0.01 * e.PopularSupport / 90));
  for (int i = 0; i < kEmpireCount; ++i) {
    if (IsAlliance(e.Relation[static_cast<size_t>(i)])) {
      // Comes on top and costs the ally nothing: an ally with population 200 adds 45800.
      tax += static_cast<int64_t>(rec.Empires[static_cast<size_t>(i)].Population) * 229;
    }
  }
  return tax;
}

void CollectIncome(Game& g) {
  Door& d = g.door;
  RandomSource& rng = g.Rng();
  EmpireRecord& e = g.CurrentEmpire();

  d.WriteDivider(75, 1);

  const int64_t tax = TaxIncome(g.rec, e);
  AddClamped(e.Coins, tax);
  Report(g, tax, " coins were earned in taxes.");

  // One draw sets the yield for all regions of a kind, and it is made even when there are none, so
  // the number of draws per turn stays the same. Reordering them changes the results of a given
  // random sequence.
  const int64_t ore = (static_cast<int64_t>(rng.Random(2000)) + 20000) * e.MountainRegions;
  AddClamped(e.Coins, ore);
  Report(g, ore, " coins were produced from the Ore Mines.");

  const double support = e.PopularSupport > 0 ? e.PopularSupport : 0;  // no root of a negative
  const int64_t tourism_base =
      (static_cast<int64_t>(rng.Random(7000)) + 18000) * e.CoastalRegions;
  // A tenth of the base comes in whatever the support; the rest follows its square root. Support
  // 100 gives the full base, 25 gives 0.55 of it, 0 gives 0.1.
  const int64_t tourism = TruncToInt64((std::sqrt(support / 100) * 0.9 + 0.1) *
                                       static_cast<double>(tourism_base));
  AddClamped(e.Coins, tourism);
  Report(g, tourism, " coins were earned in Tourism.");

  const int64_t solar = (static_cast<int64_t>(rng.Random(15000)) + 15000) * e.DesertRegions;
  AddClamped(e.Coins, solar);
  Report(g, solar, " coins were earned by Solar Power Generators.");

  int64_t share = 100;
  // Shares of 30, 20, 10, 0 and 0 leave 40 percent of industry for coins.
  for (int16_t s : e.IndustryShare) share -= s;
  const int64_t industry =
      (static_cast<int64_t>(rng.Random(550)) + 13000) * e.IndustrialRegions * share / 100;
  AddClamped(e.Coins, industry);
  Report(g, industry, " coins were produced by your Industry.");

  // The rivers give either coins or food in a turn, not both.
  if (rng.Random(3) != 0) {
    const int64_t hydro = (static_cast<int64_t>(rng.Random(500)) + 31000) * e.RiverRegions;
    AddClamped(e.Coins, hydro);
    Report(g, hydro, " coins were created by HydroPower.");
  } else {
    const int64_t fish = (static_cast<int64_t>(rng.Random(200)) + 2200) * e.RiverRegions;
    AddClamped(e.Food, fish);
    Report(g, fish, " Food units were brought from the rivers.");
  }

  const int64_t crops = (static_cast<int64_t>(rng.Random(50)) + 3200) * e.AgriculturalRegions;
  AddClamped(e.Food, crops);
  Report(g, crops, " Food units were grown.");

  std::array<int32_t*, 5> units = {&e.Soldiers, &e.Jets, &e.MissileBases, &e.Tanks, &e.Carriers};
  for (size_t k = 0; k < units.size(); ++k) {
    // A share of 30 on 10 regions trains 300 * 0.01 * 29 = 87 soldiers. Fractions are lost, not
    // carried over: 10 percent on 3 regions makes 0.78 carriers, so none.
    const int64_t made = TruncToInt64(
        static_cast<double>(static_cast<int64_t>(e.IndustryShare[k]) * e.IndustrialRegions) *
        0.01 * kUnitLines[k].Rate);
    AddClamped(*units[k], made);
    Report(g, made, kUnitLines[k].Text);
  }
}

void PayTaxRefund(Game& g) {
  Door& d = g.door;
  GameData& data = g.rec.Data;
  EmpireRecord& e = g.CurrentEmpire();

  d.SetColour(7);
  // Taken before the treasury shrinks below: 1000000 pays 500 and leaves 999500.
  const int32_t refund = TruncToInt32(static_cast<double>(data.RoyalTreasury) * 0.0005);
  d.Write("The King has given you a ");
  d.Write(d.HighlightNumber(refund));
  d.Write(" coin tax refund!");
  d.NewLine();
  AddClamped(e.Coins, refund);
  data.RoyalTreasury = TruncToInt32(static_cast<double>(data.RoyalTreasury) * 0.9995);
}

void SetIndustryShares(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();

  // Shows the split again after each change, until the answer is not Y.
  for (;;) {
    d.NewLine();
    d.WriteStarTitle("Industrial Production", 4);
    d.WriteDivider(25, 4);
    for (size_t k = 0; k < kShareLabels.size(); ++k) {
      d.Write(kShareLabels[k]);
      d.SetColour(14);
      char number[16];
      std::snprintf(number, sizeof number, "%6d", static_cast<int>(e.IndustryShare[k]));
      d.Write(number);
      d.SetColour(7);
      d.Write("%");
      d.NewLine();
    }
    d.WriteDivider(25, 4);
    d.Write("Change Production?");
    const char answer = d.AskNoYes();
    d.NewLine();
    if (answer != 'Y') {
      d.NewLine();
      return;
    }
    int32_t remaining = 100;
    for (size_t k = 0; k < kAskLabels.size(); ++k) {
      d.Write(kAskLabels[k]);
      d.Write(d.MaxHint(remaining, 0));
      int32_t share = d.ReadNumber(0);
      // Earlier answers come first: after 60 for soldiers, 50 for jets is over the remaining 40
      // and counts as 0. This keeps the sum at 100 or less, so the coin share in CollectIncome
      // cannot fall below 0.
      if (share > remaining) share = 0;
      e.IndustryShare[k] = static_cast<int16_t>(share);
      remaining -= share;
    }
    d.Write("The remaining ");
    d.Write(d.HighlightNumber(remaining));
    d.Write("% will be used to produce Coins.");
    d.NewLine();
  }
}

}  // namespace cts
