#include "game/session/reset.h"

#include <string>

#include "game/records/codec.h"
#include "base/file.h"
#include "game/files/file_failure.h"
#include "game/files/game_files.h"
#include "game/files/settings_store.h"
#include "game/records/commit_journal.h"
#include "platform/exit.h"

namespace cts {

const std::array<const char*, 9> kResetEraseList = {
    "EMPIRES.CT", "GAMEDATA.CT", "TREATY.CT",  "INVEST.CT", "COVERT.CT",
    "TRADE.CT",   "REPORTS.CT",  "MESSAGES.CT", "PIRATES.CT"};

namespace {

// The text, then the default in brackets; an empty answer gives the default.
int32_t AskWithDefault(Door& door, const char* text, int32_t default_value) {
  door.Write(text);
  door.Write(door.MaxHint(default_value, 1));
  return door.ReadNumber(default_value);
}

// A settings question: its text, the maximum hint and the default hint.
int32_t AskSetting(Door& door, const char* text, int32_t maximum, int32_t default_value) {
  door.Write(text);
  door.Write(door.MaxHint(maximum, 0));
  door.Write(door.MaxHint(default_value, 1));
  return door.ReadNumber(default_value);
}

struct Setting {
  const char* Text;
  int32_t Maximum;
  int32_t Default;
  int32_t Low;
  bool MustAnswer;  // a refused answer asks again instead of keeping 0
};

}  // namespace

void ResetGame(Game& g) {
  Door& door = g.door;
  const DateTime7 now = ReadClock(g.GetClock());
  LoadExtraSettings(g);
  door.ClearScreen();

  door.Write("Are you sure you wish to reset the Game?");
  if (door.AskYesNo() == 'N') return;

  door.Write("Erasing old data files...");
  door.NewLine();
  for (const char* name : kResetEraseList)
    if (Status st = DeleteFileIfExists(g.File(name)); !st) EndOnFileFailure(st);
  // Changes of the old game a killed run left to be completed must not be
  // carried out over the new one.
  if (Status st = DeleteFileIfExists(g.File(kCommitJournalFile)); !st) EndOnFileFailure(st);
  g.Pending = FileCommit{};

  door.Write("Initializing New Data Files...");
  // Every setting starts from 0: the new slots get Year 0 and TurnsLeft 0,
  // and joining initialises a slot again with the real settings.
  g.rec = GameRecords{};
  for (auto& e : g.rec.Empires) InitEmpireRecord(g, e);
  ReplaceFileOrEnd(g.File("EMPIRES.CT"), EncodeEmpireTable(g.rec.Empires), g.faults);

  GameData& d = g.rec.Data;
  d.MarketFood = 1000000;
  d.RoyalTreasury = 100000;
  d.NextEmpireId = 1;
  d.LastMaintenanceDay = g.Today;
  d.Reserved36.fill(0);
  d.Reserved136.fill(0);
  d.Reserved240.fill(0);
  d.NodeListTime = 0;
  d.Reserved313.fill(0);

  door.NewLine();
  door.WriteLine("Please enter when you wish the game to start:");
  // The month indexes the calendar of the day numbers and the day must be a
  // day of a month, so answers outside them are asked again.
  int32_t day = 0, month = 0, year = 0;
  do day = AskWithDefault(door, "Day ", now.Day);
  while (day < 1 || day > 31);
  do month = AskWithDefault(door, "Month ", now.Month);
  while (month < 1 || month > 12);
  do year = AskWithDefault(door, "Year ", now.Year);
  while (year > 9999);
  DateTime7 start;
  start.Year = static_cast<int16_t>(year);
  start.Month = static_cast<int16_t>(month);
  start.Day = static_cast<int16_t>(day);

  door.NewLine();
  const Setting settings[] = {
      {"How many turns per day?", 10, 5, 1, true},
      {"How many turns of protection?", 100, 20, 0, false},
      {"How much land do you want in the market at the beginning?", 10000, 0, 0, false},
      {"How much land do you want created per day?", 1000, 200, 0, false},
      {"How much Daily Bank Interest?", 20, 10, 0, false},
      {"How high Planetary Taxes [Out of 1000]?", 200, 50, 0, false},
      {"How many days between turns?", 10, 1, 1, true},
  };
  int32_t answers[std::size(settings)] = {};
  for (size_t i = 0; i < std::size(settings); ++i) {
    const Setting& s = settings[i];
    if (i > 0) door.NewLine();
    for (;;) {
      const int32_t a = AskSetting(door, s.Text, s.Maximum, s.Default);
      if (a >= s.Low && a <= s.Maximum) {
        answers[i] = a;
        break;
      }
      // Outside the range: ignored, the field keeps 0 -- except for the two
      // settings that are divided by, which are asked again.
      if (!s.MustAnswer) break;
    }
  }
  d.TurnsPerDay = static_cast<int16_t>(answers[0]);
  d.ProtectionTurns = static_cast<int16_t>(answers[1]);
  d.LandAtStart = answers[2];
  d.LandPerDay = static_cast<int16_t>(answers[3]);
  d.BankInterest = static_cast<int16_t>(answers[4]);
  d.PlanetaryTax = static_cast<int16_t>(answers[5]);
  d.DaysBetweenTurns = static_cast<int16_t>(answers[6]);
  d.PlanetaryPlay = 1;

  door.NewLine();
  const int32_t inactive =
      AskSetting(door, "How many days before deleting an inactive empire?", 20, g.extra.InactiveDays);
  if (inactive >= 0 && inactive <= 20) g.extra.InactiveDays = static_cast<uint8_t>(inactive);
  SaveExtraSettings(g);

  d.StartDate = start;
  d.MarketLand = d.LandAtStart;
  ReplaceFileOrEnd(g.File("GAMEDATA.CT"), EncodeGameDataFile(d), g.faults);

  CreatePiratesFile(g);
}

}  // namespace cts
