// The status screen, the score table and the target prompt, byte for byte.
#include "game/screens/status.h"

#include <gtest/gtest.h>

#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

// Draws status screens, score tables and target prompts for a caller playing empire A, and
// compares the bytes the caller receives with literal text. A test founds empires with Found,
// changes their records through the reference it gives, and calls the screen to be checked. Keys
// are queued before the call, because a prompt reads them while it runs. Sent() hands over the
// output since it was last called, so a second screen in one test is checked on its own.
class StatusTest : public SessionTest {
 protected:
  StatusTest() { g().CurrentLetter = 'A'; }
};

TEST_F(StatusTest, NewEmpireOwnView) {
  Found('A', "JOHN SMITH", "Avalon");
  ShowStatus(g(), 'A', true);
  EXPECT_EQ(Sent(), Divider(70) +
                        "-*Avalon*-\r\n"
                        "Turns: 5\r\n"
                        "Score: 0\r\n"
                        "Population: 100 Million (Tax Rate: 15%)\r\n"
                        "Popular Support: 100%\r\n"
                        "Food: 30000\r\n"
                        "Military: [50 Soldiers] [2 Commanders] \r\n"
                        "          [100% Morale]\r\n"
                        "Regions:  [2 Mountains] \r\n"
                        "You have 20 Years of Protection Left.\r\n" +
                        Divider(70));
}

TEST_F(StatusTest, OtherViewLeavesOutTurnsBankAndProtection) {
  EmpireRecord& e = Found('B', "ANNE", "Brigadoon");
  e.Bank = 500;
  e.Coins = 20;
  e.Agents = 3;
  e.Headquarters = 40;
  ShowStatus(g(), 'B', false);
  // Sent() gives the text out once, so it is kept here for the five searches below.
  std::string s = Sent();
  EXPECT_EQ(s.find("Turns:"), std::string::npos);
  EXPECT_EQ(s.find("Bank:"), std::string::npos);
  EXPECT_EQ(s.find("Protection"), std::string::npos);
  EXPECT_NE(s.find("Score: 0\r\nCoins: 20\r\n"), std::string::npos);
  EXPECT_NE(s.find("Food: 30000\r\nAgents: 3\r\nHeadquarters: 40% Complete\r\n"), std::string::npos);

  // The flag decides, not the letter: B is still not the current empire, yet true brings the bank
  // line back, right after the coins.
  ShowStatus(g(), 'B', true);
  EXPECT_NE(Sent().find("Coins: 20\r\nBank: 500\r\n"), std::string::npos);
}

TEST_F(StatusTest, NoMilitaryShowsNoneAndNoMorale) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  e.Soldiers = 0;
  e.Commanders = 0;
  e.Food = 0;
  ShowStatus(g(), 'A', false);
  std::string s = Sent();
  // The match runs from support straight into the military line, so it also shows that a food
  // stock of 0 gets no line.
  EXPECT_NE(s.find("Popular Support: 100%\r\nMilitary: None\r\nRegions:  [2 Mountains] \r\n"),
            std::string::npos);
  EXPECT_EQ(s.find("Morale"), std::string::npos);
}

// One army and the military lines it should give. The counts stand in the order the screen prints
// them, and line leaves out the morale line, which the test adds.
struct UnitCase {
  int32_t soldiers, jets, bases, tanks, commanders, carriers;
  const char* line;
};

