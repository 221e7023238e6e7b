/*
 * Drives the kit's windows, menus, input fields, display set-up and files from outside and checks
 * what they leave behind. Tests that read keys push the whole script first, since a wait returns
 * only after the key that ends it, and then look at the result, the console cells, the cursor or
 * the slept time. At takes the column first and then the row, while Cells takes the row and then
 * an inclusive range of columns. The display tests record the video calls, and the file tests work
 * in a scratch directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

#include "install/kit/kit.h"
#include "kit_test_support.h"
#include "platform/exit.h"
#include "tests/support/files.h"
#include "tests/support/exit_code.h"
#include "tests/support/scratch_dir.h"

namespace cts::kit {
namespace {

using testing::Cells;
using testing::KeyboardRanDry;
using testing::RecordingBios;
using testing::Rig;

// --- windows and frames ---

TEST(KitWindow, FramedWindowAtColumnOneHasNoLeftBorderOrCorners) {
  Rig r;
  Window w(r.screen);
  // The four numbers are left, top, right and bottom of the area, then come the attributes of
  // area, frame and title. The frame goes one cell outside: rows 4 and 9 and column 21. On the
  // left that would be column 0, which the screen does not have.
  w.OpenFramedWindow(1, 5, 20, 8, 0x17, 0x1F, 0x1E, "");
  const auto& con = r.console;
  // Top and bottom borders run from column 1; the right corners are there.
  EXPECT_EQ(Cells(con, 4, 1, 21), std::string(20, '\xC4') + "\xBF");
  EXPECT_EQ(Cells(con, 9, 1, 21), std::string(20, '\xC4') + "\xD9");
  for (int row = 5; row <= 8; ++row) {
    EXPECT_EQ(con.At(1, row).ch, ' ') << row;  // the area itself, no border
    EXPECT_EQ(con.At(1, row).attr, 0x17) << row;
    EXPECT_EQ(con.At(21, row).ch, 0xB3) << row;
    EXPECT_EQ(con.At(21, row).attr, 0x1F) << row;
  }
  for (int row = 1; row <= 25; ++row) {
    EXPECT_NE(con.At(1, row).ch, 0xDA);
    EXPECT_NE(con.At(1, row).ch, 0xC0);
  }
}

TEST(KitWindow, FrameAllRoundWithTitleCentredOnTop) {
  Rig r;
  Window w(r.screen);
  w.OpenFramedWindow(11, 6, 20, 7, 0x17, 0x1F, 0x1E, "ABCD");
  const auto& con = r.console;
  // Ten columns wide, a four-letter title starts three columns in.
  EXPECT_EQ(Cells(con, 5, 10, 21), "\xDA\xC4\xC4\xC4" "ABCD" "\xC4\xC4\xC4\xBF");
  // The area is ten wide and the title four, which leaves three line cells on each side: the title
  // colour starts at column 11 + 3 = 14, and 13 is still frame.
  EXPECT_EQ(con.At(14, 5).attr, 0x1E);
  EXPECT_EQ(con.At(13, 5).attr, 0x1F);
  EXPECT_EQ(Cells(con, 8, 10, 21), "\xC0" + std::string(10, '\xC4') + "\xD9");
  EXPECT_EQ(con.At(10, 6).ch, 0xB3);
  EXPECT_EQ(con.At(21, 7).ch, 0xB3);
  // Output goes into the area only.
  EXPECT_EQ(con.WindowLeft(), 11);
  EXPECT_EQ(con.WindowRight(), 20);
  EXPECT_EQ(con.WindowTop(), 6);
  EXPECT_EQ(con.WindowBottom(), 7);
}

TEST(KitWindow, AreaOnRowOneTakesItsTitleOnTheBottomBorder) {
  Rig r;
  Window w(r.screen);
  w.OpenFramedWindow(5, 1, 8, 2, 0x17, 0x1F, 0x1E, "XY");
  const auto& con = r.console;
  // There is no row 0 for a top border, so the title moves to row 3. Of the four columns, 5 to 8,
  // XY takes the middle two.
  EXPECT_EQ(Cells(con, 3, 4, 9), "\xC0\xC4" "XY" "\xC4\xD9");
  EXPECT_EQ(con.At(4, 1).ch, 0xB3);
  // A full-screen area has no room for any frame, nor a title.
  Window full(r.screen);
  full.OpenFramedWindow(1, 1, 80, 25, 0x07, 0x1F, 0x1E, "TITLE");
  EXPECT_EQ(con.RowText(1), std::string(80, ' '));
  EXPECT_EQ(con.RowText(25), std::string(80, ' '));
}

TEST(KitWindow, CloseBringsBackWindowAttributeAndCursor) {
  Rig r;
  auto& con = r.console;
  con.Window(3, 3, 60, 20);
  con.SetTextAttr(0x21);
  con.GotoXY(5, 4);
  {
    Window w(r.screen);
    w.OpenFramedWindow(10, 10, 30, 12, 0x17, 0x1F, 0x1E, "T");
    con.Write("inside");
    EXPECT_EQ(con.At(10, 10).ch, 'i');
    EXPECT_EQ(con.At(10, 10).attr, 0x17);
    w.CloseWindow();
    EXPECT_FALSE(w.IsOpen());
  }
  EXPECT_EQ(con.WindowLeft(), 3);
  EXPECT_EQ(con.WindowTop(), 3);
  EXPECT_EQ(con.WindowRight(), 60);
  EXPECT_EQ(con.WindowBottom(), 20);
  EXPECT_EQ(con.TextAttr(), 0x21);
  // The cursor is counted from the window's corner, so it can be right only with the old window
  // already back: column 5 here is screen column 7.
  EXPECT_EQ(con.WhereX(), 5);
  EXPECT_EQ(con.WhereY(), 4);
  // The characters underneath are not restored.
  EXPECT_EQ(con.At(10, 10).ch, 'i');
}

// --- text with a field width ---

TEST(KitText, FieldWidthPadsShortStringsAndKeepsLongOnes) {
  Rig r;
  auto& con = r.console;
  WindowText text(r.screen);
  text.SetFieldWidth(23);
  text.Write("SpecialEffects").Write("|");
  EXPECT_EQ(Cells(con, 1, 1, 24), "SpecialEffects" + std::string(9, ' ') + "|" );
  // "|" itself was padded too: the width stays in force.
  EXPECT_EQ(con.CursorCol(), 1 + 23 + 23);
  con.GotoXY(1, 3);
  text.Write("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  text.SetFieldWidth(0);
  text.Write("!");
  EXPECT_EQ(Cells(con, 3, 1, 27), "ABCDEFGHIJKLMNOPQRSTUVWXYZ!");
  con.GotoXY(1, 5);
  text.SetFieldWidth(6);
  text.WriteNumber(int32_t{-42}).WriteNumber(int16_t{7});
  // Numbers are padded on the right like text: three blanks after -42 and five after 7 fill two
  // fields of six.
  EXPECT_EQ(Cells(con, 5, 1, 12), "-42   7     ");
}

// --- the pick menu ---

void AddBbsItems(PickMenu& m, int n) {
  for (int i = 1; i <= n; ++i) m.Add(" item " + std::to_string(i));
}

TEST(KitMenu, EmptyMenuReturnsZeroAtOnce) {
  Rig r;
  r.keys.Push("\r");
  PickMenu m(r.screen, 0x17, 0x71);
  EXPECT_EQ(m.Run(), 0);
  EXPECT_EQ(r.keys.Left(), 1u);  // no key was read
}

TEST(KitMenu, MovesStopAtTheEnds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> moves;  // scan codes
    bool esc;
    int expect;
  };
  // Results count from 1, which leaves 0 free for Esc. The highlight starts on item 1, so two
  // Downs and an Up end on 2.
  const Case cases[] = {
      {"PgDn goes to the last item", {scan::PgDn}, false, 19},
      {"Down on the last item stays", {scan::PgDn, scan::Down}, false, 19},
      {"Up on the first item stays", {scan::Up}, false, 1},
      {"PgUp goes to the first item", {scan::Down, scan::Down, scan::PgUp}, false, 1},
      {"Down twice then Up", {scan::Down, scan::Down, scan::Up}, false, 2},
      {"Esc gives 0", {scan::Down}, true, 0},
  };
  for (const auto& c : cases) {
    Rig r;
    Window w(r.screen);
    w.OpenWindow(10, 3, 30, 21, 0x17);
    PickMenu m(r.screen, 0x17, 0x71);
    AddBbsItems(m, 19);
    for (uint8_t code : c.moves) r.keys.Extended(code);
    r.keys.Push("x");  // other keys are ignored
    r.keys.Push(c.esc ? "\x1b" : "\r");
    EXPECT_EQ(m.Run(), c.expect) << c.name;
  }
}

TEST(KitMenu, DrawsItemsFromRowOneAndRedrawsTheHighlight) {
  Rig r;
  Window w(r.screen);
  w.OpenWindow(10, 3, 30, 6, 0x17);
  PickMenu m(r.screen, 0x17, 0x71);
  m.Add(" One");
  m.Add(" Two");
  m.Add(" Three");
  r.keys.Down();
  r.keys.Enter();
  EXPECT_EQ(m.Run(), 2);
  const auto& con = r.console;
  EXPECT_EQ(Cells(con, 3, 10, 13), " One");
  EXPECT_EQ(Cells(con, 5, 10, 15), " Three");
  // Item 1 was highlighted when the menu opened, so it must be back in the normal attribute after
  // the Down. Column 11 is its first letter, after the leading blank.
  EXPECT_EQ(con.At(11, 3).attr, 0x17);
  EXPECT_EQ(con.At(11, 4).attr, 0x71);
  EXPECT_EQ(con.At(11, 5).attr, 0x17);
}

TEST(KitMenu, IdleRoutineRunsEvery25MsWhileWaiting) {
  Rig r;
  PickMenu m(r.screen, 0x17, 0x71);
  m.Add(" Yes");
  int calls = 0;
  m.SetIdle([&] { ++calls; });
  // The scripted keyboard answers twelve polls with no key. Each costs one idle call and one 25 ms
  // sleep on the scripted clock, 300 ms in all, without real waiting.
  r.keys.Pause(12);
  r.keys.Enter();
  EXPECT_EQ(m.Run(), 1);
  EXPECT_EQ(calls, 12);
  EXPECT_EQ(r.clock.SleptMs(), 12 * 25);
}

TEST(KitMenu, KeepsAtMostFiftyItems) {
  Rig r;
  PickMenu m(r.screen, 0x17, 0x71);
  AddBbsItems(m, 60);
  EXPECT_EQ(m.Count(), 50);
  r.keys.PgDn();
  r.keys.Enter();
  EXPECT_EQ(m.Run(), 50);
}

// --- the OK/Cancel bar ---

TEST(KitBar, EnterIsOneEscIsMinusOneOthersIgnored) {
  for (auto [keys, expect] : {std::pair{"ab\r", 1}, std::pair{"q\x1b", -1}}) {
    Rig r;
    r.keys.Extended(scan::Down);
    r.keys.Push(keys);
    EXPECT_EQ(OkCancelBar(r.screen), expect);
    const auto& con = r.console;
    EXPECT_EQ(Cells(con, 25, 2, 11), "  Cancel  ");
    EXPECT_EQ(con.At(2, 25).attr, 0x4F);
    EXPECT_EQ(con.At(11, 25).attr, 0x4F);
    EXPECT_EQ(Cells(con, 25, 74, 79), "  OK  ");
    EXPECT_EQ(con.At(74, 25).attr, 0x2F);
    EXPECT_EQ(con.At(12, 25).attr, 0x07);
  }
}

// --- input fields ---

TEST(KitField, LineFieldEditsAndStopsAtTheWidth) {
  struct Case {
    const char* keys;
    int width;
    const char* expect;
  };
  // Width 0 does not mean an empty field: the TAB case gets four characters in. The key that ends
  // the line is not part of the result. "\x7f" stands in a literal of its own, since a following b
  // would be read as another hex digit.
  const Case cases[] = {
      {"C:\\GAMES\r", 70, "C:\\GAMES"},
      {"ab\tc\r", 0, "ab c"},             // TAB is a blank
      {"abc\b\bX\r", 10, "aX"},          // backspace removes
      {"\b\bok\r", 10, "ok"},            // nothing to remove
      {"abcdefgh\r", 5, "abcde"},        // full: the rest is not taken
      {"a\x01\x7f" "b\n", 5, "ab"},      // LF ends; control characters are dropped
      {"\r", 70, ""},
  };
  for (const auto& c : cases) {
    Rig r;
    r.keys.Push(c.keys);
    EXPECT_EQ(ReadLineField(r.screen, c.width), c.expect) << c.keys;
  }
}

TEST(KitField, LineFieldEchoesAndErases) {
  Rig r;
  Window w(r.screen);
  w.OpenWindow(5, 5, 40, 8, 0x17);
  r.keys.Push("abc\b\r");
  EXPECT_EQ(ReadLineField(r.screen, 20), "ab");
  EXPECT_EQ(Cells(r.console, 5, 5, 8), "ab  ");
  EXPECT_EQ(r.console.WhereY(), 2);  // the line feed was echoed
}

TEST(KitField, ExtendedKeyEndsTheLineWithoutLeakingItsScanCode) {
  Rig r;
  r.keys.Push("ab");
  r.keys.Extended(scan::Up);  // scan code 72 is also 'H'
  r.keys.Push("cd\r");
  EXPECT_EQ(ReadLineField(r.screen, 20), "ab");
  // A scan code left behind would turn this into "Hcd".
  EXPECT_EQ(ReadLineField(r.screen, 20), "cd");
}

TEST(KitField, NumberField) {
  struct Case {
    const char* keys;
    int32_t preset;
    int32_t expect;
    const char* shown;
  };
  // A digit is taken only while the value so far is at most 214748354, and then the value becomes
  // ten times itself plus the digit. The largest result is therefore 2147483549, which still fits
  // in int32_t. For 2147483559 the first nine digits give 214748355, already past the limit, so
  // the last 9 is refused. In 1234, two backspaces leave 12 and the 9 makes 129.
  const Case cases[] = {
      {"19200\r", 0, 19200, "19200"},
      {"\r", 0, 0, "0"},                    // nothing typed: the preset, echoed
      {"\r", 2400, 2400, "2400"},
      {"05\r", 0, 5, "5"},                  // a leading 0 gives way
      {"00\r", 0, 0, "0"},
      {"1a2-3 \r", 0, 123, "123"},          // only digits are taken
      {"1234\b\b9\r", 0, 129, "129"},       // backspace divides by 10
      {"5\b\r", 77, 77, "77"},              // all erased is nothing typed
      {"2147483549\r", 0, 2147483549, "2147483549"},
      {"21474835499\r", 0, 2147483549, "2147483549"},  // refused past 214748354
      {"2147483559\r", 0, 214748355, "214748355"},
      {"99999999999\r", 0, 999999999, "999999999"},
  };
  for (const auto& c : cases) {
    Rig r;
    Window w(r.screen);
    w.OpenWindow(1, 1, 40, 2, 0x07);
    r.keys.Push(c.keys);
    EXPECT_EQ(ReadNumberField(r.screen, c.preset), c.expect) << c.keys;
    std::string row = r.console.RowText(1);
    // Erased digits leave blanks, so the row is trimmed before the comparison. On a blank row
    // find_last_not_of gives npos, and npos + 1 wraps to 0, an empty string.
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.shown) << c.keys;
  }
}

TEST(KitField, RunningOutOfScriptedKeysEndsTheTest) {
  Rig r;
  r.keys.Push("ab");
  // No Enter was pushed, so the third read finds nothing. The exception turns a script that is too
  // short into a failure instead of an endless wait.
  EXPECT_THROW(ReadLineField(r.screen, 10), KeyboardRanDry);
}

TEST(KitInput, EndOfInputEndsTheProgramInsteadOfWaiting) {
  // A menu, the bar and both fields, each with some keys and then no more
  // input: the wait ends the program (exit code 0) at once.
  const std::vector<std::pair<const char*, std::function<void(Screen&)>>> waits = {
      {"menu",
       [](Screen& s) {
         PickMenu m(s, 0x1F, 0x70);
         m.Add(" one");
         m.Add(" two");
         m.Run();
       }},
      {"bar", [](Screen& s) { OkCancelBar(s); }},
      {"line field", [](Screen& s) { ReadLineField(s, 10); }},
      {"number field", [](Screen& s) { ReadNumberField(s, 0); }},
  };
  for (const auto& [name, wait] : waits) {
    Rig r;
    r.keys.Push("1x");
    r.keys.EndInput();
    // In C++17 a lambda cannot capture a structured binding, so the function goes through an
    // ordinary reference.
    const auto& run = wait;
    EXPECT_EQ(test::ExitCodeOf([&] { run(r.screen); }), 0) << name;
    EXPECT_EQ(r.keys.Left(), 0u) << name;
    EXPECT_EQ(r.clock.SleptMs(), 0) << name;  // no waiting once the input is over
  }
}

// --- the display ---

TEST(KitDisplay, DetectionMapsTheAdapterAnswers) {
  struct Case {
    std::optional<int> combination;
    std::optional<bool> enhanced_mono;
    bool equipment_mono;
    int expect;
  };
  // The answers count in order. A combination code decides when there is one: 8 gives 6, and both
  // 10 and 12 give 8. Without it enhanced_mono decides, true giving 3 and false 4. Only when that
  // is empty too does equipment_mono choose between 1 and 2.
  const Case cases[] = {
      {0, {}, false, 0},  {1, {}, false, 1},  {2, {}, false, 2},  {4, {}, false, 4},
      {5, {}, false, 3},  {7, {}, false, 5},  {8, {}, false, 6},  {10, {}, false, 8},
      {12, {}, false, 8}, {11, {}, false, 7}, {6, {}, false, 2},  {{}, {}, true, 1},
      {{}, {}, false, 2}, {{}, true, true, 3}, {{}, false, false, 4},
  };
  for (const auto& c : cases) {
    RecordingBios b;
    b.combination = c.combination;
    b.enhanced_mono = c.enhanced_mono;
    b.equipment_mono = c.equipment_mono;
    EXPECT_EQ(DetectDisplay(b), c.expect) << c.combination.value_or(-1);
  }
  // A terminal counts as colour graphics, one of the two kinds that the next test shows to be left
  // alone.
  NullVideoBios terminal;
  EXPECT_EQ(DetectDisplay(terminal), kDisplayColourGraphics);
  EXPECT_FALSE(IsVgaClass(DetectDisplay(terminal)));
}

TEST(KitDisplay, MonochromeAndColourGraphicsDisplaysChangeNothing) {
 for (bool mono : {true, false}) {
  LocalConsole con;
  testing::StrictKeyboard keys;
  ScriptedClock clock;
  RecordingBios bios;  // answers nothing: a display of the oldest kind
  bios.equipment_mono = mono;
  Screen s(con, keys, clock, bios);
  s.Start();
  s.DrawBackground();
  s.SetPaletteColour(6, 10, 20, 30);
  s.SetBorder(3);
  s.LoadGlyph(65, {});
  EXPECT_EQ(s.Display(), mono ? kDisplayMonochrome : kDisplayColourGraphics);
  EXPECT_EQ(bios.calls_that_change, 0);
  EXPECT_FALSE(bios.saved);
  EXPECT_EQ(s.Frames().Chars, DefaultFrameSet().Chars);
  EXPECT_EQ(s.Frames().Modes, DefaultFrameSet().Modes);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(con.RowText(row), std::string(80, ' '));
    EXPECT_EQ(con.At(40, row).attr, 7);
  }
  s.End();
  // End restores only what Start saved, and nothing was saved here.
  EXPECT_FALSE(bios.restored);
  EXPECT_TRUE(s.CursorVisible());
 }
}

TEST(KitDisplay, VgaDisplayGetsGlyphsPaletteBorderAndHatchedBackground) {
  LocalConsole con;
  testing::StrictKeyboard keys;
  ScriptedClock clock;
  RecordingBios bios;
  bios.combination = 8;
  Screen s(con, keys, clock, bios);
  s.Start();
  EXPECT_EQ(s.Display(), kDisplayVgaColour);
  EXPECT_TRUE(bios.saved);
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_EQ(bios.glyphs, (std::vector<uint8_t>{230, 231, 232, 201, 199, 200, 233}));
  ASSERT_EQ(bios.palette.size(), 2u);
  EXPECT_EQ(bios.palette[0], (std::array<int, 4>{5, 35, 25, 20}));
  EXPECT_EQ(bios.palette[1], (std::array<int, 4>{13, 47, 35, 25}));
  EXPECT_EQ(s.Frames().Chars, VgaFrameSet().Chars);
  s.DrawBackground();
  EXPECT_EQ(bios.borders, std::vector<int>{5});
  // 0x5D is colour 13 on background 5, the two palette entries that Start has just set; the border
  // takes 5 as well.
  EXPECT_EQ(con.At(1, 1), (Cell{230, 0x5D}));
  EXPECT_EQ(con.At(80, 25), (Cell{230, 0x5D}));
  // Palette values are clamped to 0-255 before the division by 4.
  s.SetPaletteColour(6, 300, -5, 100);
  EXPECT_EQ(bios.palette.back(), (std::array<int, 4>{6, 63, 0, 25}));
  // The shaded edge: bottom and right in the frame's background colour.
  Window w(s);
  w.OpenFramedWindow(10, 10, 20, 12, 0x1F, 0x4E, 0x4F, "");
  EXPECT_EQ(con.At(21, 11).ch, 232);
  // The frame attribute 0x4E has background 4. Here that becomes the foreground, over background 5
  // of the hatched screen, so 0x54.
  EXPECT_EQ(con.At(21, 11).attr, 0x54);  // background of the tile, colour 4
  EXPECT_EQ(con.At(9, 11).ch, 231);
  EXPECT_EQ(con.At(9, 11).attr, 0x4E);
  s.End();
  EXPECT_TRUE(bios.restored);
  EXPECT_EQ(bios.borders.back(), 0);
}

// --- files ---

class KitFiles : public ::testing::Test {
 protected:
  cts::test::ScratchDir scratch_{"kit_files"};
  void SetUp() override {
    dir_ = scratch_.Path().string();
  }
  std::string Read(const std::string& name) { return cts::test::ReadText(dir_ + "/" + name); }
  std::string dir_;
};

TEST_F(KitFiles, OutFileWritesLineFeedsAsSingleBytesThroughItsBuffer) {
  OutFile f;
  ASSERT_TRUE(f.Open(dir_ + "/A.TXT"));
  std::string big(1300, 'x');
  f.Write("one").NewLine();
  f.SetFieldWidth(5);
  // "ab" gets three blanks to fill five columns; the 1300 characters are longer than the field and
  // go out whole.
  f.Write("ab").Write(big);
  f.SetFieldWidth(0);
  f.NewLine();
  f.Close();
  // The error is read after Close, so a failure to write what was still in the buffer would show
  // as well.
  EXPECT_EQ(f.Error(), 0);
  EXPECT_EQ(Read("A.TXT"), "one\nab   " + big + "\n");
  OutFile g;
  ASSERT_TRUE(g.Open(dir_ + "/A.TXT", OutFile::Mode::Append));
  g.Write("more\n");
  g.Close();
  EXPECT_EQ(Read("A.TXT"), "one\nab   " + big + "\nmore\n");
}

TEST_F(KitFiles, FailuresAreSilentAndKeepTheErrorCode) {
  OutFile f;
  EXPECT_FALSE(f.Open(dir_ + "/NO/SUCH/DIR.TXT"));
  EXPECT_EQ(f.Error(), ENOENT);
  // Writing to a file that never opened does nothing, and neither that nor Close may replace the
  // first error code.
  f.Write("lost").NewLine();
  f.Close();
  EXPECT_EQ(f.Error(), ENOENT);
  InFile in;
  EXPECT_FALSE(in.Open(dir_ + "/MISSING.DAT"));
  EXPECT_EQ(in.Error(), ENOENT);
  std::string line;
  EXPECT_FALSE(in.ReadLine(line));
}

TEST_F(KitFiles, InFileOpensOnlyARegularFileAndNeverWaitsOnAPipe) {
  const std::string fifo = dir_ + "/RESOURCE.DAT";
  // Opening a FIFO for reading normally blocks until a writer comes, so a wait here would hang the
  // test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  InFile in;
  EXPECT_FALSE(in.Open(fifo));  // no writer: returns at once
  EXPECT_EQ(in.Error(), EACCES);
  EXPECT_FALSE(in.Open(dir_));
  EXPECT_EQ(in.Error(), EACCES);
  std::string line;
  EXPECT_FALSE(in.ReadLine(line));
}

TEST_F(KitFiles, InFileDropsCarriageReturnsAndKeepsAnUnendedLastLine) {
  {
    // Binary mode keeps the CR and LF bytes as given, and the inner block closes the stream before
    // InFile opens the file.
    std::ofstream out(dir_ + "/B.TXT", std::ios::binary);
    out << "first\r\nsecond\n\r\nlast";
  }
  InFile in;
  ASSERT_TRUE(in.Open(dir_ + "/B.TXT"));
  std::vector<std::string> lines;
  std::string line;
  while (in.ReadLine(line)) lines.push_back(line);
  // The lone CR LF gives an empty line rather than being skipped or ending the loop.
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last"}));
}

}  // namespace
}  // namespace cts::kit
