#include "game/economy/upkeep.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "game/context.h"
#include "game/economy/bank.h"
#include "game/rules/economy_math.h"

namespace cts {

namespace {

int64_t WithStock(const EmpireRecord& e, int32_t count, char item) {
  return static_cast<int64_t>(count) + e.MarketStock[static_cast<size_t>(ItemIndex(item))];
}

// The working values of one pass.
struct Pass {
  int32_t Coins = 0;
  int32_t Bank = 0;
  int64_t People = 0;  // the people's shortfall of the pass
  int64_t Army = 0;    // the army's shortfall of the pass
  bool Unpaid = false;
};

// The prompt under a demand line: proposes the default, reads the answer.
int32_t AskAmount(Door& d, int32_t proposed) {
  d.NewLine();
  d.Write("How much will you give? ");
  d.Write(d.MaxHint(proposed, 1));
  d.Write(" ");
  d.SetColour(11);
  return d.ReadNumber(proposed);
}

// A capped demand: the offer is the smaller of the demand and the working
// coins, and an answer above the offer counts as the offer.
int32_t AskCapped(Door& d, int32_t required, int32_t working_coins) {
  const int32_t offer = std::max<int32_t>(0, std::min(required, working_coins));
  int32_t given = AskAmount(d, offer);
  if (given > offer) given = offer;
  return given;
}

double PaidRatio(int32_t given, int32_t required) {
  return (static_cast<double>(given) + 1) / (static_cast<double>(required) + 1);
}

// Starts a shown demand: colour 7 and a line end.
void BeginDemand(Door& d) {
  d.SetColour(7);
  d.NewLine();
}

// A capped demand shown as the texts before and after the highlighted
// number, paid from the pass's coins; gives what was paid.
int32_t PayDemand(Door& d, Pass& p, std::string_view before, int32_t required, std::string_view after) {
  BeginDemand(d);
  if (!before.empty()) d.Write(before);
  d.Write(d.HighlightNumber(required));
  d.Write(after);
  const int32_t given = AskCapped(d, required, p.Coins);
  p.Coins -= given;
  return given;
}

// The points of a gap (of popular support or morale) that what was given
// pays for: all of it for the whole demand, a share of it for a part.
int64_t GapPaidFor(int64_t gap, int32_t given, int32_t required) {
  return TruncToInt64(static_cast<double>(gap) * (static_cast<double>(given) + 1) /
                      (static_cast<double>(required) + 1));
}

}  // namespace

int64_t ArmedForcesUpkeep(const EmpireRecord& e) {
  return 50 * static_cast<int64_t>(e.Commanders) + 25 * WithStock(e, e.Carriers, ItemCarriers) +
         200 * WithStock(e, e.Tanks, ItemTanks) +
         100 * WithStock(e, e.MissileBases, ItemMissileBases) +
         100 * WithStock(e, e.Jets, ItemJets) + 40 * WithStock(e, e.Soldiers, ItemSoldiers);
}

void DemandUpkeep(Game& g) {
  Door& d = g.door;
  RandomSource& rng = g.Rng();
  EmpireRecord& e = g.CurrentEmpire();
  GameData& data = g.rec.Data;

  Pass p;
  for (;;) {
    // The king's taxes are reckoned on the coins held before the bank visit.
    const int32_t start_coins = e.Coins;
    d.Write("Do you wish to visit the Bank?");
    if (d.AskNoYes() == 'Y') RunBank(g);

    p = Pass{};
    p.Coins = e.Coins;
    p.Bank = e.Bank;

    // Armed forces.
    const int32_t forces = ClampToInt32(ArmedForcesUpkeep(e));
    if (forces > 0) {
      const int32_t given = PayDemand(d, p, "Your Armed Forces Require ", forces, "  coins.");
      if (given != forces) {
        const double ratio = PaidRatio(given, forces);
        p.Army = TruncToInt64((1 - ratio) * 10);
        if (ratio < 0.6) g.Turn.CivilWarFlag = true;
        p.Unpaid = true;
      }
    }

    // Regions.
    const int32_t regions =
        ClampToInt32((static_cast<int64_t>(rng.Random(30)) + 10000) * TotalRegions(e));
    if (regions > 0) {
      const int32_t given =
          PayDemand(d, p, "", regions, "  Coins are required to maintain your regions.");
      if (given != regions) {
        const double ratio = PaidRatio(given, regions);
        p.Unpaid = true;
        p.People = TruncToInt64((1 - ratio) * 10);
        if (ratio < 0.75) g.Turn.CivilWarFlag = true;
      }
    }

    // The bank loan: the officials pay the required amount in every case.
    if (p.Bank < 0) {
      const double owed = std::abs(static_cast<double>(p.Bank));
      int32_t required = ClampToInt32(
          TruncToInt64(owed * (static_cast<double>(data.BankInterest) * 2 / 100 / 5)) * 2 + 1);
      // A damaged interest setting below 0 asks nothing rather than paying
      // coins out.
      required = std::max<int32_t>(0, required);
      if (p.Coins < required) required = std::max<int32_t>(0, p.Coins);
      BeginDemand(d);
      d.Write("The Coins Bank Requires you pay ");
      d.Write(d.HighlightNumber(required));
      d.Write(" Coins towards your loan.");
      const int32_t answer = AskAmount(d, required);
      if (answer < required) {
        d.Write("Under ");
        d.Write(d.Highlight("Planetary Law"));
        d.Write(", you are REQUIRED to pay this.  Therefore");
        d.NewLine();
        d.Write("your officials pay the required amount.");
        d.NewLine();
      }
      p.Coins -= required;
      AddClamped(p.Bank, required);
    }

    // Popular support.
    if (e.PopularSupport < 100) {
      const int64_t gap = std::min<int64_t>(15, 100 - static_cast<int64_t>(e.PopularSupport));
      const int32_t required = ClampToInt32(gap * e.Population * 111 + 5000);
      if (required > 0) {
        const int32_t given =
            PayDemand(d, p, "", required, "  Coins are required to gain more popular support.");
        p.People -= GapPaidFor(gap, given, required);
      }
    }

    // Military morale.
    if (e.Morale < 100) {
      const int64_t gap = std::min<int64_t>(15, 100 - static_cast<int64_t>(e.Morale));
      const int64_t weight = 10 * WithStock(e, e.Tanks, ItemTanks) +
                             5 * WithStock(e, e.MissileBases, ItemMissileBases) +
                             3 * WithStock(e, e.Jets, ItemJets) +
                             7 * WithStock(e, e.Soldiers, ItemSoldiers);
      const int32_t required = ClampToInt32(gap * weight + 5000);
      if (required > 0) {
        const int32_t given =
            PayDemand(d, p, "", required, "  Coins are required to raise your military morale.");
        p.Army -= GapPaidFor(gap, given, required);
      }
    }

    // The king's taxes reach the treasury at once, even if the pass is
    // reconsidered.
    const int32_t taxes = TruncToInt32(static_cast<double>(start_coins) *
                                       (static_cast<double>(data.PlanetaryTax) / 1000));
    if (taxes > 0) {
      const int32_t given = PayDemand(d, p, "Your King requires ", taxes, "  Coins for Taxes.");
      AddClamped(data.RoyalTreasury, given);
      if (given != taxes) {
        p.Unpaid = true;
        p.People += TruncToInt64((1 - PaidRatio(given, taxes)) * 5);
      }
    }

    if (!p.Unpaid) break;
    d.SetColour(7);
    d.NewLine();
    d.Write("Your actions may lead to DISASTEROUS results.");
    d.NewLine();
    d.Write("Would you like to reconsider?");
    if (d.AskYesNo() != 'Y') break;
  }

  d.SetColour(7);
  e.Coins = p.Coins;
  e.Bank = p.Bank;
  AddClamped(g.Turn.PeopleShortfall, p.People);
  AddClamped(g.Turn.ArmyShortfall, p.Army);
}

}  // namespace cts
