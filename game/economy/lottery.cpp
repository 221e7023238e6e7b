#include "game/economy/lottery.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/rules/economy_math.h"

namespace cts {

namespace {
constexpr std::array<int32_t, 7> kPrizes = {0, 25000, 100000, 5000000, 10000000, 40000000,
                                            100000000};
constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The day of the last ticket drawn (0: none) is kept in the empire record's
// first spare word, so that one ticket per turn period holds across calls.
int16_t& TicketDay(EmpireRecord& e) { return e.Reserved627[0]; }

int64_t PeriodOf(double day, const GameData& d) {
  const int days = d.DaysBetweenTurns < 1 ? 1 : d.DaysBetweenTurns;
  return static_cast<int64_t>(std::trunc(std::trunc(day) / days));
}

}  // namespace

int32_t LotteryPrize(int matches) {
  if (matches < 0 || matches >= static_cast<int>(kPrizes.size())) return 0;
  return kPrizes[static_cast<size_t>(matches)];
}

void RunLottery(Game& g) {
  Door& d = g.door;
  RandomSource& rng = g.Rng();
  EmpireRecord& e = g.CurrentEmpire();

  if (e.Coins < 5000) return;
  // A caller who hung up after a poor draw does not get a fresh ticket.
  if (TicketDay(e) > 0 && PeriodOf(TicketDay(e), g.rec.Data) == PeriodOf(g.Today, g.rec.Data)) return;
  d.Write("Would you like to buy a lottery ticket?");
  if (d.AskNoYes() != 'Y') return;

  d.SetColour(15);
  d.Write("Choose your 6 letters: ");
  d.SetColour(11);
  std::array<char, 6> chosen{};
  for (char& c : chosen) {
    const char suggestion = static_cast<char>('A' + rng.Random(26));
    c = d.GetChoice(kLetters, suggestion);
    d.Write(c);
  }

  d.NewLine();
  d.SetColour(15);
  d.Write("Winning Letters: ");
  int matches = 0;
  for (int i = 0; i < 6; ++i) {
    const char w = static_cast<char>('A' + rng.Random(26));
    bool matched = false;
    for (char& c : chosen) {
      if (c == w) {
        c = ' ';  // a matched letter cannot match again
        matched = true;
        break;
      }
    }
    if (matched) ++matches;
    d.SetColour(matched ? 14 : 4);
    d.Write(w);
  }

  d.NewLine();
  d.SetColour(7);
  const int32_t prize = LotteryPrize(matches);
  if (prize > 0) {
    d.Write("You won ");
    d.Write(d.HighlightNumber(prize));
    d.Write(" coins!  They will be placed in the bank.");
  } else {
    d.Write("Sorry.  You did not win this time!  Better luck next time!");
  }
  d.NewLine();
  AddClamped(e.Bank, prize);
  // The draw is on disk before anything else can happen.
  TicketDay(e) = static_cast<int16_t>(std::clamp(std::trunc(g.Today), 1.0, 32767.0));
  SaveGameFiles(g);
}

}  // namespace cts
