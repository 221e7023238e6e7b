// A whole game through the built program: the sysop resets it, a caller
// founds an empire on a pseudo-terminal, looks at the status and the scores
// and quits; the next day (the clock faked for the run) the first caller
// runs the daily maintenance.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <string>

#include "game/files/news.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

// What the caller received without its colour sequences.
std::string WithoutColours(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) ++j;
      if (j < bytes.size()) {
        i = j;  // the command letter
        continue;
      }
    }
    out.push_back(bytes[i]);
  }
  return out;
}

// Waits for text (colours left out) after *from and moves *from past it.
bool Next(CallerModem& modem, std::string_view text, size_t* from, Seconds limit = Seconds(20)) {
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
  for (;;) {
    size_t at = WithoutColours(modem.Received()).find(text, *from);
    if (at != std::string::npos) {
      *from = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    modem.Drain(Seconds(0.02));
  }
}

class SessionE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
    CopyShippedFiles(game_.Path(), {"CTS.ANS", "CTS.MSG", "CTSINS.TXT", "BULLETIN.LST"});
    WriteDoorFile(game_.Path(), "John Smith", 1);
  }

  // A caller on the modem; days_later fakes the clock that many days ahead.
  ProgramRun Caller(const CallerModem& modem, int days_later = 0) {
    return ModemCall(game_.Path(), modem, days_later);
  }

  // The first menu prompt after entering, then "Quit Game".
  void QuitAtTheMenu(CallerModem& modem, size_t* at, Running& cts) {
    ASSERT_TRUE(Next(modem, "Enter Choice [", at)) << modem.Received() << cts.Screen();
    modem.Type("0");
    ASSERT_TRUE(Next(modem, "Quit Game\r\n", at)) << modem.Received();
    EXPECT_EQ(cts.Wait(), 0) << cts.Screen();
  }

  TempDir game_{"session"};
};

TEST_F(SessionE2eTest, FoundPlayQuitAndTheNextDaysMaintenance) {
  if (FaketimeLibrary().empty()) GTEST_SKIP() << "faketime is not installed (scripts/setup.sh installs it)";

  // --- the first day: a caller founds an empire ---
  {
    CallerModem modem;
    Running cts(Caller(modem));
    size_t at = 0;
    ASSERT_TRUE(Next(modem, "Do you want Special Effects? (Y/n) ", &at)) << modem.Received() << cts.Screen();
    modem.Type("n");
    ASSERT_TRUE(Next(modem, "Name your Dominion, ", &at)) << modem.Received() << cts.Screen();
    ASSERT_TRUE(Next(modem, "JOHN SMITH", &at));
    modem.Type("Avalon\r");
    ASSERT_TRUE(Next(modem, "Name Your Empire ", &at));
    ASSERT_TRUE(Next(modem, "(Y/n) ", &at));
    modem.Type("\r");
    ASSERT_TRUE(Next(modem, "Would you like Instructions?", &at));
    ASSERT_TRUE(Next(modem, "(y/N) ", &at));
    modem.Type("y");
    ASSERT_TRUE(Next(modem, "How to rule in Cinder Thrones Supreme", &at)) << modem.Received();
    // The instructions pause every 22 lines.
    for (int page = 0; page < 3; ++page) {
      ASSERT_TRUE(Next(modem, "Paused", &at)) << modem.Received();
      modem.Type("x");
    }
    ASSERT_TRUE(Next(modem, "May your reign be long!", &at)) << modem.Received();
    ASSERT_TRUE(Next(modem, "C I N D E R   T H R O N E S", &at)) << "the welcome screen";

    ASSERT_TRUE(Next(modem, "Enter Choice [", &at)) << modem.Received();
    modem.Type("2");
    ASSERT_TRUE(Next(modem, "See Status", &at));
    ASSERT_TRUE(Next(modem, "Avalon", &at));
    ASSERT_TRUE(Next(modem, "Years of Protection Left.", &at)) << modem.Received();
    ASSERT_TRUE(Next(modem, "Paused", &at));
    modem.Type("x");

    ASSERT_TRUE(Next(modem, "Enter Choice [", &at));
    modem.Type("3");
    ASSERT_TRUE(Next(modem, "See Scores", &at));
    ASSERT_TRUE(Next(modem, "Net Worth", &at));
    ASSERT_TRUE(Next(modem, "Avalon", &at)) << modem.Received();
    ASSERT_TRUE(Next(modem, "Paused", &at));
    modem.Type("x");
    QuitAtTheMenu(modem, &at, cts);
  }
  const std::string scores = ReadText(game_ / "CTSCORES.TXT");
  EXPECT_NE(scores.find("Id   Empire Name                          Territory     Score    Net Worth\r\n"),
            std::string::npos)
      << scores;
  EXPECT_NE(scores.find("(A)  Avalon                                       2         0         206\r\n"),
            std::string::npos)
      << scores;
  EXPECT_EQ(scores.find('\x1b'), std::string::npos);
  EXPECT_NE(ReadText(game_ / "CTSCORES.ANS").find("\x1b["), std::string::npos);
  EXPECT_FALSE(fs::exists(game_ / "CTNEWS.YES"));

  // The day's news, as the game's events write it.
  const std::string day_one_news = "Avalon rose from the plains.\r\n\r\n";
  WriteText(game_ / "CTNEWS.TOD", day_one_news);

  // --- the next day: the first caller runs the daily maintenance ---
  {
    CallerModem modem;
    Running cts(Caller(modem, 1));
    size_t at = 0;
    ASSERT_TRUE(Next(modem, "Do you want Special Effects? (Y/n) ", &at)) << modem.Received() << cts.Screen() << cts.Errors();
    modem.Type("n");
    ASSERT_TRUE(Next(modem, "Please wait...Running Daily Maintainance\r\n", &at)) << modem.Received();
    QuitAtTheMenu(modem, &at, cts);
  }
  EXPECT_EQ(ReadText(game_ / "CTNEWS.YES"), day_one_news);
  std::time_t tomorrow = std::time(nullptr) + 24 * 60 * 60;
  std::tm t{};
  localtime_r(&tomorrow, &t);
  const DateTime7 date{static_cast<int16_t>(t.tm_year + 1900), static_cast<int16_t>(t.tm_mon + 1),
                       static_cast<int16_t>(t.tm_mday), static_cast<int16_t>(t.tm_wday), 0, 0, 0};
  EXPECT_EQ(ReadText(game_ / "CTNEWS.TOD"), NewsHeaderLine(date) + "\r\n\r\n\r\n");

  // --- a second caller that day: no second maintenance ---
  {
    CallerModem modem;
    Running cts(Caller(modem, 1));
    size_t at = 0;
    ASSERT_TRUE(Next(modem, "Do you want Special Effects? (Y/n) ", &at)) << modem.Received();
    modem.Type("n");
    QuitAtTheMenu(modem, &at, cts);
    EXPECT_EQ(WithoutColours(modem.Received()).find("Running Daily"), std::string::npos);
  }
  EXPECT_EQ(ReadText(game_ / "CTNEWS.YES"), day_one_news);
}

}  // namespace
}  // namespace cts::e2e
