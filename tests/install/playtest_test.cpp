// Faults a sysop met while driving the installer on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/installer.h"
#include "install/screens.h"
#include "kit_test_support.h"
#include "platform/terminal_presenter.h"

namespace cts::install {
namespace {

using kit::testing::Cells;
using kit::testing::Rig;
using kit::testing::ScreenOf;

// A line whose last word ends exactly at the window's right edge, followed by
// a line end: the window has already moved to the next row, so the line end
// must not leave an empty row as well.
TEST(WrappedText, LineFillingTheWindowThenLineEndLeavesNoEmptyRow) {
  struct Case {
    const char* text;
    int row_of_b;  // window row of the "B" that follows
  };
  // Window of 10 columns.
  const Case cases[] = {
      {"AAAA AAAAA\nB", 2},        // 10 characters, then one line end
      {"AAAA AAAAA\n\nB", 3},      // a blank line is still a blank line
      {"AAAA AAAAA  \nB", 2},      // blanks before the line end are not written
      {"AAAA AAAA\nB", 2},         // 9 characters: the ordinary case
      {"AAAA AAAAA B", 2},         // wrapped between words
  };
  for (const Case& c : cases) {
    Rig r;
    kit::Window w(r.screen);
    w.OpenWindow(11, 5, 20, 10, kWindowAttr);
    WriteWrapped(r.screen, c.text);
    const int row = 5 + c.row_of_b - 1;
    EXPECT_EQ(Cells(r.console, row, 11, 11), "B") << c.text;
    for (int other = 5; other <= 10; ++other) {
      if (other == row) continue;
      EXPECT_EQ(Cells(r.console, other, 11, 20).find('B'), std::string::npos)
          << c.text << " row " << other;
    }
  }
}

// The Searchlight page for CTS: its first sentence fills the help window's
// width exactly, and the DOORS.DEF entry stood two blank rows below it.
TEST(WrappedText, SearchlightEntryStandsOneBlankRowBelowItsSentence) {
  Rig r;
  kit::Window w(r.screen);
  w.OpenWindow(6, 4, 75, 21, kWindowAttr);
  WriteWrapped(r.screen, HelpPages(9, "CTS").front());
  EXPECT_EQ(r.console.RowText(4).substr(5, 70),
            "To run CTS under Searchlight, create an entry in DOORS.DEF of the form");
  EXPECT_EQ(r.console.RowText(5).substr(5, 70), std::string(70, ' '));
  EXPECT_EQ(r.console.RowText(6).substr(5, 42), " 0;0;1;access;CTS;.;CTS.BAT %U %G %T %B %P");
}

// A game directory deeper than one row of the window: its brackets and its
// answer take two rows each. The window scrolled, the first question went off
// its top, and the answers were echoed on the wrong rows.
TEST(DirectoriesWindow, LongCurrentDirectoryKeepsEveryQuestionInTheWindow) {
  Rig r;
  std::string cwd = "/home/sysop";
  while (cwd.size() < 120) cwd += "/doors-and-games";
  InstallerState s;
  s.GameCode = "CTS";
  Installer in(r.screen, s, BatchEnvironment{}, cwd);
  r.keys.Push("\r/srv/bbs\r19200\r/srv/bbs/cts.ans\r/srv/bbs/cts.txt\r");
  r.keys.Enter();
  EXPECT_EQ(in.AskDirectories(), 1);
  EXPECT_EQ(in.State().GameDir, cwd + "/");
  EXPECT_EQ(r.console.RowText(4).substr(2, 45), "Which directory will you be running CTS from?");
  const std::string screen = ScreenOf(r.console);
  for (const char* text : {"Which directory is your BBS in?", "/srv/bbs/",
                           "If you run locked baud rates, please enter the locked baud rate:",
                           "19200", "/srv/bbs/cts.ans", "/srv/bbs/cts.txt",
                           "If you'd like an text score file, enter the full path/filename:"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  // Each answer stands right under its question.
  const size_t q = screen.find("Which directory is your BBS in?");
  ASSERT_NE(q, std::string::npos);
  EXPECT_EQ(screen.substr(screen.find('\n', q) + 1 + 2, 9), "/srv/bbs/");
}

// Whether the cursor was shown each time the screen was handed over.
class CursorRecorder final : public ConsolePresenter {
 public:
  std::vector<bool> shown;
  void Present(const LocalConsole& console) override { shown.push_back(console.CursorShown()); }
  void Tone(int, int) override {}
};

// The kit hides the cursor while its menus and the OK/Cancel bar wait; on a
// terminal the cursor blinked on after the help text and beside the menu.
TEST(Cursor, HiddenWhileTheMenuAndTheBarWaitAndBackAfterwards) {
  Rig r;
  CursorRecorder rec;
  r.console.SetPresenter(&rec);
  r.screen.SetCursorVisible(true);
  r.keys.Enter();
  kit::OkCancelBar(r.screen);
  ASSERT_FALSE(rec.shown.empty());
  for (bool on : rec.shown) EXPECT_FALSE(on);
  EXPECT_TRUE(r.console.CursorShown());

  rec.shown.clear();
  kit::PickMenu menu(r.screen, kMenuAttr, kMenuHighlightAttr);
  menu.Add(" one");
  menu.Add(" two");
  r.keys.Down();
  r.keys.Enter();
  EXPECT_EQ(menu.Run(), 2);
  ASSERT_FALSE(rec.shown.empty());
  for (bool on : rec.shown) EXPECT_FALSE(on);
  EXPECT_TRUE(r.console.CursorShown());
  r.console.SetPresenter(nullptr);
}

// A terminal shows the cursor only when the console has it on, and a change
// of that alone is drawn.
TEST(Cursor, TerminalShowsTheCursorOnlyWhenItIsOn) {
  LocalConsole con;
  std::string out;
  TerminalPresenter p(&out);
  con.SetCursorShown(false);
  p.Present(con);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  out.clear();
  con.SetCursorShown(true);
  p.Present(con);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");
  out.clear();
  p.Present(con);
  EXPECT_EQ(out, "");  // nothing changed
  p.Restore();
}

}  // namespace
}  // namespace cts::install
