// The main menu of a call, the bulletins and the score bulletins.
#include "game/session/main_menu.h"

#include <gtest/gtest.h>

#include <regex>

#include "game/files/game_files.h"
#include "tests/session/session_fixture.h"
#include "tests/support/exit_code.h"

namespace cts::test {
namespace {

class MainMenuTest : public SessionTest {
 protected:
  MainMenuTest() {
    EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
    e.LastPlayDay = g().Today;  // played today already: no new turns
    e.TurnsLeft = 3;
    Found('B', "ANNE", "Brigadoon").Score = 4000;
    SaveGameFiles(g());
  }
  void Save() { SaveGameFiles(g()); }
  static std::string MenuLines() {
    return "(1) Play Game\r\n(2) See Status\r\n(3) See Scores\r\n(4) See Today's News\r\n"
           "(5) See Yesterday's News\r\n(6) Read Messages\r\n(7) Send Messages\r\n"
           "(8) Game Bulletins\r\n(0) Quit Game\r\n";
  }
};

TEST_F(MainMenuTest, MenuLinesShownWhenNothingIsTypedAhead) {
  keys_.Idle(200);
  keys_.Remote("0");
  RunMainMenu(g());
  EXPECT_NE(Sent().find("\r\nCinder Thrones Supreme\r\nGame started 12-1-2026\r\n" + Divider(24) +
                        MenuLines() + Divider(24) +
                        "Enter Choice [1]\xAF\xAF\xAFQuit Game\r\n"),
            std::string::npos);
}

TEST_F(MainMenuTest, TypingAheadSkipsTheMenuLinesButNotThePrompt) {
  keys_.Remote("0");
  RunMainMenu(g());
  EXPECT_NE(Sent().find("\r\nCinder Thrones Supreme\r\nGame started 12-1-2026\r\n" + Divider(24) +
                        Divider(24) + "Enter Choice [1]\xAF\xAF\xAFQuit Game\r\n"),
            std::string::npos);
}

TEST_F(MainMenuTest, NoTurnsMakesQuitTheDefault) {
  g().rec.Empire('A').TurnsLeft = 0;
  Save();
  keys_.Remote("\r");
  RunMainMenu(g());
  EXPECT_NE(Sent().find("Enter Choice [0]\xAF\xAF\xAFQuit Game\r\n"), std::string::npos);
}

TEST_F(MainMenuTest, BeforeTheStartDatePlayIsOnlyNotTheDefault) {
  g().rec.Data.StartDate = DateTime7{2027, 1, 5, 2, 0, 0, 0};
  Save();
  keys_.Remote("1x");  // play; the pause after the reports
  keys_.Remote("\r\r");  // the production question, then the first turn begins
  // Keys run out inside the first turn: the call ends there.
  EXPECT_PROGRAM_EXIT(RunMainMenu(g()), 1);
  std::string out = Sent();
  EXPECT_NE(out.find("Game will start 1-5-2027\r\n"), std::string::npos);
  EXPECT_NE(out.find("Enter Choice [0]\xAF\xAF\xAFPlay Game\r\n\r\n"
                     "The following has happened since your last game..."),
            std::string::npos);
}

TEST_F(MainMenuTest, StatusScoresAndNews) {
  WriteFileBytes(File("CTNEWS.TOD"), "Today %%in the news\r\n\r\n");
  WriteFileBytes(File("CTNEWS.YES"), "Yesterday's story\r\n\r\n");
  // Each display stops at a waiting key: let each run before the next key.
  for (const char* k : {"2", "x", "3", "x", "4", "x", "5", "x", "0"}) {
    keys_.Idle(100);
    keys_.Remote(k);
  }
  RunMainMenu(g());
  std::string out = Sent();
  size_t status = out.find("See Status\r\n" + Divider(70) + "-*Avalon*-\r\nTurns: 3\r\n");
  ASSERT_NE(status, std::string::npos);
  size_t scores = out.find("See Scores\r\n\r\n-*Cinder Thrones Supreme*-", status);
  ASSERT_NE(scores, std::string::npos);
  size_t today = out.find("See Today's News\r\nToday in the news\r\n\r\n-=<Paused>=-", scores);
  ASSERT_NE(today, std::string::npos);
  EXPECT_NE(out.find("See Yesterday's News\r\nYesterday's story\r\n\r\n-=<Paused>=-", today),
            std::string::npos);
}

TEST_F(MainMenuTest, MessagesEntries) {
  // Reading finds no messages and says so; sending asks first.
  keys_.Remote("67n0");
  RunMainMenu(g());
  std::string out = Sent();
  EXPECT_NE(out.find("\xAF\xAF\xAFRead Messages\r\nYou have no messages.\r\n\r\nCinder Thrones Supreme"), std::string::npos);
  EXPECT_NE(out.find("\xAF\xAF\xAFSend Messages\r\nDo you wish to send a message? (y/N) No\r\n"),
            std::string::npos)
      << out;
}

TEST_F(MainMenuTest, Bulletins) {
  WriteFileBytes(File("BULLETIN.LST"),
                 "^NEWS\r\nThe war is over.\r\n^END\r\n^RULES\r\nBe kind.\r\n^END\r\n^\r\n");
  keys_.Remote("8rules\r\r0");
  RunMainMenu(g());
  EXPECT_NE(Sent().find("Bulletins\r\nList of Bulletins\r\n" + Divider(17) + "NEWS\r\nRULES\r\n" +
                        Divider(17) + "Enter Bulletin Name [ENTER] = Done: rules\r\nBe kind.\r\n" +
                        "Enter Bulletin Name [ENTER] = Done: \r\n"),
            std::string::npos);
}

TEST_F(MainMenuTest, WithoutABulletinListOnlyTheTitleShows) {
  keys_.Remote("8news\r\r0");
  RunMainMenu(g());
  EXPECT_NE(Sent().find("List of Bulletins\r\n" + Divider(17) +
                        "Enter Bulletin Name [ENTER] = Done: news\r\n"
                        "Enter Bulletin Name [ENTER] = Done: \r\n"),
            std::string::npos);
}

TEST_F(MainMenuTest, ScoreBulletinsHoldTheSameTable) {
  keys_.Remote("0");
  RunMainMenu(g());
  const std::string txt = ReadFileBytes(File("CTSCORES.TXT"));
  const std::string ans = ReadFileBytes(File("CTSCORES.ANS"));
  EXPECT_NE(txt.find("(A)  Avalon"), std::string::npos);
  EXPECT_NE(txt.find("(B)  Brigadoon"), std::string::npos);
  EXPECT_EQ(txt.find('\x1b'), std::string::npos);
  EXPECT_NE(ans.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::regex_replace(ans, std::regex("\x1b\\[[0-9;]*m"), ""), txt);
  // Written afresh: a second call replaces them.
  WriteFileBytes(File("CTSCORES.TXT"), std::string(5000, 'x'));
  g().door.OpenForOutput();
  keys_.Remote("0");
  RunMainMenu(g());
  EXPECT_EQ(ReadFileBytes(File("CTSCORES.TXT")), txt);
}

}  // namespace
}  // namespace cts::test

