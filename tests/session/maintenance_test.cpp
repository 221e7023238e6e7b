// Entering the game, the daily maintenance and the renewal of turns.
#include "game/session/maintenance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/files/game_files.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

using MaintenanceTest = SessionTest;

TEST_F(MaintenanceTest, InactiveDaysBoundary) {
  struct Case {
    double last_play, today;
    int inactive_days;
    bool removed;
  };
  // The limit counts whole day numbers, not elapsed time. From 100.9 to 111.0 only 10.1 days pass,
  // but 111 - 100 = 11 exceeds 10 and the empire goes; from 100.9 to 110.9 the difference is
  // exactly 10 and it stays. With a limit of 0, crossing one midnight is enough.
  const Case cases[] = {
      {100.9, 110.9, 10, false},  // day 110: kept
      {100.9, 111.0, 10, true},   // day 111: removed
      {100.0, 111.5, 10, true},
      {100.5, 100.9, 0, false},   // played today
      {99.9, 100.1, 0, true},     // yesterday, with no days allowed
      {90.0, 110.5, 20, false},
  };
  for (const Case& c : cases) {
    g().Today = 13000 + c.today;
    g().extra.InactiveDays = static_cast<uint8_t>(c.inactive_days);
    EmpireRecord& e = Found('D', "ANNE", "Dunedin");
    e.LastPlayDay = 13000 + c.last_play;
    // A value unlike the starting 50, so that the check below proves the whole record was reset
    // and not just its name cleared.
    e.Soldiers = 999;
    RemoveInactiveEmpires(g());
    EXPECT_EQ(e.PlayerName.empty(), c.removed) << c.last_play << " " << c.today;
    if (c.removed) {
      EXPECT_EQ(e.EmpireId, -1);
      EXPECT_EQ(e.Soldiers, 50);
    }
  }
}

TEST_F(MaintenanceTest, DeadAndEmptyEmpiresAreRemoved) {
  Found('A', "ANNE", "Avalon").LastPlayDay = g().Today;
  EmpireRecord& dead = Found('B', "BOB", "Brigadoon");
  // Played today, so inactivity cannot be what removes this empire; the same goes for Camelot
  // below.
  dead.LastPlayDay = g().Today;
  dead.MountainRegions = 0;
  dead.UnassignedRegions = 5;  // land without a kind does not keep an empire alive
  EmpireRecord& empty = Found('C', "CAROL", "Camelot");
  empty.LastPlayDay = g().Today;
  // Camelot keeps its land: having no people is enough by itself.
  empty.Population = 0;
  RemoveInactiveEmpires(g());
  EXPECT_EQ(g().rec.Empire('A').EmpireName, "Avalon");
  EXPECT_TRUE(dead.PlayerName.empty());
  EXPECT_TRUE(empty.PlayerName.empty());
}

TEST_F(MaintenanceTest, TurnsRenewedByPeriodOfThreeDays) {
  g().rec.Data.DaysBetweenTurns = 3;
  struct Case {
    double last_play, today;
    bool renewed;
  };
  // Periods are counted from day 0: days 12999..13001, 13002..13004, ...
  const Case cases[] = {
      {12999.2, 13001.9, false},
      {13001.9, 13002.1, true},
      {13002.0, 13004.9, false},
      {12996.5, 13005.5, true},
  };
  // The whole day divided by 3 gives the period. Days 12999 and 13001 both fall in period 4333, so
  // nothing is renewed; 13001.9 to 13002.1 crosses into 4334 and renews after a fifth of a day. In
  // the last case several periods have passed, yet the caller still gets a single set of 5 turns.
  for (const Case& c : cases) {
    g().Today = c.today;
    EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
    g().CurrentLetter = 'A';
    e.LastPlayDay = c.last_play;
    e.TurnsLeft = 2;
    // The daily counters start at three different values, so a mix-up between them would show.
    // They are cleared only together with a renewal of turns.
    e.TerrorOpsToday = 4;
    e.SingleStrikesToday = 5;
    e.GroupStrikesToday = 6;
    RenewTurns(g());
    EXPECT_EQ(e.TurnsLeft, c.renewed ? 5 : 2) << c.last_play << " " << c.today;
    EXPECT_EQ(e.TerrorOpsToday, c.renewed ? 0 : 4);
    EXPECT_EQ(e.SingleStrikesToday, c.renewed ? 0 : 5);
    EXPECT_EQ(e.GroupStrikesToday, c.renewed ? 0 : 6);
  }
}

