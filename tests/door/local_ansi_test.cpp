// The local screen's ANSI interpreter, checked on the console's cells.
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"

namespace cts::test {
namespace {

// Opens the door on port 0, so what Put writes passes through the door to the local screen's
// interpreter with no caller's line involved.
class LocalAnsiTest : public DoorTest {
 protected:
  LocalAnsiTest() {
    door.AssignDoor(0, 2400);
    door.OpenForOutput();
  }
  void Put(const std::string& s) { door.Write(s); }
  // In the attribute byte the low four bits are the foreground with its bright bit, the next three
  // the background, and 0x80 is blink.
  uint8_t AttrAt(int col, int row) const { return console.At(col, row).attr; }
};

TEST_F(LocalAnsiTest, MalformedSequencesAreDrawnAsPlainText) {
  struct Case {
    std::string written, shown;
  };
  const std::string digits49(49, '1');
  const std::vector<Case> cases = {
      {kEsc + "[123mX", kEsc + "[123mX"},                       // three-digit parameter
      {kEsc + "[1;123mX", kEsc + "[1;123mX"},
      {kEsc + kEsc + "[1m", kEsc + kEsc + "[1m"},               // ESC inside a sequence
      {kEsc + "x", kEsc + "x"},                                 // ESC and no "["
      {kEsc + "[[", kEsc + "[["},                               // a second "["
      {kEsc + "[1x", kEsc + "[1x"},                             // not a command
      {kEsc + "[" + digits49 + "m", kEsc + "[" + digits49 + "m"},  // over 50 characters
  };
  for (const Case& c : cases) {
    console.ClrScr();
    Put(c.written);
    EXPECT_EQ(Row(1), c.shown) << c.written.substr(1);
    // Nothing may stay held back after a failed sequence, or the next text would be taken as part
    // of it.
    EXPECT_EQ(door.Local().Pending(), "") << c.written.substr(1);
  }
}

TEST_F(LocalAnsiTest, ASequenceOfFiftyCharactersIsStillKept) {
  // ESC and "[" make 2, the zeros 44 and "1;33" 4, so 50 characters are held and none drawn. The
  // ";" is the 51st and releases them all as text.
  Put(kEsc + "[" + std::string(44, '0') + "1;33");
  EXPECT_EQ(door.Local().Pending().size(), 50u);
  EXPECT_EQ(Row(1), "");
  Put(";");
  EXPECT_EQ(Row(1), kEsc + "[" + std::string(44, '0') + "1;33;");
}

TEST_F(LocalAnsiTest, ColoursAndAttributes) {
  // Sequences without a 0 build on the attribute before. C adds blink and red to grey on blue:
  // 0x80 + 0x10 + 4 = 0x94. ANSI has red as 1 and blue as 4, the attribute byte the other way
  // round, so 31 gives 4 and 44 gives 1.
  Put(kEsc + "[1;33mA" + kEsc + "[0;44;37mB" + kEsc + "[5;31mC" + kEsc + "[7mD" + kEsc + "[0mE" +
      kEsc + "[1mF" + kEsc + "[mG" + kEsc + "[32;41mH");
  EXPECT_EQ(Row(1), "ABCDEFGH");
  EXPECT_EQ(AttrAt(1, 1), 0x0E);  // bright yellow
  EXPECT_EQ(AttrAt(2, 1), 0x17);  // grey on blue
  EXPECT_EQ(AttrAt(3, 1), 0x94);  // blinking red on blue
  EXPECT_EQ(AttrAt(4, 1), 0x41);  // reversed: blue on red
  EXPECT_EQ(AttrAt(5, 1), 0x07);  // reset
  EXPECT_EQ(AttrAt(6, 1), 0x0F);
  EXPECT_EQ(AttrAt(7, 1), 0x07);  // a sequence without parameters resets
  EXPECT_EQ(AttrAt(8, 1), 0x42);  // green on red
}

TEST_F(LocalAnsiTest, TheDoorsOwnColourCodesShowLocally) {
  door.SetColour(14);
  Put("a");
  door.SetColour(7);
  Put("b");
  door.SetColour(0x8C);
  Put("c");
  EXPECT_EQ(AttrAt(1, 1), 0x0E);
  EXPECT_EQ(AttrAt(2, 1), 0x07);
  // The cell keeps the blink bit, which the remote colour leaves out.
  EXPECT_EQ(AttrAt(3, 1), 0x8C);
}

TEST_F(LocalAnsiTest, CursorMoves) {
  struct Case {
    std::string seq;
    int col, row;
  };
  // Each case starts where the one before left the cursor. Relative moves stop at the edge, as
  // "[9A" from row 2 ends on row 1, but a position beyond the screen, such as "[30;1H", is ignored
  // as a whole. An empty or zero parameter counts as 1.
  const std::vector<Case> cases = {
      {"[5;10H", 10, 5}, {"[2A", 10, 3},  {"[A", 10, 2},    {"[9A", 10, 1},  {"[30B", 10, 24},
      {"[B", 10, 24},    {"[5C", 15, 24}, {"[99C", 80, 24}, {"[99D", 1, 24}, {"[D", 1, 24},
      {"[H", 1, 1},      {"[;5H", 5, 1},  {"[12f", 1, 12},  {"[30;1H", 1, 12}, {"[3;81H", 1, 12},
      {"[0;0H", 1, 1},   {"[24;80H", 80, 24},
  };
  for (const Case& c : cases) {
    Put(kEsc + c.seq);
    EXPECT_EQ(console.WhereX(), c.col) << c.seq;
    EXPECT_EQ(console.WhereY(), c.row) << c.seq;
  }
  EXPECT_EQ(Row(1), "");  // nothing drawn
}

TEST_F(LocalAnsiTest, CursorDownStopsAtTheWindowsLastRow) {
  console.Window(1, 2, 80, 24);
  Put(kEsc + "[99B");
  // WhereY counts from the window's top and CursorRow from the screen's, so row 23 of a window
  // starting at row 2 is screen row 24.
  EXPECT_EQ(console.WhereY(), 23);
  EXPECT_EQ(console.CursorRow(), 24);
}

TEST_F(LocalAnsiTest, SaveAndRestoreTheCursor) {
  Put(kEsc + "[3;4H" + kEsc + "[s" + kEsc + "[10;10H" + kEsc + "[u");
  EXPECT_EQ(console.WhereX(), 4);
  EXPECT_EQ(console.WhereY(), 3);
  Put(kEsc + "[10;10H" + kEsc + "[u");  // forgotten after use
  EXPECT_EQ(console.WhereX(), 10);
  EXPECT_EQ(console.WhereY(), 10);
}

TEST_F(LocalAnsiTest, ClearingTheScreenAndLines) {
  auto fill = [&] {
    for (int r = 1; r <= 5; ++r) Put(kEsc + "[" + std::to_string(r) + ";1Hrow" + std::to_string(r));
  };
  fill();
  // Clearing down takes the cursor's whole row, including column 1 to its left; clearing up
  // likewise takes the part to its right.
  Put(kEsc + "[3;2H" + kEsc + "[0J");
  EXPECT_EQ(Row(2), "row2");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(console.WhereX(), 2);
  EXPECT_EQ(console.WhereY(), 3);

  fill();
  Put(kEsc + "[3;2H" + kEsc + "[1J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), "row4");
  EXPECT_EQ(console.WhereY(), 3);

  fill();
  Put(kEsc + "[J");  // no parameter: nothing
  EXPECT_EQ(Row(1), "row1");

  // Unlike the screen clears above, this one starts at the cursor, so the first two letters of
  // "row2" stay.
  Put(kEsc + "[44m" + kEsc + "[2;3H" + kEsc + "[K");
  EXPECT_EQ(Row(2), "ro");
  EXPECT_EQ(AttrAt(3, 2), 0x07);  // cleared in black

  Put(kEsc + "[44m" + kEsc + "[2J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(AttrAt(1, 1), 0x07);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
}

TEST_F(LocalAnsiTest, ControlCharacters) {
  // A backspace erases the character it moves onto.
  Put("ab\b");
  EXPECT_EQ(Row(1), "a");
  EXPECT_EQ(console.WhereX(), 2);
  Put("\b\b");  // stays at column 1 of the top row
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);

  // The letters fill columns 75 to 79. From column 1 of row 2 the backspace goes to column 80 of
  // the row above.
  Put(kEsc + "[1;75Hxyzvw" + kEsc + "[2;1H\b");  // column 1 below the top row
  EXPECT_EQ(Row(1).size(), 79u);
  EXPECT_EQ(console.WhereX(), 80);
  EXPECT_EQ(console.WhereY(), 1);

  // Tab stops are the multiples of 8, so "b" lands in column 8 and "c" in column 16.
  Put(kEsc + "[3;1Ha\tb\tc");
  EXPECT_EQ(Row(3), "a      b       c");
  Put(kEsc + "[4;79H\tq");  // a tab reaching column 80 starts a new line
  EXPECT_EQ(Row(5), "q");

  Put("\x0B");
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
  Put("\x0C");
  EXPECT_EQ(Row(3), "");
}

TEST_F(LocalAnsiTest, LineEndsReturnToABlackBackground) {
  // No reset is sent before "B"; the line end itself takes the blue away.
  Put(kEsc + "[44mA\r\nB");
  EXPECT_EQ(AttrAt(1, 1), 0x17);
  EXPECT_EQ(AttrAt(1, 2), 0x07);
}

TEST_F(LocalAnsiTest, BellRingsOnlyForTheCaller) {
  OpenRemote();
  Put("\x07");
  EXPECT_EQ(Sent(), "\x07");
  EXPECT_EQ(console.Tones(), 0);
  // Written straight to the local screen, past the door, the bell does sound.
  door.Local().LocalWriteChar(7);
  EXPECT_EQ(console.Tones(), 1);
  EXPECT_EQ(Row(1), "");
}

TEST_F(LocalAnsiTest, CharacterFourteenEndsASequenceQuietly) {
  // The held "ESC[" is dropped here, not drawn as a malformed one is. The literal is split because
  // "a" would otherwise be read as a further hex digit.
  Put(kEsc + "[\x0E" "a");
  EXPECT_EQ(Row(1), "a");
}

}  // namespace
}  // namespace cts::test

namespace cts {
namespace {

// Writes handed over whole draw what the same bytes one at a time draw:
// colours set before a run, sequences cut between two writes, malformed
// ones drawn as text, control characters amid the text.
TEST(LocalAnsiRuns, WholeWritesDrawAsCharacterByCharacterWrites) {
  // The 500 blocks fill six rows of 80 and 20 columns of a seventh, so one run has to wrap several
  // times.
  const std::string text =
      "\x1b[1;31mRed\x1b[0m plain\r\n\tTab\x0b\x1b[5;10HAt\x1b[2Jcleared\x1b[44;33mon blue\x1b[K\r\n"
      "\x1b[999mbad\x1b[12;3X odd\x1b\x1b[A up\x08\x08bs\x07\x0e\x01\x02\x0c" +
      std::string(500, '\xDB') + "\x1b[s\x1b[3Cx\x1b[u\r\n\x1b[7mrev\x1b[m";
  // Cuts of 1, 3 and 17 split sequences at different places, while the last hands the text over in
  // one write.
  for (size_t cut : {size_t{1}, size_t{3}, size_t{17}, text.size()}) {
    LocalConsole one_console, run_console;
    LocalAnsi one(one_console), run(run_console);
    for (int pass = 0; pass < 30; ++pass) {
      for (char ch : text) one.LocalAnsiWrite(static_cast<uint8_t>(ch));
      for (size_t at = 0; at < text.size(); at += cut) run.LocalAnsiWrite(std::string_view(text).substr(at, cut));
    }
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c) ASSERT_EQ(one_console.At(c, r), run_console.At(c, r)) << cut << ": " << c << "," << r;
    // Equal cells are not enough: a different cursor, colour or held sequence would show in the
    // next write.
    EXPECT_EQ(one_console.CursorCol(), run_console.CursorCol());
    EXPECT_EQ(one_console.CursorRow(), run_console.CursorRow());
    EXPECT_EQ(one_console.TextAttr(), run_console.TextAttr());
    EXPECT_EQ(one.Pending(), run.Pending());
  }
}

}  // namespace
}  // namespace cts
