#include <gtest/gtest.h>

#include "platform/console.h"

namespace cts {
namespace {

std::string Trimmed(const LocalConsole& c, int row) {
  std::string s = c.RowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(ConsoleTest, StartsBlankGreyAtHome) {
  LocalConsole c;
  EXPECT_EQ(c.RowText(1), std::string(80, ' '));
  EXPECT_EQ(c.At(80, 25), (Cell{' ', 7}));
  EXPECT_EQ(c.WhereX(), 1);
  EXPECT_EQ(c.WhereY(), 1);
  EXPECT_EQ(c.TextAttr(), 7);
}

TEST(ConsoleTest, WritesWithAttributeAndHandlesCrLfBs) {
  LocalConsole c;
  c.SetTextAttr(0x1E);
  c.Write("AB\rC");
  EXPECT_EQ(Trimmed(c, 1), "CB");
  EXPECT_EQ(c.At(1, 1), (Cell{'C', 0x1E}));
  EXPECT_EQ(c.WhereX(), 2);
  c.Write("\n");  // LF alone keeps the column
  EXPECT_EQ(c.WhereX(), 2);
  EXPECT_EQ(c.WhereY(), 2);
  c.Write("xy\b\bZ");  // BS moves back without erasing
  EXPECT_EQ(Trimmed(c, 2), " Zy");
  c.GotoXY(1, 2);
  c.Write("\b");  // never past the window's left edge
  EXPECT_EQ(c.WhereX(), 1);
  EXPECT_EQ(c.Tones(), 0);
  c.Write("\a");
  EXPECT_EQ(c.Tones(), 1);
  EXPECT_EQ(Trimmed(c, 2), " Zy");  // BEL draws nothing
}

TEST(ConsoleTest, WrapsAtWindowEdgeAndScrollsOnlyTheWindow) {
  LocalConsole c;
  c.Put(1, 1, Cell{'T', 27});
  c.Put(1, 25, Cell{'B', 31});
  c.Window(1, 2, 80, 24);
  EXPECT_EQ(c.CursorRow(), 2);
  c.Write(std::string(80, 'a'));  // fills row 2 and wraps
  EXPECT_EQ(c.CursorRow(), 3);
  EXPECT_EQ(c.CursorCol(), 1);
  c.GotoXY(1, 23);  // bottom row of the window = screen row 24
  c.Write("last\r\n");
  EXPECT_EQ(c.CursorRow(), 24);
  EXPECT_EQ(Trimmed(c, 23), "last");  // scrolled up by one
  EXPECT_EQ(Trimmed(c, 2), "");       // row 2's a's went up and out
  EXPECT_EQ(Trimmed(c, 24), "");
  EXPECT_EQ(c.At(1, 1), (Cell{'T', 27}));  // status lines untouched
  EXPECT_EQ(c.At(1, 25), (Cell{'B', 31}));
}

TEST(ConsoleTest, NarrowWindowWrapsAndScrollsInsideItself) {
  LocalConsole c;
  c.Put(10, 5, Cell{'#', 7});
  c.Window(5, 3, 9, 4);  // 5 columns, 2 rows
  c.Write("abcdefghijklm");
  // abcde / fghij, then klm scrolls them up: fghij / klm
  EXPECT_EQ(c.RowText(3).substr(4, 5), "fghij");
  EXPECT_EQ(c.RowText(4).substr(4, 5), "klm  ");
  EXPECT_EQ(c.RowText(3).substr(0, 4), "    ");
  EXPECT_EQ(c.At(10, 5).ch, '#');
  EXPECT_EQ(c.WhereX(), 4);
  EXPECT_EQ(c.WhereY(), 2);
}

TEST(ConsoleTest, LastCellOfScreenScrollsTheWholeScreen) {
  LocalConsole c;
  c.Put(1, 1, Cell{'1', 7});
  c.Put(1, 2, Cell{'2', 7});
  c.GotoXY(80, 25);
  c.WriteChar('Z');
  EXPECT_EQ(c.At(1, 1).ch, '2');
  EXPECT_EQ(c.At(80, 24).ch, 'Z');
  EXPECT_EQ(c.CursorRow(), 25);
  EXPECT_EQ(c.CursorCol(), 1);
}

TEST(ConsoleTest, ClrEolAndClrScrUseTextAttributeInsideWindow) {
  LocalConsole c;
  c.Write(std::string(80, 'x'));
  c.GotoXY(5, 1);
  c.SetTextAttr(0x40);
  c.ClrEol();
  EXPECT_EQ(Trimmed(c, 1), "xxxx");
  EXPECT_EQ(c.At(5, 1), (Cell{' ', 0x40}));
  EXPECT_EQ(c.At(4, 1), (Cell{'x', 7}));
  EXPECT_EQ(c.WhereX(), 5);  // cursor stays

  c.Window(1, 2, 80, 24);
  c.Put(1, 25, Cell{'S', 7});
  c.Put(1, 3, Cell{'q', 7});
  c.SetTextAttr(0x17);
  c.ClrScr();
  EXPECT_EQ(c.At(1, 3), (Cell{' ', 0x17}));
  EXPECT_EQ(c.At(80, 24), (Cell{' ', 0x17}));
  EXPECT_EQ(c.At(1, 25).ch, 'S');
  EXPECT_EQ(Trimmed(c, 1), "xxxx");
  EXPECT_EQ(c.CursorRow(), 2);
  EXPECT_EQ(c.CursorCol(), 1);
}

TEST(ConsoleTest, WindowAndGotoXYRejectOutsideValues) {
  LocalConsole c;
  c.Window(1, 2, 80, 24);
  c.Window(0, 1, 80, 25);   // ignored
  c.Window(1, 1, 81, 25);   // ignored
  c.Window(10, 5, 9, 6);    // ignored
  EXPECT_EQ(c.WindowTop(), 2);
  EXPECT_EQ(c.WindowBottom(), 24);
  c.GotoXY(3, 4);
  EXPECT_EQ(c.CursorCol(), 3);
  EXPECT_EQ(c.CursorRow(), 5);
  c.GotoXY(1, 24);  // would be row 25, outside
  c.GotoXY(0, 1);
  EXPECT_EQ(c.CursorRow(), 5);
  EXPECT_EQ(c.WhereY(), 4);
}

TEST(ConsoleTest, TextColorAndBackgroundFollowThePcRules) {
  LocalConsole c;
  c.SetTextAttr(0x17);
  c.TextColor(14);
  EXPECT_EQ(c.TextAttr(), 0x1E);
  c.TextColor(16 + 15);  // above 15: blinking
  EXPECT_EQ(c.TextAttr(), 0x9F);
  c.TextBackground(4);
  EXPECT_EQ(c.TextAttr(), 0xCF);
  c.TextColor(7);
  EXPECT_EQ(c.TextAttr(), 0x47);
}

TEST(ConsoleTest, RawAccessIgnoresOffScreen) {
  LocalConsole c;
  const uint64_t v = c.Version();
  c.Put(0, 1, Cell{'x', 1});
  c.Put(81, 1, Cell{'x', 1});
  c.Put(1, 26, Cell{'x', 1});
  EXPECT_EQ(c.Version(), v);
  EXPECT_EQ(c.At(0, 0), (Cell{' ', 7}));
  EXPECT_EQ(c.RowText(26), "");
}

class CountingPresenter : public ConsolePresenter {
 public:
  void Present(const LocalConsole&) override { ++presents; }
  void Tone(int hz, int ms) override {
    last_hz = hz;
    last_ms = ms;
  }
  int presents = 0, last_hz = 0, last_ms = 0;
};

TEST(ConsoleTest, PresentAndToneReachThePresenter) {
  LocalConsole c;
  c.Present();  // no presenter: nothing happens
  CountingPresenter p;
  c.SetPresenter(&p);
  c.Present();
  c.Tone(2000, 75);
  EXPECT_EQ(p.presents, 1);
  EXPECT_EQ(p.last_hz, 2000);
  EXPECT_EQ(p.last_ms, 75);
}

}  // namespace
}  // namespace cts

namespace cts {
namespace {

// A run drawn at once leaves every cell, the cursor and the scroll count as
// the same characters written one at a time do: in a full-width window
// (which scrolls by reordering its rows), a narrow one and the whole screen,
// starting at the left edge, in the middle and at the last column.
TEST(ConsoleTest, DrawnRunsMatchCharacterByCharacterWrites) {
  struct Case {
    int x1, y1, x2, y2, start_col;
  };
  const Case cases[] = {{1, 3, 80, 20, 1}, {1, 1, 80, 25, 37}, {10, 5, 30, 9, 21}, {1, 2, 80, 24, 80}};
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>(i % 7 == 0 ? 0x01 : 'A' + i % 26);
  for (const Case& c : cases) {
    LocalConsole one, run;
    for (LocalConsole* con : {&one, &run}) {
      for (int r = 1; r <= kScreenRows; ++r)
        for (int col = 1; col <= kScreenCols; ++col) con->Put(col, r, Cell{static_cast<uint8_t>('a' + (r + col) % 26), 3});
      con->Window(c.x1, c.y1, c.x2, c.y2);
      con->GotoXY(c.start_col - c.x1 + 1, 2);
      con->SetTextAttr(0x1E);
    }
    for (size_t at = 0; at < text.size(); at += 97) {
      const std::string_view piece = std::string_view(text).substr(at, 97);
      for (char ch : piece) one.WriteChar(static_cast<uint8_t>(ch));
      run.WriteDrawn(piece);
      one.WriteChar('\r');
      run.WriteChar('\r');
      one.WriteChar('\n');
      run.WriteChar('\n');
    }
    for (int r = 1; r <= kScreenRows; ++r)
      for (int col = 1; col <= kScreenCols; ++col)
        ASSERT_EQ(one.At(col, r), run.At(col, r)) << "window " << c.x1 << "," << c.y1 << " cell " << col << "," << r;
    EXPECT_EQ(one.CursorCol(), run.CursorCol());
    EXPECT_EQ(one.CursorRow(), run.CursorRow());
    EXPECT_EQ(one.Scrolls(), run.Scrolls());
    EXPECT_GT(run.Scrolls(), 0u);
  }
}

}  // namespace
}  // namespace cts
