#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/terminal_presenter.h"

namespace cts {
namespace {

TEST(Cp437Test, GlyphsOfTheGameAsUtf8) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {196, "\u2500"}, {205, "\u2550"}, {179, "\u2502"}, {254, "\u25A0"}, {250, "\u00B7"},
      {226, "\u0393"}, {175, "\u00BB"}, {174, "\u00AB"}, {218, "\u250C"}, {195, "\u251C"},
      {1, "\u263A"},   {3, "\u2665"},   {7, "\u2022"},   {19, "\u203C"},  {127, "\u2302"},
      {0, " "},        {'A', "A"},      {255, "\u00A0"}, {128, "\u00C7"}, {176, "\u2591"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437Test, TableIsOneToOneAboveTheControlRange) {
  // Every byte 32-255 has its own character, so a typed character maps back.
  for (int b = 32; b < 256; ++b) {
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b)), &back)) << b;
    EXPECT_EQ(back, b);
  }
  uint8_t out;
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC', &out));  // the euro sign has no CP437 form
}

TEST(PresenterTest, AttributeToSgr) {
  EXPECT_EQ(AttributeSgr(7), "\x1b[0;37;40m");
  EXPECT_EQ(AttributeSgr(15), "\x1b[0;97;40m");
  EXPECT_EQ(AttributeSgr(1), "\x1b[0;34;40m");     // PC blue is ANSI 4
  EXPECT_EQ(AttributeSgr(0x1E), "\x1b[0;93;44m");  // yellow on blue
  EXPECT_EQ(AttributeSgr(0x4C), "\x1b[0;91;41m");  // light red on red
  EXPECT_EQ(AttributeSgr(207), "\x1b[0;97;41;5m");  // blinking white on red
  EXPECT_EQ(AttributeSgr(0x63), "\x1b[0;36;43m");  // cyan on brown
}

TEST(PresenterTest, FirstFrameClearsAndDrawsEverything) {
  LocalConsole c;
  std::string out;
  TerminalPresenter p(&out);
  c.SetPresenter(&p);
  c.Put(1, 1, Cell{196, 0x1E});
  c.Present();
  EXPECT_EQ(out.rfind("\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J", 0), 0u);  // wrap off, then clear
  EXPECT_NE(out.find("\x1b[1;1H\x1b[0;93;44m\u2500\x1b[0;37;40m "), std::string::npos) << out;
  // The last line ends with the cursor put back home and shown.
  EXPECT_EQ(out.substr(out.size() - 12), "\x1b[1;1H\x1b[?25h");
}

TEST(PresenterTest, LaterFramesSendOnlyTheChange) {
  LocalConsole c;
  std::string out;
  TerminalPresenter p(&out);
  c.SetPresenter(&p);
  c.Present();
  out.clear();
  c.Present();
  EXPECT_EQ(out, "");  // nothing changed: nothing sent

  c.GotoXY(10, 5);
  c.SetTextAttr(0x8F);
  c.Write("\xCD\xB3");
  c.Present();
  EXPECT_EQ(out, "\x1b[?25l\x1b[5;10H\x1b[0;97;40;5m\u2550\u2502\x1b[?25h");
  // (the terminal's cursor is already where the console's is)

  out.clear();
  c.GotoXY(1, 1);  // only the cursor moves
  c.Present();
  EXPECT_EQ(out, "\x1b[?25l\x1b[1;1H\x1b[?25h");

  out.clear();
  c.Put(10, 5, Cell{0xCD, 0x8F});  // same as shown: nothing drawn
  c.Present();
  EXPECT_EQ(out, "\x1b[?25l\x1b[?25h");
}

