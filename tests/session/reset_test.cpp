// The RESET job.
#include <gtest/gtest.h>

#include "tests/support/game_dir_fixture.h"
#include "game/records/codec.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "game/session/reset.h"
#include "game/files/settings_store.h"

namespace cts::test {

namespace {

class ResetTest : public GameDirTest {
 protected:
  // The date has to be taken before a reset: the start date questions offer it as their defaults,
  // and the new records are dated by it.
  ResetTest() {
    TakeToday(game_);  // 15 June 1994, 12:00
    OpenRemote(false);
  }

  // An old game: record files with content, pending-action files, news.
  void WriteOldGame() {
    // Every file holds its own name, so a test can tell an untouched file from one that was
    // rewritten or mixed up with another.
    for (const char* name : kResetEraseList) WriteText(Path(name), std::string("old ") + name);
    WriteText(Path("CTNEWS.TOD"), "old news\r\n\r\n");
    WriteText(Path("MESSAGES.CTF"), "inter-BBS messages");
  }

  GameData LoadedData() {
    GameData d;
    // Reads the file and not the game in memory, so the tests see what was really saved.
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed decode is
    // reported and d is still returned.
    EXPECT_TRUE(DecodeGameDataFile(ReadBytes(Path("GAMEDATA.CT")), d));
    return d;
  }
};

TEST_F(ResetTest, EnterAtEveryQuestionGivesTheDefaults) {
  WriteOldGame();
  Keys(std::string(12, '\r'));  // Yes, three date answers, eight settings
  ResetGame(game_);
  // No key is left over, so the reset took all twelve answers.
  EXPECT_EQ(keyboard_.Left(), 0u);

  const GameData d = LoadedData();
  // The fourth field is the day of the week. It stays 0 although 15 June 1994 was a Wednesday.
  EXPECT_EQ(d.StartDate, (DateTime7{1994, 6, 15, 0, 0, 0, 0}));
  EXPECT_EQ(d.TurnsPerDay, 5);
  EXPECT_EQ(d.ProtectionTurns, 20);
  EXPECT_EQ(d.LandAtStart, 0);
  EXPECT_EQ(d.MarketLand, 0);
  EXPECT_EQ(d.LandPerDay, 200);
  EXPECT_EQ(d.BankInterest, 10);
  EXPECT_EQ(d.PlanetaryTax, 50);
  EXPECT_EQ(d.DaysBetweenTurns, 1);
  EXPECT_EQ(d.PlanetaryPlay, 1);
  EXPECT_EQ(d.MarketFood, 1000000);
  EXPECT_EQ(d.RoyalTreasury, 100000);
  EXPECT_EQ(d.NextEmpireId, 1);
  EXPECT_EQ(d.LastMaintenanceDay, game_.Today);
  EXPECT_EQ(d.NodeListTime, 0);

  EmpireTable t;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes(Path("EMPIRES.CT")), t));
  for (const auto& e : t) {
    EXPECT_EQ(e.PlayerName, "");
    EXPECT_EQ(e.EmpireId, -1);
    EXPECT_EQ(e.Year, 0);  // the settings were still 0
    // The empires are set up before the questions are asked, so they do not get the 5 turns per
    // day chosen afterwards.
    EXPECT_EQ(e.TurnsLeft, 0);
    EXPECT_EQ(e.Population, 100);
    EXPECT_EQ(e.LastPlayDay, game_.Today - 1.0);
  }

  PirateTable p;
  ASSERT_TRUE(DecodePirateTable(ReadBytes(Path("PIRATES.CT")), p));
  EXPECT_EQ(p[0].TeamName, "Galactic Imperialists");
  EXPECT_EQ(p[8].TeamName, "World Terrorist Organization");

  // This setting is not part of GAMEDATA.CT. It lives in the extra settings and is saved to
  // CTSETUP.DAT.
  EXPECT_EQ(game_.extra.InactiveDays, 10);
  EXPECT_NE(ReadText(Path("CTSETUP.DAT")).find("InactiveDays=10\r\n"), std::string::npos);
}