// The break counts printed entries, not kinds of unit. With 1, 2, 0, 4, 5, 6 the missile bases
// drop out, so the fourth entry is the commanders and the carriers go to the second line. With 1,
// 0, 0, 4, 5, 6 just four remain and fit on one.
TEST_F(StatusTest, MilitaryLineBreaksOnlyAfterFourEntries) {
  const UnitCase cases[] = {
      {1, 2, 3, 4, 5, 6,
       "Military: [1 Soldiers] [2 Jets] [3 Missile Bases] [4 Tanks] \r\n"
       "          [5 Commanders] [6 Carriers] \r\n"},
      {1, 2, 0, 4, 5, 6, "Military: [1 Soldiers] [2 Jets] [4 Tanks] [5 Commanders] \r\n          [6 Carriers] \r\n"},
      {1, 0, 0, 4, 5, 6, "Military: [1 Soldiers] [4 Tanks] [5 Commanders] [6 Carriers] \r\n"},
      {1, 2, 3, 4, 0, 6, "Military: [1 Soldiers] [2 Jets] [3 Missile Bases] [4 Tanks] \r\n          [6 Carriers] \r\n"},
      {0, 0, 0, 0, 0, 7, "Military: [7 Carriers] \r\n"},
  };
  for (const UnitCase& c : cases) {
    EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
    // All six counts are set in each round, or the 50 soldiers and 2 commanders of a new empire
    // would show up in the row that expects carriers alone.
    e.Soldiers = c.soldiers;
    e.Jets = c.jets;
    e.MissileBases = c.bases;
    e.Tanks = c.tanks;
    e.Commanders = c.commanders;
    e.Carriers = c.carriers;
    e.Morale = 77;
    ShowStatus(g(), 'A', false);
    // Morale takes a line of its own even when the last unit line is short, and the regions follow
    // directly.
    std::string expected = std::string(c.line) + "          [77% Morale]\r\nRegions:  ";
    EXPECT_NE(Sent().find(expected), std::string::npos) << c.line;
  }
}

TEST_F(StatusTest, RegionLineBreaksBeforeTheFifthKind) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  e.RiverRegions = 1;
  e.AgriculturalRegions = 2;
  e.DesertRegions = 3;
  e.IndustrialRegions = 4;
  e.UrbanRegions = 5;
  e.MountainRegions = 6;
  e.CoastalRegions = 7;
  e.WastelandRegions = 8;
  e.UnassignedRegions = 9;
  ShowStatus(g(), 'A', false);
  // The divider right after Wasteland shows two things: a full second line of four gets no extra
  // break, and the 9 unassigned regions are not printed.
  EXPECT_NE(Sent().find("Regions:  [1 Rivers] [2 Agricultural] [3 Desert] [4 Industrial] \r\n"
                        "          [5 Urban] [6 Mountains] [7 Coastal] [8 Wasteland] \r\n" +
                        Divider(70)),
            std::string::npos);

  // Kinds at 0 take no place in the line, so the three that are left stand on the first line.
  e.RiverRegions = e.AgriculturalRegions = e.DesertRegions = e.IndustrialRegions = 0;
  e.UrbanRegions = 0;
  ShowStatus(g(), 'A', false);
  EXPECT_NE(Sent().find("Regions:  [6 Mountains] [7 Coastal] [8 Wasteland] \r\n"), std::string::npos);
}

TEST_F(StatusTest, ProtectionAndFreedomLines) {
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  e.Year = -17;  // 20 years of protection, 3 turns played
  ShowStatus(g(), 'A', true);
  EXPECT_NE(Sent().find("You have 17 Years of Protection Left.\r\n"), std::string::npos);
  // A negative Year counts the protection left and 0 is already a year of freedom, so this is the
  // edge between the two lines.
  e.Year = 0;
  ShowStatus(g(), 'A', true);
  EXPECT_NE(Sent().find("This is year 0 of your freedom.\r\n"), std::string::npos);
}

TEST_F(StatusTest, ProtectionNumbersAreHighlighted) {
  g().door_settings.AnsiEnabled = true;
  EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
  e.Year = -3;
  ShowStatus(g(), 'A', true);
  // Just the number is bright cyan (1;36). The reset after it brings back plain white on black for
  // the rest of the sentence.
  EXPECT_NE(Sent().find("You have \x1b[1;36m3\x1b[0;40;37m Years of Protection Left."),
            std::string::npos);
}

