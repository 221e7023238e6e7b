// What a sysop and a caller met when playing the game for real.
#include <cmath>
#include <string>

#include "game/files/game_files.h"
#include "game/records/records.h"
#include "game/session/door_opening.h"
#include "game/session/joining.h"
#include "game/session/maintenance.h"
#include "game/session/turn_sequence.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

class PlaytestSessionTest : public SessionTest {};

// An empire that abdicated (or was crushed) in a game where its owner is the
// only caller: the owner's call on the next day runs the day's maintenance,
// which frees the slot, and the owner can found a new empire.
TEST_F(PlaytestSessionTest, TheOwnerOfADeadEmpireIsNotLockedOutForGood) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Ashes");
  e.LastPlayDay = g().Today - 1;
  e.MountainRegions = 0;
  e.Population = 0;
  g().rec.Data.LastMaintenanceDay = g().Today - 1;
  g().rec.Data.MarketLand = 0;
  WriteFileBytes(File("CTNEWS.TOD"), "Ashes abdicated.\r\n\r\n");
  SaveGameFiles(g());

  EXPECT_PROGRAM_EXIT(EnterGame(g()), 0);
  EXPECT_NE(Sent().find("Sorry.  Your empire is dead right now.  Please play again tomorrow!\r\n"),
            std::string::npos);
  // The maintenance ran once and is on disk: the slot is free, the land and
  // the news moved on.
  LoadGameFiles(g());
  EXPECT_EQ(g().rec.Empire('A').PlayerName, "");
  EXPECT_EQ(g().rec.Empire('A').EmpireId, -1);
  EXPECT_EQ(g().rec.Data.MarketLand, 400);
  EXPECT_EQ(std::trunc(g().rec.Data.LastMaintenanceDay), std::trunc(g().Today));
  EXPECT_EQ(ReadFileBytes(File("CTNEWS.YES")), "Ashes abdicated.\r\n\r\n");

  // Calling back the same day founds a new empire; no second maintenance.
  keys_.Remote("Phoenix\r\r\r");
  EnterGame(g());
  EXPECT_EQ(g().CurrentLetter, 'A');
  EXPECT_EQ(g().CurrentEmpire().EmpireName, "Phoenix");
  EXPECT_EQ(g().CurrentEmpire().PlayerName, "JOHN SMITH");
  EXPECT_EQ(g().CurrentEmpire().EmpireId, 2);
  EXPECT_EQ(Sent().find("Running Daily"), std::string::npos);
  EXPECT_EQ(g().rec.Data.MarketLand, 400);
}

// The same day a dead empire's owner changes nothing.
TEST_F(PlaytestSessionTest, ADeadEmpireOnTheSameDayStaysAsItIs) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Ashes");
  e.MountainRegions = 0;
  SaveGameFiles(g());
  EXPECT_PROGRAM_EXIT(EnterGame(g()), 0);
  LoadGameFiles(g());
  EXPECT_EQ(g().rec.Empire('A').EmpireName, "Ashes");
  EXPECT_EQ(g().rec.Data.MarketLand, 0);
}

// An empire whose land was lost in a turn of this call (here a civil war
// that halved its last region away) cannot be played on by choosing Play
// Game again in the same call: no turn is played, nothing is bought back.
TEST_F(PlaytestSessionTest, ADeadEmpireCannotPlayOnInTheSameCall) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Ashes");
  g().CurrentLetter = 'A';
  e.MountainRegions = 0;
  e.Coins = 1000000;
  e.TurnsLeft = 3;
  for (int i = 0; i < 20; ++i) keys_.Remote("\r");
  PlayTurns(g());
  const std::string out = Sent();
  EXPECT_NE(out.find("Sorry.  Your empire is dead right now.  Please play again tomorrow!\r\n"),
            std::string::npos);
  EXPECT_EQ(out.find("coins were earned in taxes"), std::string::npos);
  EXPECT_EQ(out.find("Spending Menu"), std::string::npos);
  EXPECT_EQ(e.TurnsLeft, 3);
  EXPECT_EQ(e.Score, 0);
  EXPECT_EQ(e.Coins, 1000000);
  EXPECT_FALSE(std::filesystem::exists(File("EMPIRES.CT")));  // no turn was saved
}