TEST(PresenterTest, WritesAreDrawnAtTheFrameRateAndAlwaysByPresent) {
  LocalConsole c;
  std::string out;
  ScriptedClock clock;
  TerminalPresenter p(&out);
  p.SetFrameClock(&clock);
  c.SetPresenter(&p);
  c.Write("a");
  c.PresentSoon();  // the first frame at once
  EXPECT_NE(out.find('a'), std::string::npos);
  out.clear();
  c.Write("b");
  c.PresentSoon();
  clock.AdvanceMs(TerminalPresenter::kFrameMs - 1);
  c.Write("c");
  c.PresentSoon();
  EXPECT_EQ(out, "");  // within one frame: left for the next
  clock.AdvanceMs(1);
  c.Write("d");
  c.PresentSoon();
  EXPECT_NE(out.find("bcd"), std::string::npos) << out;
  out.clear();
  c.Write("e");
  c.PresentSoon();
  EXPECT_EQ(out, "");
  c.Present();  // before a key wait or the end: drawn whatever the time
  EXPECT_NE(out.find('e'), std::string::npos);
  c.SetPresenter(nullptr);
}

// Just enough of a terminal to replay what the presenter sends: cursor
// placement, clearing, colours (kept as their sequence), a scrolling region
// and line feeds, UTF-8 characters, no wrapping.
class TinyTerminal {
 public:
  struct Glyph {
    char32_t ch = U' ';
    std::string sgr;
    bool operator==(const Glyph&) const = default;
  };
  TinyTerminal() { Clear(); }
  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        Control(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == '\n') {
        if (row_ == bottom_) {
          for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
          cells_[bottom_ - 1].fill(Glyph{U' ', "?"});
        } else if (row_ < 25) {
          ++row_;
        }
        ++i;
      } else if (b == '\r') {
        col_ = 1;
        ++i;
      } else if (b == '\a') {
        ++i;
      } else {
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        cells_[row_ - 1][col_ - 1] = Glyph{cp, sgr_};
        if (col_ < 80) ++col_;
        i += static_cast<size_t>(len);
      }
    }
  }
  const Glyph& At(int col, int row) const { return cells_[row - 1][col - 1]; }

 private:
  void Clear() {
    for (auto& r : cells_) r.fill(Glyph{U' ', "?"});
  }
  void Control(const std::string& params, char final_byte) {
    std::vector<int> n;
    if (!params.empty() && params[0] != '?') {
      std::string cur;
      for (char c : params + ";") {
        if (c == ';') {
          n.push_back(cur.empty() ? 0 : std::stoi(cur));
          cur.clear();
        } else {
          cur += c;
        }
      }
    }
    switch (final_byte) {
      case 'H':
        row_ = n.size() > 0 && n[0] > 0 ? n[0] : 1;
        col_ = n.size() > 1 && n[1] > 0 ? n[1] : 1;
        break;
      case 'J':
        Clear();
        break;
      case 'm':
        sgr_ = "\x1b[" + params + "m";
        break;
      case 'r':
        top_ = n.size() > 0 && n[0] > 0 ? n[0] : 1;
        bottom_ = n.size() > 1 && n[1] > 0 ? n[1] : 25;
        row_ = col_ = 1;
        break;
      default:
        break;  // wrapping and the cursor's visibility
    }
  }
  std::array<std::array<Glyph, 80>, 25> cells_{};
  int row_ = 1, col_ = 1, top_ = 1, bottom_ = 25;
  std::string sgr_ = "?";
};

// The console's picture, cell by cell, on the replayed terminal.
std::string Mismatch(const LocalConsole& c, const TinyTerminal& t) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const Cell& cell = c.At(col, row);
      const TinyTerminal::Glyph want{Cp437ToUnicode(cell.ch), AttributeSgr(cell.attr)};
      if (!(t.At(col, row) == want)) return "row " + std::to_string(row) + " col " + std::to_string(col);
    }
  return "";
}