TEST_F(StatusTest, ScoreTableRows) {
  EmpireRecord& a = Found('A', "JOHN SMITH", "Avalon");
  a.Score = 1234;
  EmpireRecord& c = Found('C', "ANNE", "Camelot");
  c.MountainRegions = 0;  // crushed: still founded, shown as dead
  c.Score = -5;
  Found('E', "BOB", "Eldorado");
  g().rec.Empire('E') = EmpireRecord{};  // freed by the maintenance: left out
  InitEmpireRecord(g(), g().rec.Empire('E'));
  ShowScores(g(), true);
  std::string expected =
      "\r\n-*Cinder Thrones Supreme*-\r\n\r\n"
      "Id   Empire Name                          Territory     Score    Net Worth\r\n" +
      Divider(75) +
      "(A)  Avalon                                       2      1234         206\r\n"
      "(C)  Camelot                                   DEAD        -5         106\r\n" +
      Divider(75);
  // Comparing the whole text, not searching it, shows that Eldorado has no row. Camelot has no
  // land, so DEAD replaces its territory while its score and net worth are still printed.
  EXPECT_EQ(Sent(), expected);
}

TEST_F(StatusTest, ScoreLettersColouredByRelationUnlessPlain) {
  g().door_settings.AnsiEnabled = true;
  Found('A', "JOHN SMITH", "Avalon");
  Found('B', "ANNE", "Brigadoon");
  Found('C', "BOB", "Camelot");
  // Relation is indexed by letter from 0, so C is 'C' - 'A' = 2.
  g().rec.Empire('A').Relation[2] = 2;  // allied with C
  ShowScores(g(), false);
  std::string s = Sent();
  EXPECT_NE(s.find("(\x1b[1;37mB"), std::string::npos);
  EXPECT_NE(s.find("(\x1b[37mC"), std::string::npos);
  // With true the relation no longer matters: C gets the bright white (1;37) that B had above.
  ShowScores(g(), true);
  s = Sent();
  EXPECT_NE(s.find("(\x1b[1;37mC"), std::string::npos);
}

TEST_F(StatusTest, WaitingKeyStopsTheScoreList) {
  Found('A', "JOHN SMITH", "Avalon");
  Found('B', "ANNE", "Brigadoon");
  // The key is already waiting when the first row is due, so the list stops before Avalon and the
  // two dividers meet.
  keys_.Remote("x");
  ShowScores(g(), true);
  std::string s = Sent();
  EXPECT_EQ(s.find("Avalon"), std::string::npos);
  EXPECT_NE(s.find("Net Worth\r\n" + Divider(75) + Divider(75)), std::string::npos);
}

TEST_F(StatusTest, TargetPromptRefusesOwnFreeAndProtected) {
  Found('A', "JOHN SMITH", "Avalon");
  Found('C', "ANNE", "Camelot").Year = -3;
  // Four keys give four prompts: A is the caller's own empire, B is a free slot, C is protected by
  // its Year of -3, and RETURN ends the asking with None.
  keys_.Remote("ABC\r");
  EXPECT_EQ(ChooseTarget(g(), true, ' '), '\r');
  const std::string prompt = "Choose a Target [A-Y,?=List RETURN to Abort] ";
  // A free slot's letter asks again on a new line, not on the end of the
  // last prompt where it would wrap.
  EXPECT_EQ(Sent(), prompt + "My lord, that is my, your, empire!\r\n" + prompt + "\r\n" + prompt +
                        "That empire is in protection.\r\n" + prompt + "None\r\n");
}

TEST_F(StatusTest, TargetPromptTakesProtectedEmpireWhenNotHostile) {
  Found('A', "JOHN SMITH", "Avalon");
  Found('C', "ANNE", "Camelot").Year = -3;
  // A small letter is taken too, and the capital comes back.
  keys_.Remote("c");
  EXPECT_EQ(ChooseTarget(g(), false, ' '), 'C');
  EXPECT_EQ(Sent(), "Choose a Target [A-Y,?=List RETURN to Abort] Camelot\r\n");
}