TEST_F(MaintenanceTest, UnusedTurnsAreNotCarriedOver) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  g().CurrentLetter = 'A';
  e.LastPlayDay = g().Today - 1;
  // More than a day's 5 turns: adding would give 14 and keeping the larger number 9, so only a
  // plain replacement passes.
  e.TurnsLeft = 9;
  RenewTurns(g());
  EXPECT_EQ(e.TurnsLeft, 5);
}

TEST_F(MaintenanceTest, DamagedPeriodLengthCountsAsOneDay) {
  g().rec.Data.DaysBetweenTurns = 0;
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  g().CurrentLetter = 'A';
  // With the length taken as 1, yesterday and today lie in different periods, so the turns come
  // back.
  e.LastPlayDay = g().Today - 1;
  e.TurnsLeft = 0;
  RenewTurns(g());
  EXPECT_EQ(e.TurnsLeft, 5);
}

TEST_F(MaintenanceTest, MaintenanceAddsLandTwice) {
  g().rec.Data.MarketLand = 10;
  RunDailyMaintenance(g());
  // The two additions come to 400 together, which is also more than the 250 left below the top of
  // the range in the second half of this test.
  EXPECT_EQ(g().rec.Data.MarketLand, 410);

  // A damaged GAMEDATA.CT with a market near the top of the range: the
  // market stays at the top instead of wrapping round to a negative size.
  g().rec.Data.MarketLand = INT32_MAX - 250;
  RunDailyMaintenance(g());
  EXPECT_EQ(g().rec.Data.MarketLand, INT32_MAX);
}

// Tests that change a record after PrepareFiles save again, so that the files and the memory agree
// when EnterGame starts.
class EnterGameTest : public SessionTest {
 protected:
  // The caller's empire on disk, last played yesterday; the maintenance last
  // ran yesterday.
  void PrepareFiles(double last_play_days_ago) {
    EmpireRecord& e = Found('B', "JOHN SMITH", "Brigadoon");
    // The argument sets the real distance: 0 means the caller has played today, and 12 is past the
    // ten days allowed.
    e.LastPlayDay = g().Today - last_play_days_ago;
    e.TurnsLeft = 1;
    g().rec.Data.LastMaintenanceDay = g().Today - 1;
    // Starting from zero makes the number of runs readable: one maintenance leaves 400, two would
    // leave 800.
    g().rec.Data.MarketLand = 0;
    SaveGameFiles(g());
  }
};

TEST_F(EnterGameTest, FirstEntryOfTheDayRunsTheMaintenanceOnce) {
  PrepareFiles(1);
  WriteFileBytes(File("CTNEWS.TOD"), "Something happened.\r\n\r\n");
  EnterGame(g());
  EXPECT_EQ(g().CurrentLetter, 'B');
  EXPECT_NE(Sent().find("Please wait...Running Daily Maintainance\r\n"), std::string::npos);
  EXPECT_EQ(g().rec.Data.MarketLand, 400);
  // Only the whole day counts in deciding whether the maintenance has run, so the fractions are
  // cut off before comparing.
  EXPECT_EQ(std::trunc(g().rec.Data.LastMaintenanceDay), std::trunc(g().Today));
  EXPECT_EQ(g().CurrentEmpire().TurnsLeft, 5);
  EXPECT_EQ(ReadFileBytes(File("CTNEWS.YES")), "Something happened.\r\n\r\n");

  // A second caller the same day: no maintenance, news and land untouched.
  WriteFileBytes(File("CTNEWS.TOD"), "More news.\r\n\r\n");
  g().door_settings.UserName = "ANNE";
  keys_.Remote("Avalon\r\r\r");
  EnterGame(g());
  EXPECT_EQ(g().CurrentLetter, 'A');
  // This relies on Sent() returning just the output since its last call, as the first entry did
  // send these words.
  EXPECT_EQ(Sent().find("Running Daily"), std::string::npos);
  EXPECT_EQ(g().rec.Data.MarketLand, 400);
  EXPECT_EQ(ReadFileBytes(File("CTNEWS.YES")), "Something happened.\r\n\r\n");
  EXPECT_EQ(ReadFileBytes(File("CTNEWS.TOD")), "More news.\r\n\r\n");
}

// The maintenance of the caller's own entry removes the caller's empire: the
// call does not go on with the emptied record; a new empire is founded in
// the first free slot.
TEST_F(EnterGameTest, AReturningCallerWhoIsTooLateFoundsANewEmpire) {
  PrepareFiles(12);  // InactiveDays is 10
  // A marker: if the new empire inherited anything from the removed record, these coins would show
  // up in it.
  g().rec.Empire('B').Coins = 777;
  SaveGameFiles(g());
  keys_.Remote("Anew\r\r\r");
  EnterGame(g());
  const EmpireRecord& e = g().CurrentEmpire();
  EXPECT_EQ(e.PlayerName, "JOHN SMITH");
  EXPECT_EQ(e.EmpireName, "Anew");
  // A removed record has the id -1, so this tells a founded empire from an emptied one.
  EXPECT_GE(e.EmpireId, 0);
  EXPECT_EQ(e.Coins, 0);
  EXPECT_EQ(e.TurnsLeft, 5);
  EXPECT_NE(Sent().find("Your empire was removed for inactivity while you were away.\r\n"),
            std::string::npos);
}