TEST(PresenterTest, AScrolledWindowIsScrolledByTheTerminalAndTheRestDrawn) {
  LocalConsole c;
  std::string out;
  TerminalPresenter p(&out);
  c.SetPresenter(&p);
  TinyTerminal term;
  c.SetTextAttr(0x1F);
  c.Window(1, 1, 80, 1);
  c.ClrScr();
  c.Write("status");
  c.Window(1, 2, 80, 24);  // the door's output rows
  int line = 0;
  const auto write_lines = [&](int count) {
    for (int i = 0; i < count; ++i, ++line) {
      c.SetTextAttr(static_cast<uint8_t>(1 + line % 15));
      c.Write("line " + std::to_string(line) + std::string(static_cast<size_t>(line % 50), '\xC4') + "\r\n");
    }
  };
  write_lines(30);
  c.Present();
  term.Feed(out);
  ASSERT_EQ(Mismatch(c, term), "");

  struct Step {
    int lines;
    bool scrolled;  // by the terminal
  };
  // A few rows: scrolled. More than the window: drawn afresh. A write on
  // the status line in between still scrolls the door's window alone.
  const Step steps[] = {{1, true}, {3, true}, {22, true}, {23, false}, {40, false}, {2, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.lines);
    out.clear();
    write_lines(step.lines);
    if (step.lines == 2) {
      c.Window(1, 1, 80, 1);
      c.GotoXY(10, 1);
      c.Write("!");
      c.Window(1, 2, 80, 24);
      c.GotoXY(1, 23);
    }
    c.Present();
    EXPECT_EQ(out.find("\x1b[2;24r\x1b[24;1H" + std::string(static_cast<size_t>(step.lines), '\n') + "\x1b[r") !=
                  std::string::npos,
              step.scrolled)
        << out;
    term.Feed(out);
    EXPECT_EQ(Mismatch(c, term), "");
    if (step.scrolled && step.lines <= 3) {
      EXPECT_LT(out.size(), 200u * static_cast<size_t>(step.lines + 1));  // the new rows, not the screen
    }
  }
  // Scrolls in two windows since the last frame: drawn cell by cell.
  out.clear();
  write_lines(1);
  c.Window(1, 10, 80, 20);
  c.GotoXY(1, 11);
  c.Write("\r\n");
  c.Present();
  EXPECT_EQ(out.find("\x1b[r"), std::string::npos);
  term.Feed(out);
  EXPECT_EQ(Mismatch(c, term), "");
  c.SetPresenter(nullptr);
}

TEST(PresenterTest, ToneIsTheBellAndRestorePutsTheTerminalBack) {
  LocalConsole c;
  std::string out;
  {
    TerminalPresenter p(&out);
    c.SetPresenter(&p);
    c.Tone(2000, 75);
    EXPECT_EQ(out, "\a");
    c.GotoXY(1, 7);
    c.Present();
    out.clear();
    c.SetPresenter(nullptr);
  }  // the destructor restores
  // Nothing drawn: the cursor goes home, whatever row it was on.
  EXPECT_EQ(out, "\x1b[0m\x1b[?7h\x1b[?25h\x1b[1;1H");
}

