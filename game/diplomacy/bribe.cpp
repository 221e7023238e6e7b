// The alarm about the current empire's agents bribed by other empires.
#include <algorithm>
#include <cstdint>

#include "game/context.h"
#include "game/diplomacy/covert.h"

namespace cts {

namespace {

constexpr int32_t kInvestigationPricePerAgent = 1353;

// Bribes are kept in the briber's record, indexed by the slot of the empire whose agent was
// bought, so finding them means scanning every empire at one's own slot.
bool AnyBribed(const Game& g) {
  const size_t own = LetterSlot(g.CurrentLetter);
  return std::any_of(g.rec.Empires.begin(), g.rec.Empires.end(),
                     [own](const EmpireRecord& e) { return e.BribedAgent[own] != 0; });
}

}  // namespace

void BribeInvestigation(Game& g) {
  Door& d = g.door;
  EmpireRecord& own = g.CurrentEmpire();
  const size_t own_slot = LetterSlot(g.CurrentLetter);
  // The product is taken in 64 bits and clamped, so a huge agent count cannot wrap to a negative
  // price. Ten agents cost 13530.
  const int32_t price = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{own.Agents} * kInvestigationPricePerAgent, INT32_MIN, INT32_MAX));
  // The bribe test comes first, so no random number is drawn when there is nothing to find.
  if (!AnyBribed(g) || g.Rng().Random(12) != 0) return;
  if (g.door_settings.AnsiEnabled && g.Rng().Random(3) == 0) d.ShowRawFile(g.File("CTBRIBE.DSP"));
  d.WriteLine("Sources tell you that one or more of your agents are being bribed by");
  d.WriteLine("yet unknown sources!");
  d.WriteLine("Do you wish to: Pay " + d.HighlightNumber(price) +
              " to investigate, Ignore this, or Execute");
  d.Write("all of your agents? " + d.BracketHint("PIE", ""));
  const char choice = d.GetChoice("PIE", 'I');
  if (choice == 'I') {
    d.NewLine();
    return;
  }
  if (choice == 'E') {
    d.NewLine();
    d.WriteLine("Execute 'em all...");
    d.Write("Are you positive?");
    // Backing out here costs nothing and leaves agents and bribes as they were.
    if (d.AskYesNo() != 'Y') return;
    d.WriteLine("All of your agents have been executed.");
    own.Agents = 0;
    for (EmpireRecord& e : g.rec.Empires) e.BribedAgent[own_slot] = 0;
    return;
  }
  d.NewLine();
  d.WriteLine("Pay to Investigate.");
  if (own.Coins < price) {
    d.WriteLine("Sorry, you cannot afford this!");
    return;
  }
  int32_t count = 0;
  for (int i = 0; i < kEmpireCount; ++i) {
    EmpireRecord& e = g.rec.Empires[static_cast<size_t>(i)];
    // Each bribe has an even chance of being found; one that is missed stays and can raise the
    // alarm again.
    if (e.BribedAgent[own_slot] == 0 || g.Rng().Random(2) != 0) continue;
    d.WriteLine("Traitor from " + d.Highlight(e.EmpireName) + " found and executed!");
    e.BribedAgent[own_slot] = 0;
    ++count;
  }
  if (count > 0) {
    d.WriteLine("A total of " + d.HighlightNumber(count) + " traitors were found!");
  } else {
    d.WriteLine("No traitors were found!");
  }
  // The fee is due even when nobody was found; the check above keeps it within the coins held.
  own.Coins -= price;
}

void ForgetBribesIn(Game& g, char letter) {
  const size_t slot = LetterSlot(letter);
  for (EmpireRecord& e : g.rec.Empires) {
    e.BribedAgent[slot] = 0;
    // The bribe's time goes too, unlike in an execution or investigation, which clear only the
    // agent.
    e.BribeTime[slot] = 0;
  }
}

}  // namespace cts
