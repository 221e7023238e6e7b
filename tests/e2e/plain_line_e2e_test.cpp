// A whole visit of a caller whose BBS asks for AVATAR graphics (plain text to
// the game), through a pseudo-terminal: the ANSI question, founding, the
// instructions, status, scores, one turn and Quit. Everything that reaches
// the caller's line ends its lines with CR LF and holds no escape sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

// Positions of LF bytes that do not follow a CR.
std::vector<size_t> BareLineFeeds(const std::string& bytes) {
  std::vector<size_t> bare;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) bare.push_back(i);
  return bare;
}

size_t Count(const std::string& s, std::string_view what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

TEST(PlainLineE2e, EveryNewLineOfAWholeVisitIsCrLfAndNoEscapeReachesTheCaller) {
  TempDir game("plainline");
  std::string screen;
  ASSERT_EQ(RunToEnd(DefaultReset(game.Path()), &screen), 0) << screen;
  CopyShippedFiles(game.Path(), {"CTS.ANS", "CTS.MSG", "CTSINS.TXT", "BULLETIN.LST", "CTREGION.HLP"});
  // Graphics 2 (AVATAR) counts as plain text: the caller is asked about ANSI.
  WriteDoorFile(game.Path(), "Plain Caller", 2);

  CallerModem modem;
  Running cts(ModemCall(game.Path(), modem));
  const PlainTurn turn("PLAIN CALLER", "Plainland", {.instructions = "y"});
  const std::string_view menu_keys[] = {"2", "3", "1", "0"};  // status, scores, play, quit
  const size_t menus = AnswerPrompts(cts, modem, turn.Answers(), menu_keys, Seconds(90));
  const std::optional<int> code = cts.Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << modem.Received();
  EXPECT_EQ(*code, 0) << cts.Screen();
  EXPECT_EQ(menus, 4u) << modem.Received();

  const std::string& sent = modem.Received();
  // The visit really went through every screen named above.
  for (const char* seen : {"Do you want ANSI Graphics? (Y/n) ", "No\r\nDo you want Special Effects? (Y/n) ",
                           "How to rule in Cinder Thrones Supreme",
                           "Years of Protection Left.", "Net Worth", "End of Turn Statistics",
                           "Do you wish to continue? (Y/n) No\r\n"})
    EXPECT_NE(sent.find(seen), std::string::npos) << seen;
  EXPECT_GT(Count(sent, "\r\n"), 150u);

  const std::vector<size_t> bare = BareLineFeeds(sent);
  EXPECT_TRUE(bare.empty()) << bare.size() << " bare line feeds, the first after \""
                            << (bare.empty() ? "" : sent.substr(bare[0] < 60 ? 0 : bare[0] - 60, 60))
                            << "\"";
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << "an escape sequence reached a plain-text caller";
  EXPECT_FALSE(fs::exists(game / "INUSE.FLG"));
}

}  // namespace
}  // namespace cts::e2e