// At the end the cursor stands after the picture's last text: on the row
// below it, or after it on the last row; never a line feed that would
// scroll the first row away.
TEST(PresenterTest, RestoreLeavesTheCursorAfterTheLastTextWithoutScrolling) {
  const struct {
    int last_row;
    const char* text;
    const char* restored;
  } cases[] = {
      {3, "CTS RESET to reset the game.", "\x1b[0m\x1b[?7h\x1b[?25h\x1b[4;1H"},
      {25, " F10=Chat", "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;10H"},
  };
  for (const auto& c : cases) {
    LocalConsole con;
    std::string out;
    {
      TerminalPresenter p(&out);
      con.SetPresenter(&p);
      con.GotoXY(1, 1);
      con.Write("One of your Datafiles is missing!!");
      con.GotoXY(1, c.last_row);
      con.Write(c.text);
      con.GotoXY(1, 10);
      con.Present();
      out.clear();
      con.SetPresenter(nullptr);
    }
    EXPECT_EQ(out, c.restored) << c.last_row;
    EXPECT_EQ(out.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace cts

#include <fcntl.h>
#include <unistd.h>

#include "platform/local_terminal.h"

namespace cts {
namespace {

TEST(LocalTerminalTest, WithoutATerminalTheLastScreenIsWrittenAsText) {
  char path[] = "/tmp/cts_screen_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const int in = open("/dev/null", O_RDONLY);
  LocalConsole c;
  {
    LocalTerminal t(c, in, fd);
    EXPECT_FALSE(t.ShowsScreen());
    c.Write("Can't find DOORFILE.QH.  Please run QHDOOR.\r\n");
    c.GotoXY(1, 3);
    c.Write("\xC4\xC4 done  ");
    t.Restore();
    t.Restore();  // once only
  }
  std::string text(512, '\0');
  const ssize_t n = pread(fd, text.data(), text.size(), 0);
  ASSERT_GE(n, 0);
  text.resize(static_cast<size_t>(n));
  EXPECT_EQ(text, "Can't find DOORFILE.QH.  Please run QHDOOR.\n\n\u2500\u2500 done\n");
  close(fd);
  close(in);
  unlink(path);
}

}  // namespace
}  // namespace cts

#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace cts {
namespace {

// Everything the terminal side received within half a second.
std::string Drain(int master) {
  std::string got;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0 || !(p.revents & POLLIN)) break;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(LocalTerminalTest, OnATerminalTheScreenIsDrawnThereAndGivenBack) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char name[128] = {};
  ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
  const int tty = open(name, O_RDWR | O_NOCTTY);
  ASSERT_GE(tty, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(tty, &before), 0);
  LocalConsole c;
  {
    LocalTerminal t(c, tty, tty);
    ASSERT_TRUE(t.ShowsScreen());
    c.SetTextAttr(0x1B);
    c.Write("COM1:  2400 \xC4\xCD\xFE");
    c.Present();
    const std::string first = Drain(master);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(first.find("\x1b[0;96;44mCOM1:  2400 \u2500\u2550\u25A0"), std::string::npos);
    c.Present();
    EXPECT_EQ(Drain(master), "");  // nothing new: nothing sent
    c.Tone(2000, 75);
    EXPECT_EQ(Drain(master), "\a");
    // A key typed on the terminal reaches the keyboard, decoded.
    ASSERT_EQ(write(master, "\x1b[21~", 5), 5);
    for (int i = 0; i < 200 && !t.LocalKeyboard().KeyPressed(); ++i) usleep(2000);
    EXPECT_EQ(t.LocalKeyboard().ReadKey(), 0);
    EXPECT_EQ(t.LocalKeyboard().ReadKey(), 68);
    c.Write("!");
    t.Restore();
    const std::string last = Drain(master);
    EXPECT_NE(last.find("!"), std::string::npos);  // the last change is shown first
    EXPECT_NE(last.find("\x1b[0m\x1b[?7h"), std::string::npos);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(tty, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(tty);
  close(master);
}

TEST(LocalTerminalTest, ASmallTerminalShowsWhatFitsAndAResizeRedraws) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char name[128] = {};
  ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
  const int tty = open(name, O_RDWR | O_NOCTTY);
  ASSERT_GE(tty, 0);
  winsize small{};
  small.ws_col = 40;
  small.ws_row = 10;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &small), 0);
  LocalConsole c;
  c.Put(1, 10, Cell{'t', 7});
  c.Put(41, 1, Cell{'w', 7});
  c.Put(1, 25, Cell{'b', 7});
  c.GotoXY(60, 20);
  {
    TerminalPresenter p(tty);
    c.SetPresenter(&p);
    c.Present();
    const std::string out = Drain(master);
    EXPECT_NE(out.find("t"), std::string::npos);
    EXPECT_EQ(out.find("w"), std::string::npos);
    EXPECT_EQ(out.find("b"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[11;"), std::string::npos);  // no row below the terminal
    EXPECT_NE(out.find("\x1b[10;40H"), std::string::npos);  // the cursor kept inside
    winsize full{};
    full.ws_col = 132;
    full.ws_row = 50;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &full), 0);
    c.Present();  // the size is not asked again until the terminal says it changed
    EXPECT_EQ(Drain(master), "");
    raise(SIGWINCH);  // as the terminal tells the program in its foreground
    c.Present();  // nothing changed on the console, but the terminal did
    const std::string again = Drain(master);
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(again.find("w"), std::string::npos);
    EXPECT_NE(again.find("b"), std::string::npos);
    c.SetPresenter(nullptr);
  }
  close(tty);
  close(master);
}

}  // namespace
}  // namespace cts
