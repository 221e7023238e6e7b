#include "game/session/turn_sequence.h"

#include "game/context.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/diplomacy/messages.h"
#include "game/diplomacy/trade_deals.h"
#include "game/economy/bank.h"
#include "game/rules/economy_math.h"
#include "game/economy/food_market.h"
#include "game/economy/income.h"
#include "game/economy/investments.h"
#include "game/economy/lottery.h"
#include "game/economy/regions.h"
#include "game/economy/spending.h"
#include "game/economy/upkeep.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_menu.h"
#include "game/session/end_of_turn.h"
#include "game/session/program_entry.h"
#include "game/session/system_menu.h"
#include "game/screens/status.h"
#include "game/warfare/attack_menu.h"
#include "game/warfare/pirates.h"

namespace cts {

namespace {

// Minutes since the program started, by the wall clock.
double MinutesPlayed(Game& g) { return (DayNumber(ReadClock(g.GetClock())) - g.Today) * 24.0 * 60.0; }

// Starts a turn: the turn-wide values and the covert tries are cleared.
void ClearTurnValues(Game& g) {
  g.CurrentEmpire().CovertTriedThisTurn.fill(0);
  g.Turn = {};
}

// What happened since the last visit, before the first turn. The steps that
// belong to other features are called here in this order as they exist.
void BeforeTheTurns(Game& g) {
  Door& d = g.door;
  if (FirstVisitOfPeriod(g)) RunLottery(g);
  d.SetColour(7);
  d.Write("The following has happened since your last game...");
  d.NewLine();
  d.NewLine();
  if (TurnsAvailable(g)) {
    PayInvestments(g);
    ReceiveTradeDeals(g);
    HandleTreatyMail(g);
  }
  if (FirstVisitOfPeriod(g)) PayTaxRefund(g);
  ShowReports(g);
  ReadMessages(g);
  ReadPlanetMessages(g);
  d.Pause();
  if (g.CurrentEmpire().UnassignedRegions > 0) AssignNewRegions(g);
  if (TurnsAvailable(g)) {
    RunTreatyMenu(g);
    SetIndustryShares(g);
  }
}

// One turn: every phase in its order.
void PlayOneTurn(Game& g) {
  EmpireRecord& e = g.CurrentEmpire();
  ClearTurnValues(g);
  g.Turn.Playing = true;  // from here a finished action commits the turn as played
  AddClamped(e.Score, 213);
  IncomePhase(g);
  ShowStatus(g, g.CurrentLetter, true);
  DemandUpkeep(g);
  RunFoodMarket(g);
  RunCovertMenu(g);
  RunBank(g);
  BribeInvestigation(g);
  RunSpendingMenu(g);
  RunAttackMenu(g);
  g.door.SetColour(7);
  RunTrading(g);
  if (PlanetaryStatus stop = PlanetaryOperations(g); !stop) EndForPlanetaryStop(g, stop);
  SendMessages(g);
  EndOfTurnStatistics(g);
  AddClamped(e.Year, 1);
  AddClamped(e.TurnsLeft, -1);
  g.Turn.Playing = false;
  SaveGameFiles(g);
}

}  // namespace

void IncomePhase(Game& g) {
  CollectIncome(g);
  PirateCapture(g);
  g.door.Pause();
}

void InstallFeatureScreens(Game& g) {
  g.Screens.SystemMenu = [](Game& game, LandFloor* floor) { RunSystemMenu(game, floor); };
}

bool TurnsAvailable(Game& g) { return g.CurrentEmpire().TurnsLeft > 0 || g.UnlimitedTurns; }

bool FirstVisitOfPeriod(Game& g) { return g.CurrentEmpire().TurnsLeft >= g.rec.Data.TurnsPerDay; }

void PlayTurns(Game& g) {
  Door& d = g.door;
  BeforeTheTurns(g);
  for (;;) {
    // An empire that lost all of its land earlier in this call (a civil
    // war, a collapse, a battle) is dead: Play Game chosen again must not
    // let its owner play it on (and buy land back) before the maintenance
    // removes it.
    if (TotalRegions(g.CurrentEmpire()) <= 0) {
      d.WriteLine("Sorry.  Your empire is dead right now.  Please play again tomorrow!");
      return;
    }
    if (!TurnsAvailable(g)) {
      d.WriteLine("Sorry, you have used all of your turns today.");
      return;
    }
    if (g.door_settings.CheckTimeSwitch && MinutesPlayed(g) > g.door_settings.MinutesLeft) {
      d.WriteLine("Sorry - You have run out of time today.");
      return;
    }
    PlayOneTurn(g);
    if (TotalRegions(g.CurrentEmpire()) == 0) return;
    d.Write("Do you wish to continue?");
    if (d.AskYesNo() == 'N') return;
  }
}

}  // namespace cts
