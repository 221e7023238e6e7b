// The sysop jobs of the data store run as programs: RESET and EDIT in a game
// directory of their own, checked on the screen and on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/records/codec.h"
#include "game/files/settings_store.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

TEST(DataJobsE2e, ResetWithAnswersThenEditNamesAndColours) {
  TempDir game("datajobs");
  WriteText(game / "MESSAGES.CT", "old messages");
  WriteText(game / "REPORTS.CT", "old reports");
  std::string screen;
  // Yes; start 1-1-2030; 7 turns; 101 protection (refused, stays 0); land 500;
  // defaults for the rest; 15 inactive days.
  ASSERT_EQ(RunToEnd({"CTS", {"RESET"}, game.Path(), "y1\r1\r2030\r7\r101\r500\r\r\r\r\r15\r"},
                     &screen),
            0)
      << screen;
  EXPECT_NE(screen.find("Initializing New Data Files..."), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(game / "MESSAGES.CT"));
  EXPECT_FALSE(fs::exists(game / "REPORTS.CT"));
  GameData d;
  ASSERT_TRUE(DecodeGameDataFile(ReadBytes(game / "GAMEDATA.CT"), d));
  EXPECT_EQ(d.StartDate, (DateTime7{2030, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(d.TurnsPerDay, 7);
  EXPECT_EQ(d.ProtectionTurns, 0);
  EXPECT_EQ(d.MarketLand, 500);
  EXPECT_EQ(d.DaysBetweenTurns, 1);
  EXPECT_EQ(d.PlanetaryPlay, 1);

  // Bank renamed; pirate team 1 renamed and coloured 12; quit both menus.
  ASSERT_EQ(RunToEnd({"CTS", {"EDIT"}, game.Path(), "1Gold Vault\r31Star Pirates\r12\r00"},
                     &screen),
            0)
      << screen;
  EXPECT_NE(screen.find("Pirate Name Editor"), std::string::npos) << screen;
  ExtraSettings s;
  ASSERT_EQ(ParseExtraSettings(ReadText(game / "CTSETUP.DAT"), s).reason, "");
  EXPECT_EQ(s.BankName, "Gold Vault");
  EXPECT_EQ(s.FoodMarketName, "The Planetary Food Market");
  EXPECT_EQ(s.InactiveDays, 15);
  PirateTable p;
  ASSERT_TRUE(DecodePirateTable(ReadBytes(game / "PIRATES.CT"), p));
  EXPECT_EQ(p[0].TeamName, "Star Pirates");
  EXPECT_EQ(p[0].TeamColour, 12);
  EXPECT_EQ(p[1].TeamName, "Planetary Obliterators");

  // A second reset brings the default teams back but keeps the bank's name.
  ASSERT_EQ(RunToEnd({"CTS", {"RESET"}, game.Path(), std::string(20, '\r')}, &screen), 0) << screen;
  ASSERT_TRUE(DecodePirateTable(ReadBytes(game / "PIRATES.CT"), p));
  EXPECT_EQ(p[0].TeamName, "Galactic Imperialists");
  ASSERT_EQ(ParseExtraSettings(ReadText(game / "CTSETUP.DAT"), s).reason, "");
  EXPECT_EQ(s.BankName, "Gold Vault");
}

TEST(DataJobsE2e, EditWithoutAGameReportsTheMissingFile) {
  TempDir game("noedit");
  std::string screen;
  EXPECT_EQ(RunToEnd({"CTS", {"EDIT"}, game.Path(), ""}, &screen), 0) << screen;
  EXPECT_NE(screen.find("One of your Datafiles is missing!!  [GAMEDATA.CT]  Please run"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("CTS RESET to reset the game."), std::string::npos) << screen;
  EXPECT_EQ(ReadText(game / "ERRORS.LOG"),
            "GAMEDATA.CT missing!!  *FATAL ERROR* Run CTS RESET and Reset\r\n");
}

TEST(DataJobsE2e, DamagedSettingsStoreStopsTheProgramWithAMessage) {
  TempDir game("badstore");
  WriteText(game / "CTSETUP.DAT", "InactiveDays=many\r\n");
  std::string screen;
  EXPECT_EQ(RunToEnd({"CTS", {"EDIT"}, game.Path(), ""}, &screen), 106) << screen;
  EXPECT_NE(screen.find("CTSETUP.DAT is damaged"), std::string::npos) << screen;
}

}  // namespace
}  // namespace cts::e2e