TEST_F(StatusTest, PeaceTreatyCannotBeBrokenByAnAttack) {
  Found('A', "JOHN SMITH", "Avalon");
  // Year 3 puts B past its protection, so the treaty is what refuses the attack.
  Found('B', "ANNE", "Brigadoon").Year = 3;
  g().rec.Empire('A').Relation[1] = 1;
  keys_.Remote("B\r");
  EXPECT_EQ(ChooseTarget(g(), true, ' '), '\r');
  // The prompt takes 45 columns and the message up to "that" another 33, which makes 78. The next
  // word would pass column 80, so the line breaks before it.
  EXPECT_NE(Sent().find("] You have a Peace Treaty with that\r\n"
                        "empire!  Peace treaties can only be broken formally!\r\n"),
            std::string::npos);
}

TEST_F(StatusTest, DoubleCrossingAnAllyHalvesSupportAndMoraleAtOnce) {
  EmpireRecord& a = Found('A', "JOHN SMITH", "Avalon");
  EmpireRecord& b = Found('B', "ANNE", "Brigadoon");
  b.Year = 1;
  a.Relation[1] = 3;
  b.Relation[0] = 3;
  a.PopularSupport = 81;
  a.Morale = 99;
  // B is chosen twice: n goes back to the prompt, y breaks the treaty.
  keys_.Remote("BnBy");
  EXPECT_EQ(ChooseTarget(g(), true, ' '), 'B');
  std::string s = Sent();
  // The question follows the target prompt on its line and breaks between
  // words at the 80th column.
  const std::string ask =
      "Choose a Target [A-Y,?=List RETURN to Abort] Are you sure you wish to\r\n"
      "double-cross your ally? (Y/n) ";
  EXPECT_NE(s.find(ask + "No\r\nChoose a Target"), std::string::npos);
  EXPECT_NE(s.find(ask + "Yes\r\n"
                         "Treaty broken!  Revolts break out throughout your empire!  Military morale\r\n"
                         "drops severly!  Your people are upset being ruled by a dishonest baron(ess)!\r\n"
                         "Brigadoon\r\n"),
            std::string::npos);
  // Odd values show the rounding down: 81 / 2 gives 40 and 99 / 2 gives 49. Halved twice they
  // would be 20 and 24, so the earlier No cost nothing.
  EXPECT_EQ(a.PopularSupport, 40);
  EXPECT_EQ(a.Morale, 49);
  // Both sides of the treaty are cleared: B has place 1 in A's relations, and A has place 0 in
  // B's.
  EXPECT_EQ(a.Relation[1], 0);
  EXPECT_EQ(b.Relation[0], 0);
}

TEST_F(StatusTest, QuestionMarkListsTheScoresForListKindN) {
  Found('A', "JOHN SMITH", "Avalon");
  Found('B', "ANNE", "Brigadoon");
  keys_.Remote("?");
  keys_.Idle(200);  // a waiting key would cut the list short
  keys_.Remote("\r");
  EXPECT_EQ(ChooseTarget(g(), true, 'N'), '\r');
  std::string s = Sent();
  // The searches below start at the table, so the prompt they find is the one asked again after
  // the list, not the first.
  size_t table = s.find("-*Cinder Thrones Supreme*-");
  ASSERT_NE(table, std::string::npos);
  EXPECT_NE(s.find("(B)  Brigadoon", table), std::string::npos);
  EXPECT_NE(s.find("Choose a Target", table), std::string::npos);

  keys_.Remote("?\r");
  ChooseTarget(g(), true, 'X');  // lists nothing
  EXPECT_EQ(Sent().find("Brigadoon"), std::string::npos);
}

TEST_F(StatusTest, ArrowsInTheirColours) {
  g().door_settings.AnsiEnabled = true;
  // Colours from 8 up are bright: 11 is 8 + 3, bright cyan (1;36), and 9 is 8 + 1, bright blue
  // (1;34). Going down to plain blue, 1, needs the reset 0, which is why the black background 40
  // is sent again. Bright white is set at the end.
  WriteArrows(g(), 11, 9, 1);
  EXPECT_EQ(Sent(), "\x1b[1;36m\xAF\x1b[1;34m\xAF\x1b[0;40;34m\xAF\x1b[1;37m");
}

}  // namespace
}  // namespace cts::test