TEST_F(ResetTest, DialogueText) {
  Keys(std::string(12, '\r'));
  ResetGame(game_);
  // Enter echoes the default as if it had been typed, which is why each value appears twice, as in
  // "[5] 5".
  EXPECT_EQ(Sent(),
            "\x0C"
            "Are you sure you wish to reset the Game? (Y/n) Yes\r\n"
            "Erasing old data files...\r\n"
            "Initializing New Data Files...\r\n"
            "Please enter when you wish the game to start:\r\n"
            "Day [15] 15\r\n"
            "Month [6] 6\r\n"
            "Year [1994] 1994\r\n"
            "\r\n"
            "How many turns per day?[MAX=10] [5] 5\r\n"
            "\r\n"
            "How many turns of protection?[MAX=100] [20] 20\r\n"
            "\r\n"
            "How much land do you want in the market at the beginning?[MAX=10000] [0] 0\r\n"
            "\r\n"
            "How much land do you want created per day?[MAX=1000] [200] 200\r\n"
            "\r\n"
            "How much Daily Bank Interest?[MAX=20] [10] 10\r\n"
            "\r\n"
            "How high Planetary Taxes [Out of 1000]?[MAX=200] [50] 50\r\n"
            "\r\n"
            "How many days between turns?[MAX=10] [1] 1\r\n"
            "\r\n"
            "How many days before deleting an inactive empire?[MAX=20] [10] 10\r\n");
}

TEST_F(ResetTest, HintsUseTheDoorColours) {
  // Colour 9 is bright blue and 11 bright cyan, sent as 1;34 and 1;36. Going back to 7 sends
  // 0;40;37, where the 0 also turns the brightness off.
  game_.door_settings.AnsiEnabled = true;
  Keys(std::string(12, '\r'));
  ResetGame(game_);
  const std::string out = Sent();
  // Brackets in colour 9, "MAX=" in 7, numbers in 11, then back to 7.
  EXPECT_NE(out.find("How many turns per day?\x1B[1;34m[\x1B[0;40;37mMAX=\x1B[1;36m10\x1B[1;34m] "
                     "\x1B[0;40;37m\x1B[1;34m[\x1B[1;36m5\x1B[1;34m] \x1B[0;40;37m"),
            std::string::npos)
      << out;
}

TEST_F(ResetTest, NoAtTheFirstQuestionChangesNothing) {
  WriteOldGame();
  Keys("n");
  ResetGame(game_);
  for (const char* name : kResetEraseList)
    EXPECT_EQ(ReadText(Path(name)), std::string("old ") + name) << name;
  // The literal is split after "\x0C" because a hex escape takes in every hex digit that follows,
  // and the "A" of "Are" is one.
  EXPECT_EQ(Sent(), "\x0C" "Are you sure you wish to reset the Game? (Y/n) No\r\n");
}

TEST_F(ResetTest, EraseListGoesAndOtherFilesStay) {
  WriteOldGame();
  Keys(std::string(12, '\r'));
  ResetGame(game_);
  for (const char* name : {"TREATY.CT", "INVEST.CT", "COVERT.CT", "TRADE.CT", "REPORTS.CT",
                           "MESSAGES.CT"})
    EXPECT_FALSE(FileExists(Path(name))) << name;
  // The sizes are exact, so a change to the layout of a record shows up here.
  EXPECT_EQ(ReadBytes(Path("EMPIRES.CT")).size(), 37225u);
  EXPECT_EQ(ReadBytes(Path("GAMEDATA.CT")).size(), 813u);
  EXPECT_EQ(ReadBytes(Path("PIRATES.CT")).size(), 819u);
  // The news and the inter-BBS messages are not part of the erase list and keep their contents
  // through a reset.
  EXPECT_EQ(ReadText(Path("CTNEWS.TOD")), "old news\r\n\r\n");
  EXPECT_EQ(ReadText(Path("MESSAGES.CTF")), "inter-BBS messages");
}

// Changes of the old game that a killed run left to be completed are not
// carried out over the new game at its first load.
TEST_F(ResetTest, ALeftJournalOfTheOldGameGoes) {
  WriteOldGame();
  WriteText(Path("COMMIT.JNL"), "changes of the old game");
  Keys(std::string(12, '\r'));
  ResetGame(game_);
  EXPECT_FALSE(FileExists(Path("COMMIT.JNL")));
}

