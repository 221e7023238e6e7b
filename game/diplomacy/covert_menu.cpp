// The covert menu and the operations settled while the caller watches.
#include <array>
#include <string>

#include "game/context.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/screens/status.h"

namespace cts {

namespace {

// The HelpSection strings of the table below name sections inside this one file.
constexpr std::string_view kHelpFile = "CTCOVERT.HLP";

struct CovertEntry {
  const char* Name;
  int32_t Price;
  const char* HelpSection;
};

// Order matters: the row index is the menu key minus '1', so the rows must follow the values of
// CovertOperationKey. Moving a row would change the price and help of a key but not the operation
// filed for it.
constexpr std::array<CovertEntry, 9> kCovertEntries = {{
    {"Send Spy", 10000, "SPY"},
    {"Stir Revolts", 100000, "REVOLTS"},
    {"Set Up", 250000, "SETUP"},
    {"Support Dissensions", 400000, "DISSENSIONS"},
    {"Demoralize Forces", 400000, "DEMORALIZE"},
    {"Spy on Relations", 500000, "SPYRELATIONS"},
    {"Bomb Enemy Targets", 500000, "BOMBING"},
    {"Bribery", 1000000, "BRIBERY"},
    {"Expose Enemy Ops", 3000000, "EXPOSE"},
}};

// Takes '1' to '9' only. '4' gives row 3, Support Dissensions; '0' would wrap to a huge index, so
// callers deal with it first.
const CovertEntry& Entry(char key) { return kCovertEntries[static_cast<size_t>(key - '1')]; }

std::array<MenuItem, 9> MenuItems() {
  std::array<MenuItem, 9> items;
  for (size_t i = 0; i < items.size(); ++i)
    items[i] = MenuItem{kCovertEntries[i].Name, kCovertEntries[i].Price, -1, ""};
  return items;
}

// The two spying keys are settled at once by SendSpy. They are also exempt from the protection
// check and from the limit of one try per turn.
bool Spying(char key) { return key == '1' || key == '6'; }

void ShowHelp(Game& g) {
  Door& d = g.door;
  d.Write("Help on which item? " + d.BracketHint("1-9", ""));
  const char item = d.GetChoice("0123456789", '0');
  if (item == '0') return;
  d.WriteLine(Entry(item).Name);
  d.ShowFileSection(g.File(kHelpFile), Entry(item).HelpSection);
}

}  // namespace

// The blank start value gets the loop into its first pass; after that CovertMenu overwrites key
// with each choice. The agents are tested again every time, so sending out the last one ends the
// menu without a '0'.
void RunCovertMenu(Game& g) {
  char key = ' ';
  while (g.CurrentEmpire().Agents > 0 && key != '0') CovertMenu(g, key);
}

void CovertMenu(Game& g, char& key) {
  Door& d = g.door;
  EmpireRecord& own = g.CurrentEmpire();
  MenuColours colours;
  colours.Title = 15;
  colours.Divider = 4;
  colours.Bracket = 12;
  colours.Key = 15;
  colours.Name = 14;
  colours.Cost = 15;
  colours.Number = 7;
  colours.Note = 7;
  const MenuStatus status{own.Coins, own.TurnsLeft};
  key = d.ItemMenu("Covert Operations", colours, '9', true, &status, MenuItems());

  // A negative Year means protection. At Year -1 key '3' is refused, while '1' and '6' go on; '0'
  // and '?' are let through so that leaving and help still work.
  if (key != '0' && key != '?' && !Spying(key) && own.Year < 0) {
    d.WriteLine("Our empire is in protection, my lord.");
    return;
  }
  if (key == '0') return;
  if (key == '?') {
    ShowHelp(g);
    return;
  }
  const CovertEntry& entry = Entry(key);
  if (own.Coins < entry.Price) {
    d.WriteLine("Sorry!  You cannot afford that!");
    return;
  }
  if (key == '9') {
    ExposeEnemyOps(g);
    return;
  }
  // Counts from 0, unlike r.Operation below: key '3' marks slot 2 here but is filed as operation
  // 3.
  const size_t op = static_cast<size_t>(key - '1');
  if (own.CovertTriedThisTurn[op] != 0 && !Spying(key)) {
    d.WriteLine("Limit one try per turn!");
    return;
  }
  const char target = ChooseTarget(g, true, 'N');
  if (target == '\r') return;
  if (Spying(key)) {
    SendSpy(g, target, key == '6');
    return;
  }
  // Id and letter are both kept because a slot can pass to another empire before the operation is
  // settled. Settler compares the two and does not act on a newcomer.
  CovertOpRecord r;
  r.SenderId = own.EmpireId;
  r.SenderLetter = static_cast<uint8_t>(g.CurrentLetter);
  r.TargetId = g.rec.Empire(target).EmpireId;
  r.TargetLetter = static_cast<uint8_t>(target);
  r.Operation = key - '0';
  if (key == '3') {
    d.WriteLine("Please choose the second Empire.");
    const char second = ChooseTarget(g, true, 'N');
    if (second == '\r') return;
    if (second == target) {
      d.WriteLine("You can't set a Dominion up with itself!");
      return;
    }
    r.SecondId = g.rec.Empire(second).EmpireId;
    r.SecondLetter = static_cast<uint8_t>(second);
  }
  // Can only be tested once the target is known, as BribedAgent is kept per empire.
  if (key == '8' && own.BribedAgent[LetterSlot(target)] != 0) {
    d.WriteLine("You already have an agent bribed in that empire!");
    return;
  }
  // The charges come after the last early return, so backing out of a target choice costs neither
  // the try, the agent nor the coins. A successful settlement gives the agent back through
  // ComeHome; the coins stay spent.
  own.CovertTriedThisTurn[op] = 1;
  own.Agents -= 1;
  own.Coins -= entry.Price;
  // On disk, with the agent and the coins it took, before the caller is told.
  FileCovertOp(g, r);
  CommitAction(g);
  d.WriteLine("Covert Agent Sent out");
  d.NewLine();
}

void SendSpy(Game& g, char target, bool relations) {
  Door& d = g.door;
  EmpireRecord& own = g.CurrentEmpire();
  // Divisor 1 counts the sender's agents in full, and the agent sent is still among them, because
  // only a failed roll takes one off.
  if (CovertRoll(g.rec.Empires, g.CurrentLetter, target, 1, g.Today, g.Rng())) {
    d.WriteLine("Your spy is successful!!");
    d.NewLine();
    if (relations) {
      ShowRelations(g, target);
    } else {
      ShowStatus(g, target, false);
    }
    d.Pause();
    return;
  }
  AddReport(g, "\x0B" + own.EmpireName + "\x07 was found spying on you.",
            static_cast<int16_t>(g.rec.Empire(target).EmpireId));
  own.Agents -= 1;
  CommitAction(g);  // the lost agent and the report, before the caller is told
  d.WriteLine("Your agent was caught!");
}

void ExposeEnemyOps(Game& g) {
  Door& d = g.door;
  EmpireRecord& own = g.CurrentEmpire();
  d.WriteLine("You have Bribed Agents in the following Empires:");
  // Collects the letters shown, so that the prompt below offers exactly the listed empires and
  // Enter.
  std::string allowed;
  for (int i = 0; i < kEmpireCount; ++i) {
    const char letter = IndexLetter(i);
    if (letter == g.CurrentLetter || own.BribedAgent[static_cast<size_t>(i)] == 0) continue;
    allowed += letter;
    d.SetColour(4);
    d.Write("(");
    d.SetColour(15);
    d.Write(letter);
    d.SetColour(4);
    d.Write(") ");
    d.SetColour(7);
    d.Write(g.rec.Empire(letter).EmpireName);
    d.NewLine();
  }
  d.Write("Choose An Empire> ");
  const char chosen = d.GetChoice(allowed + '\r', '\r');
  if (chosen == '\r') return;
  d.WriteLine("Bribed Agent will expose enemy operations for 24 Hours.");
  // CovertRoll reads this entry when the chosen empire is the attacker and this one the target.
  // With Today at 100.5 it holds until 101.5; choosing the same empire again sets a new end and
  // does not add a day.
  own.BribeTime[LetterSlot(chosen)] = g.Today + 1.0;
  // CovertMenu has already compared the coins with this same price before calling, so the
  // subtraction cannot go below zero.
  own.Coins -= Entry('9').Price;
}

}  // namespace cts