// A door file whose first line holds no name (a drop file without the
// caller's name, or an empty DOORFILE.QH) is refused on the sysop's screen
// before anything reaches the line: an empire founded without an owner's
// name would look like a free slot and be taken over by the next new player.
TEST_F(PlaytestSessionTest, ADoorFileWithoutACallersNameIsRefused) {
  for (const char* first_line : {"", "   "}) {
    WriteFileBytes(File("DOORFILE.QH"), std::string(first_line) + "\r\n1\r\n1\r\n25\r\n0\r\n0\r\n30\r\n");
    console_.ClrScr();
    Sent();
    EXPECT_PROGRAM_EXIT(OpenDoor(g()), 0);
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
      if (console_.RowText(row).find("DOORFILE.QH names no caller") != std::string::npos) shown = true;
    EXPECT_TRUE(shown) << "for a first line of \"" << first_line << "\"";
    EXPECT_EQ(Sent(), "");
    EXPECT_FALSE(std::filesystem::exists(File("INUSE.FLG")));
  }
  // A name, even a short one, is taken.
  WriteFileBytes(File("DOORFILE.QH"), "X\r\n1\r\n1\r\n25\r\n0\r\n0\r\n30\r\n");
  OpenDoor(g());
  EXPECT_EQ(g().door_settings.UserName, "X");
  EXPECT_TRUE(std::filesystem::exists(File("INUSE.FLG")));
  g().exits.RunAll();
}

// A player who stayed away too long is the first caller of the day: the
// maintenance of this very call removes the empire. The caller is told and
// founds a new one (or leaves); nothing is played on the emptied slot.
TEST_F(PlaytestSessionTest, APlayerRemovedByTheirOwnCallsMaintenanceFoundsAnew) {
  for (const bool founds : {true, false}) {
    EmpireRecord& e = Found('A', "JOHN SMITH", "Oldland");
    e.LastPlayDay = g().Today - 20;
    g().extra.InactiveDays = 10;
    g().rec.Data.LastMaintenanceDay = g().Today - 1;
    SaveGameFiles(g());
    const int32_t old_id = e.EmpireId;
    Sent();

    if (founds) {
      keys_.Remote("Newland\r\r\r");
      EnterGame(g());
    } else {
      keys_.Remote("\r");
      EXPECT_PROGRAM_EXIT(EnterGame(g()), 0);
    }
    const std::string sent = Sent();
    const size_t removed = sent.find("Your empire was removed for inactivity while you were away.\r\n");
    ASSERT_NE(removed, std::string::npos) << sent;
    EXPECT_NE(sent.find("Name your Dominion, ", removed), std::string::npos) << sent;

    LoadGameFiles(g());
    EXPECT_EQ(std::trunc(g().rec.Data.LastMaintenanceDay), std::trunc(g().Today))
        << "the maintenance is saved whatever the caller does";
    const EmpireRecord& slot = g().rec.Empire('A');
    if (founds) {
      EXPECT_EQ(g().CurrentLetter, 'A');
      EXPECT_EQ(slot.EmpireName, "Newland");
      EXPECT_EQ(slot.PlayerName, "JOHN SMITH");
      EXPECT_NE(slot.EmpireId, old_id);
      EXPECT_EQ(slot.TurnsLeft, g().rec.Data.TurnsPerDay);
    } else {
      EXPECT_EQ(slot.PlayerName, "");
      EXPECT_EQ(slot.EmpireId, -1);
    }
  }
}

// A name in the BBS's door file that holds terminal commands reaches no
// screen with them.
TEST_F(PlaytestSessionTest, ANameWithEscShowsNoEsc) {
  WriteFileBytes(File("DOORFILE.QH"), "\x1b[2JMallory\x07 \x0cKing\r\n0\r\n0\r\n25\r\n2400\r\n1\r\n30\r\n");
  OpenDoor(g());
  EXPECT_EQ(g().door_settings.UserName, "[2JMALLORY KING");  // what is left is plain text
  Sent();
  keys_.Remote("Evilland\r\r\r");
  FindOrFoundEmpire(g());
  const std::string sent = Sent();
  EXPECT_NE(sent.find("Name your Dominion, [2JMALLORY KING: "), std::string::npos) << sent;
  EXPECT_EQ(sent.find_first_of("\x1b\x07\x0c"), std::string::npos) << sent;
  EXPECT_EQ(g().CurrentEmpire().PlayerName, "[2JMALLORY KING");
  g().exits.RunAll();
}

}  // namespace
}  // namespace cts::test
