/*
 * Sells the player one nuclear, chemical or biological attack on another empire and carries it
 * out. A shared routine runs the dialogue for the three weapons: it fixes the price from the
 * target's current numbers, asks for consent, checks the striker's means, takes payment and then
 * applies the damage. The damage changes the empire records in place and also returns its counts,
 * from which the victim's report, the news and the striker's screen are worded. Payment does no
 * check of its own, so the affordability test has to come first.
 */
#include "game/warfare/strikes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/rules/economy_math.h"
#include "game/screens/status.h"
#include "game/warfare/warfare_text.h"

namespace cts {

namespace {

// The order in which a strike's regions are hit.
constexpr std::array<int32_t EmpireRecord::*, 7> kStrikeOrder = {
    &EmpireRecord::MountainRegions,     &EmpireRecord::CoastalRegions,
    &EmpireRecord::RiverRegions,        &EmpireRecord::AgriculturalRegions,
    &EmpireRecord::UrbanRegions,        &EmpireRecord::DesertRegions,
    &EmpireRecord::IndustrialRegions};

// base - 2 .. base + 2 percent of every kind is gone for good.
int32_t DestroyRegions(EmpireRecord& target, int32_t base, RandomSource& rng) {
  // Two draws of 0..2 are subtracted, so the middle rate is the likeliest. With base 15, r1 = 0
  // and r2 = 2, a kind with 200 regions loses 17 percent, 34. The division drops fractions: at 17
  // percent, 5 regions lose none. Both draws are made even for a kind with no regions, so a strike
  // always uses fourteen.
  int64_t total = 0;
  for (auto kind : kStrikeOrder) {
    const int64_t r1 = rng.Random(3);
    const int64_t r2 = rng.Random(3);
    // A negative count is taken as 0 and is also stored back as 0 below.
    const int64_t count = std::max<int32_t>(target.*kind, 0);
    const int64_t destroyed = count * (base + r2 - r1) / 100;
    target.*kind = static_cast<int32_t>(count - destroyed);
    total += destroyed;
  }
  return ClampToInt32(total);
}

// percent of a count (count x percent div 100), in 64 bits.
struct WeaponText {
  Weapon Kind;
  const char* Offer;
  const char* Sale;
  const char* TooPoor;
};
// Rows stand in the order of the Weapon enum, because Strike uses the weapon's value as the index.
// Offer and Sale end in a space since the empire's name and the price follow them.
constexpr std::array<WeaponText, 3> kWeaponTexts = {{
    {Weapon::Nuclear, "Hmm...So you want to Nuke ", "I'll give ya a Nuclear Missile for ",
     "Sorry guy...You can't afford one right now."},
    {Weapon::Chemical, "Hmm...So you want to cause chemical destruction in ",
     "I'll give ya the chemical stuff for ", "Sorry guy...You can't afford it right now."},
    {Weapon::Biological, "Hmm...So you want to cause famine and death in ",
     "I'll give ya the biological equipment for ", "Sorry sir...You can't afford it right now."},
}};

const char* PictureOf(Weapon w) {
  switch (w) {
    case Weapon::Nuclear: return "CTNUKE.DSP";
    case Weapon::Chemical: return "CTCHEM.DSP";
    default: return "CTBIO.DSP";
  }
}

std::string Colour(uint8_t c) { return TextColour(c); }

// The famine a chemical or biological strike spreads, told to the victim.
void ReportFamine(Game& g, const EmpireRecord& striker, int16_t target_id, std::string_view warfare) {
  AddReport(g,
            Colour(11) + striker.EmpireName + Colour(7) + " Used " + std::string(warfare) +
                " warfare against your empire!  Famine spreads in your empire!",
            target_id);
}

// What the strike did, told to the victim and the news.
void ReportStrike(Game& g, Weapon w, const EmpireRecord& striker, const EmpireRecord& target,
                  const StrikeOutcome& o) {
  // Only the nuclear texts carry a number; the regions lost to a chemical strike are told to the
  // striker alone.
  const auto target_id = static_cast<int16_t>(target.EmpireId);
  switch (w) {
    case Weapon::Nuclear:
      AddReport(g,
                Colour(11) + striker.EmpireName + Colour(7) + " nuked your empire!  " + Colour(11) +
                    std::to_string(o.RegionsDestroyed) + " regions were trashed!",
                target_id);
      AddNews(g, striker.EmpireName + " hit " + target.EmpireName +
                     " with a nuclear missile destroying " + std::to_string(o.RegionsDestroyed) +
                     " regions!");
      break;
    case Weapon::Chemical:
      ReportFamine(g, striker, target_id, "chemical");
      AddNews(g, striker.EmpireName + " hit " + target.EmpireName + " with chemical weapons!");
      break;
    case Weapon::Biological:
      ReportFamine(g, striker, target_id, "biological");
      AddNews(g, striker.EmpireName + " hit " + target.EmpireName + " with biological attacks!");
      break;
  }
}

// What the strike did, told to the striker.
void TellStrike(Game& g, Weapon w, const StrikeOutcome& o) {
  Door& d = g.door;
  switch (w) {
    case Weapon::Nuclear:
      d.WriteLine("Nuclear Assault made!  " + d.HighlightNumber(o.RegionsDestroyed) +
                  " regions were rendered useless!");
      // Returns early because a nuclear strike counts no civilians; the other two go on to the
      // closing line.
      return;
    case Weapon::Chemical:
      d.WriteLine("Chemical Assault made!  " + d.HighlightNumber(o.RegionsDestroyed) +
                  " regions were rendered useless!");
      break;
    case Weapon::Biological:
      d.WriteLine("Biological Strike made!  " + d.HighlightNumber(o.SoldiersKilled) +
                  " soldiers were killed!");
      break;
  }
  d.WriteLine("In addition, " + d.HighlightNumber(o.CiviliansKilled) + " million civilians were killed!");
}

void Strike(Game& g, Weapon w) {
  Door& d = g.door;
  const WeaponText& text = kWeaponTexts[static_cast<size_t>(w)];
  const char letter = ChooseTarget(g, true, 'N');
  if (letter == '\r') return;
  EmpireRecord& target = g.rec.Empire(letter);
  // Worked out once, so the price offered is the one checked and paid, whatever the strike then
  // does to the target.
  const int32_t price = StrikePrice(w, target);
  d.WriteLine(text.Offer + d.Highlight(target.EmpireName) + ", Eh?");
  d.WriteLine(text.Sale + d.HighlightNumber(price) + " coins.");
  d.Write("Deal?");
  if (d.AskYesNo() != 'Y') return;
  EmpireRecord& striker = g.CurrentEmpire();
  if (!CanAffordStrike(striker, price)) {
    d.WriteLine(text.TooPoor);
    return;
  }
  PayForStrike(striker, price);
  // The draw happens only with ANSI on, so that setting shifts the random numbers the strike
  // itself gets.
  if (g.door_settings.AnsiEnabled && g.Rng().Random(5) == 0) d.ShowRawFile(g.File(PictureOf(w)));
  g.Turn.AttackMade = true;
  const StrikeOutcome o = StrikeEffect(w, striker, target, g.Rng());
  // On disk, news and report with it, before the striker is told.
  ReportStrike(g, w, striker, target, o);
  CommitAction(g);
  TellStrike(g, w, o);
}

}  // namespace

// Computed in 64 bits and then limited: 100 regions make a nuclear price of 10,034,300, while from
// 21,402 regions on it stays at 2,147,483,647.
int32_t StrikePrice(Weapon w, const EmpireRecord& target) {
  const int64_t regions = TotalRegions(target);
  const int64_t people = target.Population;
  int64_t price = 0;
  switch (w) {
    case Weapon::Nuclear: price = regions * 100343; break;
    case Weapon::Chemical: price = people * 7534 + regions * 20237; break;
    case Weapon::Biological:
      // Widened before multiplying, as 5,000,000 soldiers times 432 already exceeds 32 bits.
      price = static_cast<int64_t>(target.Soldiers) * 432 + people * 9634 + regions * 17237;
      break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(price, 0, std::numeric_limits<int32_t>::max()));
}

bool CanAffordStrike(const EmpireRecord& striker, int32_t price) {
  return static_cast<int64_t>(striker.Coins) + striker.Bank >= price;
}

// With 300 coins, 5,000 in the bank and a price of 1,000, the coins drop to 0 and the bank to
// 4,300. Negative coins are left alone and the bank bears the whole price. The price must not be
// negative, or the clamp's bounds would cross; StrikePrice ensures that.
void PayForStrike(EmpireRecord& striker, int32_t price) {
  const int32_t from_coins = std::clamp(striker.Coins, 0, price);
  striker.Coins -= from_coins;
  AddClamped(striker.Bank, -static_cast<int64_t>(price - from_coins));
}

// The order of the draws is part of the result: the biological case draws its score first, the
// others after the regions. Reordering them would change the outcome for the same random sequence.
StrikeOutcome StrikeEffect(Weapon w, EmpireRecord& striker, EmpireRecord& target,
                           RandomSource& rng) {
  StrikeOutcome o;
  switch (w) {
    case Weapon::Nuclear:
      o.RegionsDestroyed = DestroyRegions(target, 15, rng);
      AddClamped(striker.Score, rng.Random(900));
      break;
    case Weapon::Chemical:
      o.RegionsDestroyed = DestroyRegions(target, 5, rng);
      o.CiviliansKilled = PercentOf(target.Population, 20);
      target.Population -= o.CiviliansKilled;
      // Multiplied before dividing, in 64 bits: a morale of 100 becomes 75, and a support of 100
      // becomes 66.
      target.Morale = ClampToInt32(static_cast<int64_t>(target.Morale) * 3 / 4);
      target.PopularSupport = ClampToInt32(static_cast<int64_t>(target.PopularSupport) * 2 / 3);
      AddClamped(striker.Score, rng.Random(700));
      break;
    case Weapon::Biological: {
      AddClamped(striker.Score, rng.Random(400));
      const int64_t c1 = rng.Random(2);
      const int64_t c2 = rng.Random(4);
      // Between 9 and 13 percent of the population.
      o.CiviliansKilled = PercentOf(target.Population, 10 + c2 - c1);
      target.Population -= o.CiviliansKilled;
      const int64_t s1 = rng.Random(4);
      const int64_t s2 = rng.Random(6);
      // Between 22 and 30 percent: with s1 = 1 and s2 = 5 the rate is 29, and 1,000 soldiers lose
      // 290.
      o.SoldiersKilled = PercentOf(target.Soldiers, 25 + s2 - s1);
      target.Soldiers -= o.SoldiersKilled;
      target.Morale /= 2;
      target.PopularSupport = ClampToInt32(static_cast<int64_t>(target.PopularSupport) * 2 / 3);
      break;
    }
  }
  return o;
}

void NuclearStrike(Game& g) { Strike(g, Weapon::Nuclear); }
void ChemicalStrike(Game& g) { Strike(g, Weapon::Chemical); }
void BiologicalStrike(Game& g) { Strike(g, Weapon::Biological); }

}  // namespace cts