namespace cts::test {
namespace {

// A visit counts as a visit, with or without a turn: an owner who only
// looks at the menu every six days keeps the empire through a month of game
// days (InactiveDays 10) while another player calls every day; once the
// owner stays away more than ten days, the empire goes.
class VisitTest : public SessionTest {
 protected:
  VisitTest() {
    Found('A', "JOHN SMITH", "Avalon");
    Found('B', "ANNE", "Brigadoon");
    SaveGameFiles(g());
  }
  // One call on the given day after the start: the caller quits at the menu.
  std::string Visit(const std::string& user) {
    NewCall(user);
    keys_.Remote("0");
    EXPECT_EQ(ExitCodeOf([&] { RunMainMenu(g()); }), -1) << user;
    return Sent();
  }
  std::string OwnerOfA() {
    NewCall("NOBODY");
    LoadGameFiles(g());
    return g().rec.Empire('A').PlayerName;
  }
};

TEST_F(VisitTest, AnOwnerWhoOnlyVisitsTheMenuKeepsTheEmpire) {
  int last_visit = 0;
  for (int day = 1; day <= 30; ++day) {
    clock_.AdvanceMs(24 * 3600 * 1000);
    Visit("ANNE");  // the day's first call runs the maintenance
    if (day % 6 == 0) {
      const std::string seen = Visit("JOHN SMITH");
      EXPECT_EQ(seen.find("removed for inactivity"), std::string::npos) << "day " << day;
      EXPECT_NE(seen.find("Cinder Thrones Supreme"), std::string::npos) << "day " << day;
      last_visit = day;
    }
    ASSERT_EQ(OwnerOfA(), "JOHN SMITH") << "day " << day;
  }
  // Ten days away are allowed; the eleventh day's maintenance removes it.
  for (int day = 31; day <= last_visit + 11; ++day) {
    clock_.AdvanceMs(24 * 3600 * 1000);
    Visit("ANNE");
    EXPECT_EQ(OwnerOfA(), day <= last_visit + 10 ? "JOHN SMITH" : "") << "day " << day;
  }
}

}  // namespace
}  // namespace cts::test