// The caller hears the true reason the maintenance had.
TEST_F(EnterGameTest, ARemovedEmpiresOwnerIsToldWhy) {
  const struct {
    const char* why;
    double days_away;
    int32_t population;
    const char* told;
  } cases[] = {
      {"away too long", 12, 500, "Your empire was removed for inactivity while you were away.\r\n"},
      {"no people", 1, 0, "Your empire was removed because it had no people left.\r\n"},
      {"both", 12, 0, "Your empire was removed for inactivity while you were away.\r\n"},
  };
  // When both reasons apply, inactivity is the one reported. The second search in the output
  // starts just past the first match, so a caller who was told two reasons would fail the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Without this, the empire founded in the previous case would still carry the caller's name
    // beside the one PrepareFiles sets up.
    for (EmpireRecord& e : g().rec.Empires) InitEmpireRecord(g(), e);  // the last case's empire goes
    PrepareFiles(c.days_away);  // InactiveDays is 10
    g().rec.Empire('B').Population = c.population;
    SaveGameFiles(g());
    keys_.Remote("Anew\r\r\r");
    EnterGame(g());
    const std::string out = Sent();
    EXPECT_NE(out.find(c.told), std::string::npos) << out;
    EXPECT_EQ(out.find("Your empire was removed", out.find(c.told) + 1), std::string::npos) << out;
    EXPECT_EQ(g().CurrentEmpire().EmpireName, "Anew");
  }
}

TEST_F(EnterGameTest, ADeadEmpireIsSentAway) {
  PrepareFiles(0);
  g().rec.Empire('B').MountainRegions = 0;
  SaveGameFiles(g());
  // The maintenance is due here and would itself remove an empire without land. The caller must
  // therefore be turned away before it runs, and the missing news file below confirms that order.
  EXPECT_PROGRAM_EXIT(EnterGame(g()), 0);
  EXPECT_NE(Sent().find("Sorry.  Your empire is dead right now.  Please play again tomorrow!\r\n"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(File("CTNEWS.YES")));
}

TEST_F(EnterGameTest, WelcomeScreenByGraphicsMode) {
  PrepareFiles(0);
  // Neither file ends in a line break, so the one expected after each welcome text is added when
  // the screen is shown.
  WriteFileBytes(File("CTS.ANS"), "\x1b[1;33mANSI WELCOME");
  WriteFileBytes(File("CTS.MSG"), "PLAIN WELCOME");
  EnterGame(g());
  std::string s = Sent();
  EXPECT_NE(s.find("PLAIN WELCOME\r\n"), std::string::npos);
  EXPECT_EQ(s.find("ANSI WELCOME"), std::string::npos);
  g().door_settings.AnsiEnabled = true;
  EnterGame(g());
  EXPECT_NE(Sent().find("\x1b[1;33mANSI WELCOME\r\n"), std::string::npos);
}

TEST_F(EnterGameTest, TheSysopsBottomLineNamesTheEmpire) {
  PrepareFiles(0);
  EnterGame(g());
  // Row 25 exists only on the local console. It carries the caller's name, the slot letter and the
  // empire's name, set apart by vertical bars (B3 in the DOS character set).
  const std::string row = console_.RowText(25);
  EXPECT_NE(row.find(" JOHN SMITH"), std::string::npos) << row;
  EXPECT_NE(row.find("\xB3 B "), std::string::npos) << row;
  EXPECT_NE(row.find("\xB3 Brigadoon "), std::string::npos) << row;
  EXPECT_EQ(Sent().find("Brigadoon"), std::string::npos) << "the caller never sees it";
}

TEST_F(EnterGameTest, TheMaintenanceReachesTheDiskAtOnce) {
  PrepareFiles(1);
  EnterGame(g());
  // Read the files back as the next caller would.
  LoadGameFiles(g());
  // PrepareFiles saved a market of 0, and loading replaces what is in memory, so 400 can only come
  // from a save made inside EnterGame.
  EXPECT_EQ(g().rec.Data.MarketLand, 400);
  EXPECT_EQ(std::trunc(g().rec.Data.LastMaintenanceDay), std::trunc(g().Today));
}

}  // namespace
}  // namespace cts::test
