/*
 * Drives the terminal keyboard with raw bytes and checks the PC key codes it hands back. Bytes
 * reach it in three ways: through a pipe, straight through Feed, or through a pseudo-terminal,
 * where the terminal's settings are checked as well. A plain key is one value from ReadKey; an
 * extended key is two, 0 and then the scan code. Most tests drain the keyboard with KeyPressed and
 * ReadKey until nothing is left, so a byte that leaks out of a dropped sequence shows up as an
 * extra key.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ansi_keys.h"
#include "platform/terminal_keyboard.h"
#include "tests/support/pipe.h"

namespace cts {
namespace {

// The keys come through blocking pipes, as from a terminal: the keyboard must
// never read without knowing there is something to read.
using test::Pipe;

// KeyPressed has to stay true between the 0 and the scan code of an extended key, or the loop
// would stop halfway through it. A lone Esc at the end is read too, because KeyPressed waits out
// the escape time before it answers.
std::vector<int> AllKeys(TerminalKeyboard& kb) {
  std::vector<int> keys;
  while (kb.KeyPressed()) keys.push_back(kb.ReadKey());
  return keys;
}

TEST(TerminalKeyboardTest, DecodesEscapeSequencesIntoPcKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
  };
  // The number cases guard the parameter parsing. 99999999999 does not fit a 32-bit int and must
  // not wrap round to some key's number, yet thirteen digits that amount to 21 are still F10.
  // Where a letter ends the sequence, the letter names the key, so an oversized first parameter
  // before "A" still gives Up, 72.
  const std::vector<Case> cases = {
      {"xterm F10", "\x1b[21~", {0, 68}},
      {"xterm F1", "\x1bOP", {0, 59}},
      {"vt F1", "\x1b[11~", {0, 59}},
      {"xterm F4", "\x1bOS", {0, 62}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F9", "\x1b[20~", {0, 67}},
      {"F11", "\x1b[23~", {0, 133}},
      {"F12", "\x1b[24~", {0, 134}},
      {"linux F1", "\x1b[[A", {0, 59}},
      {"linux F5", "\x1b[[E", {0, 63}},
      {"up", "\x1b[A", {0, 72}},
      {"down", "\x1b[B", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left (application mode)", "\x1bOD", {0, 75}},
      {"ctrl-up", "\x1b[1;5A", {0, 72}},
      {"shift F1", "\x1b[1;2P", {0, 59}},
      {"home", "\x1b[H", {0, 71}},
      {"home vt", "\x1b[1~", {0, 71}},
      {"end", "\x1b[F", {0, 79}},
      {"end vt", "\x1b[4~", {0, 79}},
      {"pgup", "\x1b[5~", {0, 73}},
      {"pgdn", "\x1b[6~", {0, 81}},
      {"insert", "\x1b[2~", {0, 82}},
      {"delete", "\x1b[3~", {0, 83}},
      {"enter", "\r", {13}},
      {"line feed as enter", "\n", {13}},
      {"backspace 127", "\x7f", {8}},
      {"backspace 8", "\b", {8}},
      {"plain text", "Ay1", {'A', 'y', '1'}},
      {"keys in a row", "a\x1b[21~b\x1b[Bc", {'a', 0, 68, 'b', 0, 80, 'c'}},
      {"unknown sequence dropped", "\x1b[99~x", {'x'}},
      {"parameter of eleven digits dropped", "\x1b[99999999999~x", {'x'}},
      {"parameter far beyond int, letter key", "\x1b[999999999999999999999999;5Ay",
       {0, 72, 'y'}},
      {"leading zeros still a key", "\x1b[0000000000021~", {0, 68}},
      {"alt-x", "\x1bx", {27, 'x'}},
      {"two escapes", "\x1b\x1b[A", {27, 0, 72}},
      {"nul dropped", std::string("\0q", 2), {'q'}},
      {"utf-8 to cp437", "\xc3\xa9\xe2\x94\x80", {130, 196}},
      {"utf-8 without cp437 form", "\xe2\x82\xac!", {'!'}},
      {"broken utf-8", "\xc3z", {'z'}},
      {"lone escape at the end", "k\x1b", {'k', 27}},
  };
  for (const Case& c : cases) {
    Pipe p(Pipe::kBlocking);
    // The write end stays open while the keys are read, so the keyboard has to notice an empty
    // pipe by itself; a plain read would block the test for good.
    p.Send(c.bytes);
    TerminalKeyboard kb(p.ReadEnd());
    EXPECT_FALSE(kb.RawMode());  // a pipe is not a terminal
    EXPECT_EQ(AllKeys(kb), c.keys) << c.name;
  }
}

TEST(TerminalKeyboardTest, ASequenceTooLongForAKeyIsDroppedHoweverItArrives) {
  const std::string noise = "\x1b[1" + std::string(40, ';') + "5A";
  // The noise is 45 bytes long, so the last split, at 44, leaves only the final "A" for the second
  // Feed. The keyboard must remember between calls that it is dropping a sequence, or the
  // remaining bytes would come out as keys.
  for (size_t split : {size_t{0}, size_t{10}, size_t{35}, noise.size() - 1}) {
    // With -1 there is no descriptor to read from, so the keys can come only from Feed.
    TerminalKeyboard kb(-1);
    kb.Feed(noise.substr(0, split));
    kb.Feed(noise.substr(split) + "k");
    EXPECT_EQ(AllKeys(kb), std::vector<int>{'k'}) << "split at " << split;
  }
}

// The sysop's keyboard and the caller's line decode sequences alike: the
// keyboard's keys are the shared decoder's, an extended key as 0 and its scan
// code. Among them, noise too long for a key ends at a byte that cannot end a
// sequence, which is a key again on both.
TEST(TerminalKeyboardTest, DecodesAsTheCallersLineDoes) {
  const std::string cases[] = {
      "\x1b[A\x1bOQ\x1b[21~x",
      "\x1b[1;5C\x1b[[B\x1bOM",
      "\x1b[99~\x1b[Z",
      "\x1b[" + std::string(40, '1') + "\x01k",
      "\x1b[" + std::string(40, '1') + "A!",
      "\x1b[12\x1bz",
      "\x1b\x1b[D",
      "\x1bO",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    AnsiKeyDecoder line;
    for (char c : bytes) line.Feed(static_cast<uint8_t>(c), 0);
    std::vector<int> expected;
    // All bytes were fed at time 0, so asking at kEscapeWaitMs means the wait is over, and an
    // unfinished sequence such as the last case is given up as plain keys.
    while (line.KeyReady(AnsiKeyDecoder::kEscapeWaitMs)) {
      const AnsiKey k = line.TakeKey();
      if (k.extended) expected.push_back(0);
      expected.push_back(k.code);
    }
    TerminalKeyboard kb(-1);
    kb.Feed(bytes);
    EXPECT_EQ(AllKeys(kb), expected);
    // Two empty lists would compare equal and prove nothing, so each case must yield at least one
    // key.
    EXPECT_FALSE(expected.empty());
  }
}

TEST(TerminalKeyboardTest, InputEndsOnlyOnceItsKeysAreRead) {
  Pipe p(Pipe::kBlocking);
  TerminalKeyboard kb(p.ReadEnd());
  EXPECT_FALSE(kb.KeyPressed());
  EXPECT_FALSE(kb.InputEnded());  // an open pipe with nothing in it yet
  p.Send("ab\x1b[B");
  // Bytes already in a pipe stay readable after its write end closes; the end of input shows only
  // behind them.
  p.CloseWriteEnd();
  EXPECT_FALSE(kb.InputEnded());
  EXPECT_EQ(AllKeys(kb), (std::vector<int>{'a', 'b', 0, 80}));
  EXPECT_TRUE(kb.InputEnded());
  EXPECT_FALSE(kb.KeyPressed());

  // /dev/null, and a descriptor that is not open at all.
  int null_fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(null_fd, 0);
  TerminalKeyboard from_null(null_fd);
  EXPECT_FALSE(from_null.KeyPressed());
  EXPECT_TRUE(from_null.InputEnded());
  close(null_fd);
  // Opening and closing at once yields a number that is known not to be in use, as long as nothing
  // else is opened before the keyboard tries it.
  int closed_fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(closed_fd, 0);
  close(closed_fd);
  TerminalKeyboard from_closed(closed_fd);
  EXPECT_FALSE(from_closed.KeyPressed());
  EXPECT_TRUE(from_closed.InputEnded());
}

TEST(TerminalKeyboardTest, LoneEscapeWaitsBrieflyForTheRest) {
  Pipe p(Pipe::kBlocking);
  TerminalKeyboard kb(p.ReadEnd());
  EXPECT_FALSE(kb.KeyPressed());
  EXPECT_EQ(kb.ReadKey(), 0);  // nothing: 0, without waiting
  p.Send("\x1b");
  const auto start = std::chrono::steady_clock::now();
  // This call does the waiting: an Esc may be the start of a sequence, so it counts as a key only
  // once kEscapeWaitMs has passed with nothing after it.
  ASSERT_TRUE(kb.KeyPressed());
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  // The 2 ms allow for rounding, since the cast to milliseconds cuts off fractions; the upper
  // bound is wide so that a busy machine still passes.
  EXPECT_GE(waited, TerminalKeyboard::kEscapeWaitMs - 2);
  EXPECT_LT(waited, 2000);
  EXPECT_EQ(kb.ReadKey(), 27);
  EXPECT_FALSE(kb.KeyPressed());
  // A sequence that arrives in two pieces before it is read is still one key.
  p.Send("\x1b[2");
  p.Send("1~");
  EXPECT_EQ(AllKeys(kb), (std::vector<int>{0, 68}));
}

TEST(TerminalKeyboardTest, PutsATerminalInRawModeAndBack) {
  int master = -1;
  char name[128] = {};
  // The master side plays the terminal and the slave is what the program sees as its tty. O_NOCTTY
  // keeps it from becoming the test process's controlling terminal.
  master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
  const int slave = open(name, O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  // Line mode has to be on beforehand, or finding it off later would not show that the keyboard
  // changed it.
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    TerminalKeyboard kb(slave);
    EXPECT_TRUE(kb.RawMode());
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    // With ICANON keys would be held back until Enter, with ECHO they would appear on the screen,
    // and with ISIG Ctrl-C would raise a signal instead of arriving as a key.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    // ICRNL would turn the Enter key's CR into LF, and IXON would swallow Ctrl-S and Ctrl-Q.
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    ASSERT_EQ(write(master, "\x1b[21~\r", 6), 6);
    // Give the terminal a moment to pass the bytes on.
    for (int i = 0; i < 100 && !kb.KeyPressed(); ++i) usleep(5000);
    EXPECT_EQ(AllKeys(kb), (std::vector<int>{0, 68, 13}));
  }
  termios after{};
  // The keyboard went out of scope above, which must restore the settings but leave the descriptor
  // open, as it belongs to the caller.
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace cts
