// The EDIT job and the settings store.
#include <gtest/gtest.h>

#include "tests/support/game_dir_fixture.h"
#include "game/records/codec.h"
#include "game/session/editor.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "game/files/settings_store.h"

namespace cts::test {
namespace {

// Starts with a full set of game files that the editor can change. The tests queue the keys for a
// whole visit, including those that leave the menus, run the editor once and then read the files
// back.
class EditorTest : public GameDirTest {
 protected:
  EditorTest() {
    // The game files as a reset leaves them, loaded as the EDIT job does.
    GameData d;
    d.TurnsPerDay = 5;
    d.DaysBetweenTurns = 1;
    WriteBytes(Path("GAMEDATA.CT"), EncodeGameDataFile(d));
    WriteBytes(Path("EMPIRES.CT"), EncodeEmpireTable(EmpireTable{}));
    // CTSETUP.DAT does not exist yet, so this call creates it with the default names that the
    // prompts then offer.
    LoadExtraSettings(game_);
    LoadGameFiles(game_);  // creates PIRATES.CT with the default teams
    OpenRemote(false);
  }
  // Reads the file and not game_, so a change made in memory but never written fails the test.
  PirateTable SavedPirates() {
    PirateTable p;
    EXPECT_TRUE(DecodePirateTable(ReadBytes(Path("PIRATES.CT")), p));
    return p;
  }
  ExtraSettings SavedSettings() {
    ExtraSettings s;
    // An empty reason is how the parser reports success.
    EXPECT_EQ(ParseExtraSettings(ReadText(Path("CTSETUP.DAT")), s).reason, "");
    return s;
  }
};

TEST_F(EditorTest, EnterKeepsANameAndANewNameIsSaved) {
  // The menu takes its choice as a single key, so the Enter here already answers the name prompt.
  Keys("1\r");                   // bank: Enter keeps it
  Keys("2Grain Exchange\r");     // food market renamed
  Keys("\r");                    // Enter at the menu: quit
  RunSysopEditor(game_);
  // No key left over means that the prompts took just the keys meant for them.
  EXPECT_EQ(keyboard_.Left(), 0u);
  const ExtraSettings s = SavedSettings();
  EXPECT_EQ(s.BankName, "The Planetary Bank");
  EXPECT_EQ(s.FoodMarketName, "Grain Exchange");
  const std::string out = Sent();
  EXPECT_NE(out.find("Name of your bank? [Default=The Planetary Bank] \r\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Name of your food market? [Default=The Planetary Food Market] Grain Exchange\r\n"),
            std::string::npos)
      << out;
}

TEST_F(EditorTest, MenuRows) {
  // Width 22 (the longest name + 6): five single lines, 22 div 5 double, the rest single.
  const std::string kDivider = std::string(5, '\xC4') + std::string(4, '\xCD') + std::string(13, '\xC4') + "\r\n";
  // The longest entry, Food Market Name, has 16 characters, hence the width of 22 = 5 + 4 + 13.
  // Quitting with 0 is answered by Done.
  Keys("0");
  RunSysopEditor(game_);
  EXPECT_EQ(Sent(),
            "Sysop Editor\r\n" +
                kDivider +
            "(1) Bank Name\r\n"
            "(2) Food Market Name\r\n"
            "(3) Pirate Names\r\n"
            "(0) Quit\r\n" +
                kDivider +
            "Choice> Done\r\n");
}

TEST_F(EditorTest, NamesAreCutTo28Characters) {
  // The 12 characters past the limit must be dropped and not be taken for menu choices; the 0
  // after Enter ends the editor.
  Keys("1" + std::string(40, 'B') + "\r0");
  RunSysopEditor(game_);
  EXPECT_EQ(SavedSettings().BankName, std::string(28, 'B'));
}

// The keys are 3 for the pirate menu, 2 for the team, its new name and 16; then 4, a bare Enter
// and 12. The two zeros leave the sub-menu and the main menu. As 16 lies outside 0-15, team 2
// stays at its colour 10.
TEST_F(EditorTest, PirateTeamRenameAndColour) {
  // Team 2: new name, colour 16 (ignored). Team 4: Enter keeps the name, colour 12.
  Keys("32Star Pirates\r16\r4\r12\r00");
  RunSysopEditor(game_);
  EXPECT_EQ(keyboard_.Left(), 0u);
  const PirateTable p = SavedPirates();
  // The table counts from 0, so team 2 is entry 1.
  EXPECT_EQ(p[1].TeamName, "Star Pirates");
  EXPECT_EQ(p[1].TeamColour, 10);
  EXPECT_EQ(p[3].TeamName, "Viper Gangs");
  EXPECT_EQ(p[3].TeamColour, 12);
  const std::string out = Sent();
  EXPECT_NE(out.find("Rename Planetary Obliterators to: Star Pirates\r\n"
                     "Set Color of Star Pirates to (0-15): 16\r\n"),
            std::string::npos)
      << out;
  // The sub-menu still shows the names as they were when it opened.
  const size_t second_menu = out.find("Pirate Name Editor", out.find("Star Pirates"));
  // The search began behind the typed name, so this is a menu drawn after the rename and not the
  // first one.
  ASSERT_NE(second_menu, std::string::npos);
  EXPECT_NE(out.find("(2) Planetary Obliterators", second_menu), std::string::npos);
  EXPECT_NE(out.find("Set Color of Viper Gangs to (0-15): 12\r\n"), std::string::npos);
}

// PC colour 9 is bright blue (8 + 1), which ANSI writes as 1 for bright and 34 for blue.
TEST_F(EditorTest, TeamNamesShowInTheirColour) {
  game_.door_settings.AnsiEnabled = true;
  Keys("31\r\r00");
  RunSysopEditor(game_);
  // Colour 9 for team 1, then back to 7.
  EXPECT_NE(Sent().find("Rename \x1B[1;34mGalactic Imperialists\x1B[0;40;37m to: "), std::string::npos);
}

class SettingsStoreTest : public GameDirTest {};

TEST_F(SettingsStoreTest, MissingStoreIsCreatedWithTheDefaults) {
  // A value already in memory must give way to the default and not find its way into the new file.
  game_.extra.BankName = "junk";
  LoadExtraSettings(game_);
  EXPECT_EQ(game_.extra.BankName, "The Planetary Bank");
  EXPECT_EQ(game_.extra.FoodMarketName, "The Planetary Food Market");
  EXPECT_EQ(game_.extra.InactiveDays, 10);
  EXPECT_EQ(ReadText(Path("CTSETUP.DAT")),
            "; Cinder Thrones Supreme settings -- changed by CTS EDIT and CTS RESET\r\n"
            "BankName=The Planetary Bank\r\n"
            "FoodMarketName=The Planetary Food Market\r\n"
            "InactiveDays=10\r\n");
}

TEST_F(SettingsStoreTest, SavedSettingsLoadBack) {
  // The literal is split because the B would otherwise be read as one more hex digit of the
  // escape.
  game_.extra.BankName = "First \x9B" "Bank";  // CP437 text is kept
  // The first = on the line separates key and value; a later one belongs to the name.
  game_.extra.FoodMarketName = "Mart = Food";
  // 0 is a valid number of days and must not be taken for a missing value, which would give 10.
  game_.extra.InactiveDays = 0;
  SaveExtraSettings(game_);
  // Clearing the settings makes sure that the values compared below come from the file.
  game_.extra = ExtraSettings{};
  LoadExtraSettings(game_);
  EXPECT_EQ(game_.extra.BankName, "First \x9B" "Bank");
  EXPECT_EQ(game_.extra.FoodMarketName, "Mart = Food");
  EXPECT_EQ(game_.extra.InactiveDays, 0);
}

TEST(SettingsParse, AcceptedForms) {
  struct Case {
    const char* text;
    const char* bank;
    int inactive;
  };
  // The last case has the highest number of days that is accepted, 20, with blanks around key and
  // value.
  const Case cases[] = {
      {"", "The Planetary Bank", 10},
      {"BankName=X\nInactiveDays=3\n", "X", 3},                       // LF only
      {"; comment\r\n\r\nbankname=Lower Key\r\n", "Lower Key", 10},   // keys in any case
      {"BankName=\r\nInactiveDays= \r\n", "The Planetary Bank", 10},  // empty keeps default
      {"Colour=3\r\nBankName=Y", "Y", 10},                            // unknown key, no last CR LF
      {"  InactiveDays = 20 \r\n", "The Planetary Bank", 20},
  };
  for (const auto& c : cases) {
    ExtraSettings s;
    EXPECT_EQ(ParseExtraSettings(c.text, s).reason, "") << c.text;
    EXPECT_EQ(s.BankName, c.bank) << c.text;
    EXPECT_EQ(s.InactiveDays, c.inactive) << c.text;
  }
  ExtraSettings s;
  // A name that is too long is cut, not refused, just as in the editor.
  ASSERT_EQ(ParseExtraSettings("BankName=" + std::string(40, 'z'), s).code, 0);
  EXPECT_EQ(s.BankName, std::string(28, 'z'));
}

TEST(SettingsParse, DamagedContentIsRefused) {
  struct Case {
    std::string text;
    int code;
  };
  // Days that are no number or lie outside 0 to 20 give 106; a line without = and control
  // characters in a name give 100. The case with a NUL passes a length, since a plain C string
  // would end at that byte.
  const Case cases[] = {
      {"InactiveDays=ten\r\n", 106},
      {"InactiveDays=21\r\n", 106},
      {"InactiveDays=-1\r\n", 106},
      {"InactiveDays=99999999999999\r\n", 106},
      {"BankName=The Bank\r\njust some words\r\n", 100},
      {std::string("BankName=Bad\x1B[2Jname\r\n"), 100},
      {std::string("FoodMarketName=a\0b\r\n", 21), 100},
  };
  for (const auto& c : cases) {
    ExtraSettings s;
    // A refused text must not be applied in part: one case has a good BankName on its first line
    // and a bad second line, and still this value stays.
    s.BankName = "unchanged";
    const Status parsed = ParseExtraSettings(c.text, s);
    EXPECT_EQ(parsed.code, c.code) << c.text;
    EXPECT_FALSE(parsed.reason.empty());
    EXPECT_EQ(s.BankName, "unchanged") << c.text;
  }
}

TEST_F(SettingsStoreTest, DamagedStoreStopsWithAMessage) {
  WriteText(Path("CTSETUP.DAT"), "BankName=Ok\r\nInactiveDays=lots\r\n");
  EXPECT_EQ(ExitCodeOf([&] { LoadExtraSettings(game_); }), 106);
  // The 61 characters are the whole message with its line end; whatever follows on the screen is
  // not compared.
  EXPECT_EQ(ScreenText().substr(0, 61),
            "CTSETUP.DAT is damaged, line 2: InactiveDays is not a number\n");
  EXPECT_EQ(ReadText(Path("CTSETUP.DAT")), "BankName=Ok\r\nInactiveDays=lots\r\n");
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeOpenedIsNotReplacedByTheDefaults) {
  // A directory makes the open fail although the name exists. That has to be told apart from a
  // missing store, which is created with the defaults.
  std::filesystem::create_directory(Path("CTSETUP.DAT"));
  EXPECT_EQ(ExitCodeOf([&] { LoadExtraSettings(game_); }), 5);
  EXPECT_TRUE(std::filesystem::is_directory(Path("CTSETUP.DAT")));
}

}  // namespace
}  // namespace cts::test