// For most settings an answer above the maximum is dropped without asking again, and the 0 of the
// fresh game data stays. The maximum itself is accepted, as 10000, 200 and 10 show.
TEST_F(ResetTest, AnswersOutsideTheRangeKeepZero) {
  // Yes; date by default; turns 3; protection 101 (ignored); land 10000;
  // land per day 1001 (ignored); interest 21 (ignored); tax 200; days 10;
  // inactive days 21 (ignored, keeps 10).
  Keys("\r\r\r\r3\r101\r10000\r1001\r21\r200\r10\r21\r");
  ResetGame(game_);
  const GameData d = LoadedData();
  EXPECT_EQ(d.TurnsPerDay, 3);
  EXPECT_EQ(d.ProtectionTurns, 0);
  EXPECT_EQ(d.LandAtStart, 10000);
  // The market opens with the land chosen for the start.
  EXPECT_EQ(d.MarketLand, 10000);
  EXPECT_EQ(d.LandPerDay, 0);
  EXPECT_EQ(d.BankInterest, 0);
  EXPECT_EQ(d.PlanetaryTax, 200);
  EXPECT_EQ(d.DaysBetweenTurns, 10);
  // The refused 21 leaves 10 and not 0, because this setting already had a value before the
  // question.
  EXPECT_EQ(game_.extra.InactiveDays, 10);
}

// Turns per day and days between turns may not stay 0 as the other settings may, so a refused
// answer repeats the question. The script holds 15 answers: the usual twelve and the three refused
// ones.
TEST_F(ResetTest, TheTwoDivisorsAreAskedAgainUntilTheyAreInRange) {
  // turns: 0 and 11 refused, then 2; days between turns: 0 refused, then 3.
  Keys("\r\r\r\r0\r11\r2\r\r\r\r\r\r0\r3\r\r");
  ResetGame(game_);
  EXPECT_EQ(keyboard_.Left(), 0u);
  const GameData d = LoadedData();
  EXPECT_EQ(d.TurnsPerDay, 2);
  EXPECT_EQ(d.DaysBetweenTurns, 3);
  const std::string out = Sent();
  EXPECT_NE(out.find("How many turns per day?[MAX=10] [5] 0\r\n"
                     "How many turns per day?[MAX=10] [5] 11\r\n"
                     "How many turns per day?[MAX=10] [5] 2\r\n"),
            std::string::npos)
      << out;
}

// The day is asked before the month, so 31 is accepted although the month offered next is June,
// which has 30 days.
TEST_F(ResetTest, StartDateOutsideTheCalendarIsAskedAgain) {
  // Day 0 and 32 refused, then 31; month 13 refused, then 12; year 1995.
  Keys("\r0\r32\r31\r13\r12\r1995\r\r\r\r\r\r\r\r\r");
  ResetGame(game_);
  EXPECT_EQ(keyboard_.Left(), 0u);
  EXPECT_EQ(LoadedData().StartDate, (DateTime7{1995, 12, 31, 0, 0, 0, 0}));
  EXPECT_NE(Sent().find("Day [15] 0\r\nDay [15] 32\r\nDay [15] 31\r\nMonth [6] 13\r\nMonth [6] 12\r\n"),
            std::string::npos);
}

TEST_F(ResetTest, NamesSurviveAResetWhilePirateNamesReturnToTheDefaults) {
  game_.extra.BankName = "Gold Vault";
  game_.extra.FoodMarketName = "Grain Hall";
  game_.extra.InactiveDays = 7;
  SaveExtraSettings(game_);
  PirateTable p;
  // Every team is renamed, so a default name found afterwards can only come from the reset.
  for (auto& t : p) t.TeamName = "Renamed";
  p[0].TeamColour = 1;
  WriteBytes(Path("PIRATES.CT"), EncodePirateTable(p));
  game_.extra = ExtraSettings{};  // a new run: the store is loaded by the reset

  // The reset saves the settings store again at the end. It has to load the store first, or the
  // default names would be written over "Gold Vault" and "Grain Hall".
  Keys(std::string(12, '\r'));
  ResetGame(game_);

  ExtraSettings after;
  ASSERT_EQ(ParseExtraSettings(ReadText(Path("CTSETUP.DAT")), after).reason, "");
  EXPECT_EQ(after.BankName, "Gold Vault");
  EXPECT_EQ(after.FoodMarketName, "Grain Hall");
  EXPECT_EQ(after.InactiveDays, 7);  // Enter keeps the current value
  ASSERT_TRUE(DecodePirateTable(ReadBytes(Path("PIRATES.CT")), p));
  EXPECT_EQ(p[0].TeamName, "Galactic Imperialists");
  EXPECT_EQ(p[0].TeamColour, 9);
}

}  // namespace
}  // namespace cts::test
