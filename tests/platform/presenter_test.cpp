#include <gtest/gtest.h>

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
  // Below the whole picture (the status line is its last row), whatever row
  // the cursor was on.
  EXPECT_EQ(out, "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n");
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
