/*
 * Settles one turn for the current empire, changing its record in place and telling the caller the
 * results. Shortfalls and tax first set morale and support, which then drive the mood line, the
 * desertions and the land's capacity; a civil war cuts support, land and units before those are
 * worked out. Population moves toward the capacity with some chance in it, and bank interest comes
 * last. The order matters, because each phase reads values the earlier ones have just changed.
 */
#include "game/session/end_of_turn.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/context.h"
#include "game/rules/economy_math.h"

namespace cts {

namespace {

// Random(n) for whole-number arguments of any size: the draw spans the whole
// 32-bit range when n is larger than a 16-bit draw could cover.
int64_t Draw(RandomSource& rng, int64_t n) {
  // Zero or less gives 0 without using up a random number; a capacity of 50, for one, makes both
  // population draws Draw(rng, 0).
  if (n <= 0) return 0;
  return rng.Random(ClampToInt32(n));
}

// Pairs a record field, by member pointer, with its message, so one loop can serve each kind of
// troop.
struct Deserters {
  int32_t EmpireRecord::*Count;
  const char* Text;
};

constexpr std::array<Deserters, 3> kDeserters = {{
    {&EmpireRecord::Soldiers, " Soldiers desert you."},
    {&EmpireRecord::Jets, " Jets desert you."},
    {&EmpireRecord::Tanks, " Tanks desert you."},
}};

// The seven region kinds a civil war halves and a collapse empties.
constexpr std::array<int32_t EmpireRecord::*, 7> kLivingRegions = {
    &EmpireRecord::UrbanRegions,   &EmpireRecord::IndustrialRegions,
    &EmpireRecord::DesertRegions,  &EmpireRecord::AgriculturalRegions,
    &EmpireRecord::RiverRegions,   &EmpireRecord::CoastalRegions,
    &EmpireRecord::MountainRegions};

constexpr std::array<int32_t EmpireRecord::*, 6> kUnits = {
    &EmpireRecord::Soldiers, &EmpireRecord::Jets,       &EmpireRecord::MissileBases,
    &EmpireRecord::Tanks,    &EmpireRecord::Commanders, &EmpireRecord::Carriers};

// The upper bounds are inclusive: morale 9 gives 30 percent, 10 gives 20, and from 66 on nobody
// deserts.
int32_t DesertionPercent(int32_t morale) {
  if (morale < 0) return 0;
  if (morale <= 9) return 30;
  if (morale <= 19) return 20;
  if (morale <= 29) return 15;
  if (morale <= 39) return 9;
  if (morale <= 49) return 5;
  if (morale <= 65) return 2;
  return 0;
}

}  // namespace

const char* MoodLine(int32_t support) {
  if (support <= 10) return "Your people would do almost anything to kill you!";
  if (support <= 17) return "Your people are rebellious and hate you!";
  if (support <= 23) return "Your people riot daily and cause much trouble!";
  if (support <= 30) return "Your people have held many meetings about the turmoil in your empire!";
  if (support <= 38) return "Some of your people wish that you would be overthrown!";
  if (support <= 47) return "Your people allow your rule, but are not happy.";
  if (support <= 65) return "Your people are discontent.  They complain often of your ways.";
  if (support <= 80) return "Your people are happy.";
  if (support <= 88) return "Your people admire your ways and are happy under your rule!";
  if (support <= 93) return "Your people greatly admire thee and thy courage!";
  return "Your people love thee and hope you rule forever!";
}

// Sums people per region by kind, scales by support and divides by a root of the tax rate,
// truncating after each step. Ten urban regions at support 45 and tax 4 give 650, then 325, then
// 325 / 3 = 108, and with the base 158.
int64_t PopulationCapacity(const EmpireRecord& e) {
  int64_t capacity = 16 * static_cast<int64_t>(e.MountainRegions) +
                     65 * static_cast<int64_t>(e.UrbanRegions) +
                     19 * static_cast<int64_t>(e.IndustrialRegions) +
                     6 * static_cast<int64_t>(e.DesertRegions) +
                     14 * static_cast<int64_t>(e.AgriculturalRegions) +
                     21 * static_cast<int64_t>(e.RiverRegions) +
                     11 * static_cast<int64_t>(e.CoastalRegions);
  // Support 90 is the neutral point; 100 raises the capacity by about a ninth.
  capacity = TruncToInt64(static_cast<double>(capacity) *
                          (static_cast<double>(e.PopularSupport) / 90));
  // A tax rate below 0 (a damaged record) has no root: the land then holds
  // only the base of 50.
  capacity = TruncToInt64(static_cast<double>(capacity) / std::sqrt(2.0 * e.TaxRate + 1));
  return capacity + 50;
}

void EndOfTurnStatistics(Game& g) {
  Door& d = g.door;
  RandomSource& rng = g.Rng();
  EmpireRecord& e = g.CurrentEmpire();
  GameData& data = g.rec.Data;

  // Morale and support from the turn's shortfalls and the tax rate.
  AddClamped(e.Morale, -static_cast<int64_t>(g.Turn.ArmyShortfall));
  if (e.Morale < 0) e.Morale = 0;
  // Each full 10 points of tax above 30 cost one point of support, and each full 10 below give one
  // back. The division truncates toward zero, so 21 to 39 changes nothing. Support 70 with a
  // shortfall of 5 and tax 50 becomes 70 - 5 - 2 = 63.
  const int64_t support = static_cast<int64_t>(e.PopularSupport) - g.Turn.PeopleShortfall -
                          (static_cast<int64_t>(e.TaxRate) - 30) / 10;
  e.PopularSupport = static_cast<int32_t>(std::clamp<int64_t>(support, 0, 100));

  // An empire with no headquarters (0) gains none here; 98 stops at 100.
  if (e.Headquarters >= 1 && e.Headquarters <= 99) {
    e.Headquarters = std::min(100, e.Headquarters + 5);
  }

  d.SetColour(15);
  d.Write("End of Turn Statistics");
  d.NewLine();
  d.WriteDivider(79, 1);

  if (g.Turn.CivilWarFlag) {
    e.PopularSupport /= 2;
    d.Write("Your dominion goes through a civil war!!");
    d.NewLine();
    d.Write("Half of your empire crumbles beneath your fingers...");
    d.NewLine();
    // The sum must be taken before the fields are halved, or the market would receive about a
    // quarter of the land instead of half.
    int64_t lost = 0;
    for (auto field : kLivingRegions) lost += (e.*field) / 2;
    AddClamped(data.MarketLand, lost);
    for (auto field : kLivingRegions) e.*field /= 2;
    for (auto field : kUnits) e.*field /= 2;
  }

  d.Write(MoodLine(e.PopularSupport));
  d.NewLine();

  int32_t percent = DesertionPercent(e.Morale);
  if (percent > 0) {
    // Two draws with opposite signs spread the rate evenly around its base. They can bring a small
    // base down to 0, hence the second test below.
    percent -= rng.Random(3);
    percent += rng.Random(3);
  }
  if (percent > 0) {
    for (const Deserters& kind : kDeserters) {
      // Each kind of troop has its own draw, so one may stay loyal while another deserts.
      if (rng.Random(4) > 0) {
        int32_t& count = e.*kind.Count;
        const int32_t lost = PercentOf(count, percent);
        if (lost > 0) {
          d.Write(d.HighlightNumber(lost));
          d.Write(kind.Text);
          d.NewLine();
        }
        count -= lost;
      }
    }
  }

  // Population: toward the capacity of the land.
  const int64_t capacity = PopulationCapacity(e);
  // The pace runs from 5 percent of the gap upward. With capacity 1000, population 600 and a draw
  // of 0, growth is 400 * 0.05 = 20.
  const double pace = (static_cast<double>(rng.Random(5)) + 5) / 100;
  int64_t growth = TruncToInt64(static_cast<double>(capacity - e.Population) * pace);
  // Only shrinking depends on tax here: the factor is 0 at tax 0, 1 at tax 4 and 2 at tax 16. A
  // negative rate counts as 0, which keeps the root defined.
  if (growth < 0) {
    const double tax = e.TaxRate > 0 ? e.TaxRate : 0;
    growth = TruncToInt64(static_cast<double>(growth) * std::sqrt(tax) / 2);
  }
  // The gain is drawn from a range three times as wide as the loss, so chance leans toward growth.
  growth += Draw(rng, capacity / 100);
  growth -= Draw(rng, capacity / 300);
  if (g.Turn.CivilWarFlag) growth -= e.Population / 3;
  // Nobody can leave who isn't there: 100 people with growth of -130 lose 100. This must come
  // before shown is set, so that the caller reads the real loss.
  if (e.Population + growth < 0) growth = -static_cast<int64_t>(e.Population);
  const int32_t shown = ClampToInt32(growth >= 0 ? growth : -growth);
  if (growth >= 0) {
    d.Write("Your dominion gained ");
    d.Write(d.HighlightNumber(shown));
    d.Write(" million people.");
  } else {
    d.Write("Your dominion lost ");
    d.Write(d.HighlightNumber(shown));
    d.Write(" million people.");
  }
  d.NewLine();
  AddClamped(e.Population, growth);
  // A collapse takes the land without passing it to the market; units and bank stay, and interest
  // still runs below.
  if (e.Population < 1) {
    d.Write("Your empire has collapsed due to a lack of people!");
    d.NewLine();
    for (auto field : kLivingRegions) e.*field = 0;
  }

  d.WriteDivider(78, 1);

  // Interest: the day's rate spread over its turns; loans at twice the rate.
  const double turns = data.TurnsPerDay > 0 ? data.TurnsPerDay : 1;
  const double rate = static_cast<double>(data.BankInterest) / 100;
  if (e.Bank > 0) {
    // With interest 50 and 4 turns a day, 1000 in the bank becomes 1125, while a debt of 1000
    // grows to 1250 in the other branch.
    e.Bank = TruncToInt32(static_cast<double>(e.Bank) * (1 + rate / turns));
  } else if (e.Bank < 0) {
    e.Bank = TruncToInt32(static_cast<double>(e.Bank) *
                          (1 + (2 * static_cast<double>(data.BankInterest) / 100) / turns));
  }
}

}  // namespace cts
