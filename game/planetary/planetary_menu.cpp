/*
 * Lets the player deal with other kingdoms through a menu and supplies the pickers and lists that
 * its actions share. All recons are read once when the menu opens, and that one view is passed to
 * each action, which chooses a kingdom and, where needed, an empire from it. The pickers report a
 * cancelled or refused choice by a special value, and the action then returns without doing
 * anything. A status that is not ok leaves the menu at once and goes up to the caller.
 */
#include "game/planetary/planetary_menu.h"

#include <string>

#include "base/text.h"
#include "game/context.h"
#include "game/files/game_files.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/terrorist_ops.h"

namespace cts {

namespace {

// A name from another board's recon, safe on a caller's screen.
std::string ReconName(const PlanetRecord& r, int slot) { return CleanText(r.EmpireName(slot), 30); }

}  // namespace

PlanetaryStatus PlanetaryOperations(Game& g) {
  if (!PlanetaryActive(g)) return {};
  Door& d = g.door;
  d.Write("Do you wish to do Inter-Planetary Operations? ");
  if (d.AskNoYes() != 'Y') {
    d.NewLine();
    return {};
  }
  PlanetView view;
  // Read after the player says yes, so declining costs no file access and cannot fail on a missing
  // PLANET.CTS.
  if (PlanetaryStatus stop = ReadAllPlanets(g, view.Planets); !stop) return stop;
  std::array<MenuItem, 9> items{};
  items[0] = {"Send Recon", kReconPrice, -1, ""};
  items[1] = {"Terrorist Ops", 0, -1, ""};
  items[2] = {"Create Attack Party", -1, -1, ""};
  items[3] = {"Join Attack Party", -1, -1, ""};
  items[4] = {"Send Attack Force", -1, -1, ""};
  items[5] = {"Send Message", -1, -1, ""};
  for (;;) {
    // Fetched again on each round, so the coins and turns shown include what the last action
    // spent.
    EmpireRecord& e = g.CurrentEmpire();
    // Worked out once per round and used for both the menu line and the operation, so the player
    // is dealt with at the price that was shown.
    const int32_t cost = TerroristOpCost(e);
    items[1].Cost = cost;
    const MenuStatus status{e.Coins, e.TurnsLeft};
    const char choice = d.ItemMenu("Planetary Operations", MenuColours{}, '6', false, &status, items);
    PlanetaryStatus stop;
    switch (choice) {
      case '1': stop = SendRecon(g, view); break;
      case '2': stop = TerroristOperations(g, view, cost); break;
      case '3': stop = CreateGroupStrike(g, view); break;
      case '4': stop = JoinGroupStrike(g, view); break;
      case '5': stop = SendSingleStrike(g, view); break;
      case '6': stop = SendPlanetMessage(g, view); break;
      default: break;
    }
    // Tested before the exit choice, so a failed action never brings the menu back.
    if (!stop) return stop;
    if (choice == '0') break;
  }
  d.NewLine();
  d.SetColour(7);
  return {};
}

PlanetaryStatus SendRecon(Game& g, const PlanetView& view) {
  Door& d = g.door;
  // Checked before a kingdom is asked for; the price is taken at the end, once a destination is
  // known.
  if (g.CurrentEmpire().Coins < kReconPrice) {
    d.WriteLine("Sorry, you cannot afford it!");
    return {};
  }
  const int k = ChooseKingdom(g, view, true);
  if (k == 0) return {};
  // What the turn changed so far is saved first; the request and its price
  // then reach the disk together.
  SaveTurnSoFar(g);
  ReconRequestBody req;
  req.Requester = g.planet.Settings.OwnKingdom;
  req.Requested = k;
  FileCommit c;
  // The request is put into the commit and the coins are lowered in memory before the commit is
  // made. Returning early between these steps would leave a price without a request.
  AddToQueue(c, {{"RECON_REQUEST", static_cast<int16_t>(k), EncodeRecord(req)}});
  g.CurrentEmpire().Coins -= kReconPrice;
  return CommitPlayerAction(g, std::move(c));
}

// Returns a kingdom number other than this board's own, or 0 when the player gives up or the
// choice is refused. Callers treat 0 as "do nothing". With allow_without_recon a listed kingdom is
// accepted even if nothing is known about it yet, which a first recon request needs.
int ChooseKingdom(Game& g, const PlanetView& view, bool allow_without_recon) {
  Door& d = g.door;
  for (;;) {
    d.Write("Please choose a Kingdom: ");
    d.SetColour(9);
    d.Write("(");
    d.SetColour(15);
    d.Write("1-50,?");
    d.SetColour(9);
    d.Write(") ");
    const std::string answer = d.ReadLine(2);
    if (answer == "?") {
      ListKingdoms(g);
      continue;
    }
    int32_t k = 0;
    // An empty line or other text that is not a number counts as 0 and so leaves the prompt.
    if (!TextToInt(answer, k)) k = 0;
    if (k == 0) return 0;
    // A number out of range asks again instead of giving up: 51 repeats the question, 0 ends it.
    if (k < 1 || k > kKingdomCount) continue;
    if (k == g.planet.Settings.OwnKingdom) {
      d.WriteLine("That is this Kingdom!");
      return 0;
    }
    const PlanetRecord& r = view.Of(k);
    if (r.HaveRecon == 1) {
      // A recon can be on file for a kingdom the node list does not have, so having one is not
      // enough to choose it.
      if (!g.planet.Kingdoms[k].Listed) {
        d.WriteLine("That Kingdom does not exist!");
        return 0;
      }
      d.SetColour(15);
      d.Write(g.planet.Kingdoms[k].Name);
      d.SetColour(7);
      d.NewLine();
      return k;
    }
    if (allow_without_recon) {
      // Only a kingdom of the node list can be reached: a request to any
      // other would be paid for and never delivered.
      if (g.planet.Kingdoms[k].Listed) return k;
      d.WriteLine("That Kingdom does not exist!");
      return 0;
    }
    d.WriteLine("We don't have a recon from that kingdom yet!");
    return 0;
  }
}

void ListKingdoms(Game& g) {
  Door& d = g.door;
  d.Write("List of Kingdoms");
  d.NewLine();
  d.Write("## Kingdom Name               Location");
  d.NewLine();
  d.WriteDivider(50, 4);
  int lines = 0;
  for (int k = 1; k <= kKingdomCount; ++k) {
    const Kingdom& n = g.planet.Kingdoms[k];
    // A waiting key makes the loop pass over the remaining kingdoms without printing, and the
    // closing divider is still drawn.
    if (!n.Listed || d.KeyWaiting()) continue;
    d.SetColour(12);
    d.Write(RightAligned(k, 2));
    d.Write(" ");
    d.SetColour(15);
    d.Write(PadTo(n.Name, 27));
    d.SetColour(7);
    std::string where = n.City + ", " + n.Region;
    if (!n.Country.empty()) where += ", " + n.Country;
    d.Write(where);
    d.NewLine();
    // Counts printed rows and not kingdom numbers, so gaps in the node list do not shorten a page:
    // the pause comes after rows 21, 42 and so on.
    if (++lines % 21 == 0) d.Pause();
  }
  d.WriteDivider(50, 4);
}

// Returns the letter of an empire with a positive id in the recon, or kAborted. An empty slot asks
// again, and the list can be called up as often as wanted.
char ChoosePlanetTarget(Game& g, const PlanetView& view, int kingdom) {
  Door& d = g.door;
  const PlanetRecord& r = view.Of(kingdom);
  std::string allowed = "?\r";
  for (char c = 'A'; c <= 'Y'; ++c) allowed += c;
  for (;;) {
    d.Write("Please select a target");
    d.SetColour(1);
    d.Write("[");
    d.SetColour(7);
    d.Write("A-Y, ? [RETURN] To Abort");
    d.SetColour(1);
    d.Write("] ");
    d.SetColour(15);
    const char c = d.GetChoice(allowed, kAborted);
    if (c == kAborted) {
      d.SetColour(7);
      return kAborted;
    }
    if (c == '?') {
      ListPlayersAt(g, r, kingdom);
      continue;
    }
    // The letters map straight to slots: A is 0, C is 2 and Y is 24.
    const int slot = c - 'A';
    if (r.Ids[static_cast<size_t>(slot)] <= 0) {
      d.WriteLine("That empire does not exist!");
      continue;
    }
    d.Write(d.Highlight(ReconName(r, slot)));
    d.NewLine();
    d.SetColour(7);
    return c;
  }
}

void ListPlayersAt(Game& g, const PlanetRecord& record, int kingdom) {
  Door& d = g.door;
  d.SetColour(15);
  d.NewLine();
  d.WriteDashTitle("Players at " + g.planet.Kingdoms[kingdom].Name, 1);
  d.NewLine();
  d.SetColour(15);
  d.Write("Id   Empire Name                          Territory     Score");
  d.NewLine();
  d.WriteDivider(75, 1);
  for (int slot = 0; slot < kEmpireCount; ++slot) {
    const size_t i = static_cast<size_t>(slot);
    // A negative id or territory hides the row, and a waiting key hides the rest. An id of 0 is
    // still listed, although ChoosePlanetTarget does not accept it as a target.
    if (record.Ids[i] < 0 || record.Territory[i] < 0 || d.KeyWaiting()) continue;
    d.SetColour(1);
    d.Write("(");
    d.SetColour(15);
    d.Write(static_cast<char>('A' + slot));
    d.SetColour(1);
    d.Write(")");
    d.SetColour(11);
    d.Write("  ");
    d.Write(PadTo(ReconName(record, slot), 40));
    d.SetColour(9);
    d.Write(RightAligned(record.Territory[i], 6));
    d.Write("  ");
    d.SetColour(11);
    d.Write(RightAligned(record.Score[i], 8));
    d.NewLine();
  }
  d.WriteDivider(75, 1);
  d.Write(std::string(48, ' '));
  d.SetColour(15);
  d.Write("[");
  d.SetColour(7);
  // The footer tells how old the picture is: the version and date come from the recon itself, not
  // from this board. The version is text from another board, so it is cleaned and cut to 20
  // characters like the names.
  d.Write("CTS " + CleanText(record.Version, 20));
  d.SetColour(15);
  d.Write("]   ");
  d.Write(IntToText(record.Taken.Month) + "/" + IntToText(record.Taken.Day) + "/" + IntToText(record.Taken.Year));
  d.NewLine();
}

}  // namespace cts
