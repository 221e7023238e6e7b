// The door device, colour codes and the shared text routines, checked on the
// exact bytes the caller receives.
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/piece_line.h"

namespace cts::test {
namespace {

using OutputTest = DoorTest;

TEST_F(OutputTest, ColourCodeFollowsTheRemoteColour) {
  struct Step {
    uint8_t colour;
    std::string code;
    uint8_t remote_after;
  };
  // The order of the steps matters, because each code depends on the colour the step before left.
  // From 14 to 7 the bold has to go, which takes a full reset (0); that drops the background too,
  // so 40 is sent along with 37. From 7 to 3 nothing is switched off, and 36 alone is enough.
  const std::vector<Step> steps = {
      {14, kEsc + "[1;33m", 14}, {7, kEsc + "[0;40;37m", 7}, {3, kEsc + "[36m", 3},
      {15, kEsc + "[1;37m", 15}, {7, kEsc + "[0;40;37m", 7}, {7, kEsc + "[37m", 7},
      // blink: shown, but not kept in the remote colour
      {0x8C, kEsc + "[5;1;31m", 12}, {1, kEsc + "[0;40;34m", 1},
      {0x82, kEsc + "[5;32m", 2},    {6, kEsc + "[33m", 6},
  };
  for (const Step& s : steps) {
    // ColourCode returns the sequence and also moves the remote colour on, so it has to run before
    // RemoteColour is read.
    EXPECT_EQ(door.ColourCode(s.colour), s.code) << int(s.colour);
    EXPECT_EQ(door.RemoteColour(), s.remote_after) << int(s.colour);
  }
}

// Background 1 over grey 7 gives 0x17 and is sent as 44, since ANSI numbers blue 4 where the
// attribute byte has 1. The reset between 14 and 7 would lose the blue, so that code has to name
// 44 again.
TEST_F(OutputTest, ColourCodeRestoresTheBackgroundAfterBright) {
  OpenRemote();
  door.SetBackground(1);
  EXPECT_EQ(door.RemoteColour(), 0x17);
  door.SetColour(14);
  door.SetColour(7);
  EXPECT_EQ(Sent(), kEsc + "[44m" + kEsc + "[1;33m" + kEsc + "[0;44;37m");
  EXPECT_EQ(door.RemoteColour(), 0x17);
}

TEST_F(OutputTest, AnsiOffSendsNoSequences) {
  settings.AnsiEnabled = false;
  OpenRemote();
  EXPECT_EQ(door.ColourCode(14), "");
  // The remote colour stays at 7, in step with a caller who was sent no colour.
  EXPECT_EQ(door.RemoteColour(), 7);
  door.SetColour(12);
  door.GotoXY(10, 5);
  door.SetBackground(4);
  door.ClearLineAt(1, 3);
  EXPECT_EQ(Sent(), "");
  door.Write("junk");
  door.ClearScreen();
  EXPECT_EQ(Sent(), "junk\x0C");
  EXPECT_EQ(Row(1), "");  // the form feed cleared the local screen too
  EXPECT_EQ(door.Highlight("x"), "x");
  EXPECT_EQ(door.MaxHint(9, 0), "[MAX=9] ");
}

TEST_F(OutputTest, ScreenControlSequences) {
  OpenRemote();
  door.GotoXY(7, 12);
  // Sent() returns what came since the call before it. GotoXY takes the column first but the
  // sequence wants the row first, so (7, 12) becomes 12;7.
  EXPECT_EQ(Sent(), kEsc + "[12;7H");
  door.ClearLineAt(1, 3);
  EXPECT_EQ(Sent(), kEsc + "[3;1H" + kEsc + "[K");
  door.ClearScreen();
  EXPECT_EQ(Sent(), kEsc + "[2J" + kEsc + "[H");
  door.SetBackground(4);
  EXPECT_EQ(Sent(), kEsc + "[41m");
}

TEST_F(OutputTest, NewLinesReachTheLineAsCrLfAndNeverAsBareLf) {
  OpenRemote();
  // For the caller an LF is dropped and a CR becomes CR LF. The local screen obeys the bare LF,
  // which moves down without returning to column 1, hence the blank before "b" in row 2.
  door.Write("a\nb\r\nc\r");
  door.NewLine();
  door.WriteLine("d");
  EXPECT_EQ(Sent(), "ab\r\nc\r\n\r\nd\r\n");
  // The local screen got the characters as written.
  EXPECT_EQ(Row(1), "a");
  EXPECT_EQ(Row(2), " b");
  EXPECT_EQ(Row(3), "c");
}

TEST_F(OutputTest, EachWriteAndEachDisplayBlockReachesTheLineAsOnePieceFlushedBeforeAWait) {
  PieceLine* pl = nullptr;
  door.SetLineOpener([&](const LineSpec&) -> std::unique_ptr<CallerLine> {
    auto l = std::make_unique<PieceLine>();
    // The door takes ownership of the line, so this plain pointer is good while the door holds it.
    pl = l.get();
    return l;
  });
  door.AssignDoor(1, 2400);
  door.OpenForOutput();
  door.Write("a\nb\r\nc\r");
  door.WriteLine("d");
  const std::string screen(5000, 'x');
  door.ShowRawFile(TempFile("PIECES.ANS", screen));
  ASSERT_EQ(pl->pieces.size(), 4u);
  EXPECT_EQ(pl->pieces[0], "ab\r\nc\r\n");
  EXPECT_EQ(pl->pieces[1], "d\r\n");
  EXPECT_EQ(pl->pieces[2], std::string(4096, 'x'));
  EXPECT_EQ(pl->pieces[3], std::string(904, 'x'));
  // The line gathers them until the door waits (or they grow old).
  EXPECT_EQ(pl->Flushes(), 0);
  door.Delay(10);
  EXPECT_EQ(pl->Flushes(), 1);
  // The age runs from the oldest byte not yet flushed: "e" starts it, "f" one millisecond short of
  // kGatherMs does not restart it, and "g" finds the limit reached.
  door.Write("e");
  clock.AdvanceMs(Door::kGatherMs - 1);
  door.Write("f");
  EXPECT_EQ(pl->Flushes(), 1);
  clock.AdvanceMs(1);
  door.Write("g");
  EXPECT_EQ(pl->Flushes(), 2);
  EXPECT_EQ(pl->pieces.back(), "g");
}

TEST_F(OutputTest, LocalModeDrawsLocallyOnly) {
  door.AssignDoor(0, 2400);
  door.OpenForOutput();
  EXPECT_TRUE(door.LocalMode());
  EXPECT_EQ(door.Line(), nullptr);
  door.Write("Hello");
  door.WriteNumber(-42);
  EXPECT_EQ(Row(1), "Hello-42");
}

TEST_F(OutputTest, APortThatCannotBeOpenedIsReportedLocallyAndEndsTheProgram) {
  door.SetLineOpener([](const LineSpec& spec) -> Result<std::unique_ptr<CallerLine>> {
    return Status::Error(kErrFileNotFound, "COM" + std::to_string(spec.Port) + " does not answer.");
  });
  door.AssignDoor(3, 2400);
  EXPECT_EQ(ExitCodeOf([&] { door.OpenForOutput(); }), 0);
  EXPECT_EQ(Row(1), "COM3 does not answer.");
  EXPECT_EQ(console.WhereY(), 2);
}

TEST_F(OutputTest, CloseRestoresTheLineAndReturnsToLocalMode) {
  OpenRemote();
  EXPECT_FALSE(door.LocalMode());
  door.Write("x");
  EXPECT_EQ(line->Sent(), "x");
  door.Close();
  EXPECT_TRUE(door.LocalMode());
  EXPECT_EQ(door.Line(), nullptr);
}

TEST_F(OutputTest, WriteDivider) {
  struct Case {
    int width;
    int double_bars;
    int tail;
  };
  // Five single bars come first whatever the width, then width / 5 double bars, then single bars
  // for what is left. Width 14 gives 5 + 2 + 7; width 5 gives 5 + 1, already past the width, so
  // the tail is 0.
  for (const Case& c : std::vector<Case>{{4, 0, 0}, {5, 1, 0}, {14, 2, 7}, {24, 4, 15}, {0, 0, 0}}) {
    OpenRemote();
    door.WriteDivider(c.width, 9);
    const std::string bars = std::string(5, '\xC4') + std::string(c.double_bars, '\xCD') +
                             std::string(c.tail, '\xC4');
    EXPECT_EQ(Sent(), kEsc + "[1;34m" + bars + "\r\n" + kEsc + "[0;40;37m") << c.width;
  }
}

TEST_F(OutputTest, HintsAndHighlights) {
  EXPECT_EQ(door.MaxHint(500, 0), kEsc + "[1;34m[" + kEsc + "[0;40;37mMAX=" + kEsc + "[1;36m500" +
                                      kEsc + "[1;34m] " + kEsc + "[0;40;37m");
  EXPECT_EQ(StripAnsi(door.MaxHint(500, 0)), "[MAX=500] ");
  // A second argument of 1 leaves out the MAX= label.
  EXPECT_EQ(door.MaxHint(500, 1),
            kEsc + "[1;34m[" + kEsc + "[1;36m500" + kEsc + "[1;34m] " + kEsc + "[0;40;37m");
  EXPECT_EQ(door.BracketHint("R", "to Reply, "), kEsc + "[1;34m[" + kEsc + "[1;36mR" + kEsc +
                                                     "[1;34m] " + kEsc + "[0;40;37mto Reply, ");
  EXPECT_EQ(door.Highlight("Zed"), kEsc + "[1;36mZed" + kEsc + "[0;40;37m");
  // Written as a subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(door.HighlightNumber(-2147483647 - 1),
            kEsc + "[1;36m-2147483648" + kEsc + "[0;40;37m");
}

TEST_F(OutputTest, WriteStarTitle) {
  OpenRemote();
  door.WriteStarTitle("Bank", 12);
  EXPECT_EQ(Sent(), kEsc + "[1;31m*" + kEsc + "[1;37mBank" + kEsc + "[1;31m*" + kEsc +
                        "[0;40;37m\r\n");
}

TEST_F(OutputTest, WriteWrappedBreaksLongWordsAtColumn78) {
  settings.AnsiEnabled = false;
  OpenRemote();
  door.WriteWrapped(std::string(100, 'a'));
  // A line holds 77 letters, and a longer word is cut there, leaving 100 - 77 = 23.
  EXPECT_EQ(Sent(), std::string(77, 'a') + "\r\n" + std::string(23, 'a') + "\r\n");
}

TEST_F(OutputTest, WriteWrappedBreaksAtABlankAfterPunctuationPastColumn72) {
  settings.AnsiEnabled = false;
  OpenRemote();
  struct Case {
    std::string text, expected;
  };
  // With 69 letters, a blank, "bc" and the mark, the mark lands on column 73. With 73 letters, the
  // blank and "bcd" fill the 77 columns.
  const std::string a69(69, 'a');
  const std::string a73(73, 'a');
  const std::vector<Case> cases = {
      // "," at column 73 and a word after the blank: break, the blank is dropped
      {a69 + " bc, de", a69 + " bc,\r\nde\r\n"},
      {a69 + " bc. de", a69 + " bc.\r\nde\r\n"},
      // a letter before the blank: no early break, the word runs on to column 78
      {a73 + " bcdefgh", a73 + " bcd\r\nefgh\r\n"},
      // two blanks after the comma: not at the comma, but at the second blank
      {a69 + " bc,  de", a69 + " bc, \r\nde\r\n"},
      // before column 72 nothing breaks
      {"ab, cd", "ab, cd\r\n"},
      // 255 is a line break
      {"ab\xFF" "cd", "ab\r\ncd\r\n"},
  };
  for (const Case& c : cases) {
    door.WriteWrapped(c.text);
    EXPECT_EQ(Sent(), c.expected) << c.text;
  }
}

TEST_F(OutputTest, WriteWrappedColourBytesTakeNoColumn) {
  OpenRemote();
  std::string text;
  // The bytes 14 and 7 set colours here. The ten groups hold 80 letters, so 3 are left after a
  // line of 77; counting the colour bytes would break the line sooner.
  for (int i = 0; i < 10; ++i) text += std::string(1, '\x0E') + "aaaaaaaa" + std::string(1, '\x07');
  door.WriteWrapped(text);
  const std::string sent = Sent();
  EXPECT_EQ(StripAnsi(sent), std::string(77, 'a') + "\r\n" + std::string(3, 'a') + "\r\n");
  // The lengths are 7 bytes for the yellow code, 8 letters and 10 bytes for the reset.
  EXPECT_EQ(sent.substr(0, 7 + 8 + 10), kEsc + "[1;33maaaaaaaa" + kEsc + "[0;40;37m");
}

}  // namespace
}  // namespace cts::test
