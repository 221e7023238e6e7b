/*
 * Runs the caller's system menu: it prints the rows, waits for a permitted key, echoes the choice
 * and hands over to the routine for it, then starts again until Quit. The two actions written out
 * here change the current empire's record directly. Abdicate commits its change and ends the
 * program, while SetTaxRate leaves its change in memory.
 */
#include "game/session/system_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "game/context.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/messages.h"
#include "game/diplomacy/trade_deals.h"
#include "game/files/game_files.h"
#include "game/economy/bank.h"
#include "game/economy/income.h"
#include "game/economy/spending.h"
#include "game/economy/trading_market.h"
#include "game/screens/status.h"
#include "platform/exit.h"

namespace cts {

namespace {

// A key has to appear in three places: in kEntries, in kAllowed and as a case in RunSystemMenu. A
// permitted key without a case would fall to the default and leave the menu.
struct SystemEntry {
  char Key;
  std::string_view Label;  // the menu row
  std::string_view Echo;   // what the choice echoes
};

// The entries in menu order.
constexpr std::array<SystemEntry, 11> kEntries = {{
    {'A', "Abdicate", "Abdicate"},
    {'B', "Visit Bank", "Visit Bank"},
    {'E', "Empire Status", "Empire Status"},
    {'C', "Covert Ops", "Covert Ops"},
    {'M', "Messages", "Messages"},
    {'S', "See Scores", "See Scores"},
    {'T', "Set Tax Rate", "Set Tax Rate"},
    {'V', "Visit Trading Market!", "Trading Market"},
    {'1', "Trading", "Trading"},
    {'2', "Set Industries", "Set Industry"},
    {'Q', "Quit", "Quit"},
}};

constexpr std::string_view kAllowed = "12ABCEMSTVQ";

// Comes back only when the caller does not confirm. The record keeps its slot and EmpireId here;
// with Population at 0 the next daily maintenance removes the empire and voids its deals, treaties
// and investments.
void Abdicate(Game& g, LandFloor* floor) {
  Door& d = g.door;
  d.SetColour(7);
  d.Write("Are you POSITIVE? ");
  if (d.AskNoYes() != 'Y') {
    d.WriteLine("Glad you changed your mind!");
    return;
  }
  d.WriteLine("As you wish...Bye!");
  EmpireRecord& e = g.CurrentEmpire();
  e.Population = 0;
  e.CoastalRegions = 0;
  e.RiverRegions = 0;
  e.AgriculturalRegions = 0;
  e.DesertRegions = 0;
  e.IndustrialRegions = 0;
  e.UrbanRegions = 0;
  e.MountainRegions = 0;
  // The land market must not keep the spending menu's top-up of this visit.
  if (floor != nullptr) SettleLandFloor(g.rec.Data, *floor);
  // Has to come after the land market is settled, so that both changes are committed, and before
  // EndProgram, which does not return.
  CommitAction(g);
  d.WriteLine("End of Game...Please return!");
  EndProgram(0);
}

void SetTaxRate(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  d.SetColour(7);
  d.Write("New Tax Rate [0-100, Current Tax Rate = " + d.HighlightNumber(e.TaxRate) + "]? ");
  const int32_t rate = d.ReadNumber(e.TaxRate);
  // The range is checked before the value is narrowed to 16 bits. An answer of 101 is refused and
  // the old rate stays.
  if (rate < 0 || rate > 100) {
    d.WriteLine("Invalid amount!");
    return;
  }
  e.TaxRate = static_cast<int16_t>(rate);
}

}  // namespace

void RunSystemMenu(Game& g, LandFloor* floor) {
  Door& d = g.door;
  for (;;) {
    d.WriteDivider(30, 3);
    for (const auto& entry : kEntries) {
      // Asked before every row, so a key pressed early skips the rows still to come.
      if (d.KeyWaiting()) continue;
      d.SetColour(3);
      d.Write("(");
      d.SetColour(15);
      d.Write(entry.Key);
      d.SetColour(3);
      d.Write(") ");
      d.SetColour(11);
      d.Write(entry.Label);
      d.NewLine();
    }
    d.WriteDivider(30, 3);
    d.Write("Your Choice? ");
    const char key = d.GetChoice(kAllowed, 'Q');
    for (const auto& entry : kEntries) {
      if (entry.Key == key) d.WriteLine(entry.Echo);
    }
    switch (key) {
      case 'A': Abdicate(g, floor); break;
      case 'B': RunBank(g); break;
      case 'C':
        d.SetColour(7);
        // Only a notice: the covert menu opens even without agents.
        if (g.CurrentEmpire().Agents <= 0) d.WriteLine("You have no Covert Agents!");
        RunCovertMenu(g);
        break;
      case 'E':
        ShowStatus(g, g.CurrentLetter, true);
        d.Pause();
        break;
      case 'S':
        ShowScores(g, false);
        d.Pause();
        break;
      case 'M':
        d.SetColour(7);
        SendMessages(g);
        break;
      case '1':
        RunTrading(g);
        break;
      case 'T': SetTaxRate(g); break;
      case 'V': RunTradingMarket(g); break;
      case '2': SetIndustryShares(g); break;
      default: return;  // Quit
    }
    d.SetColour(7);
  }
}

}  // namespace cts
