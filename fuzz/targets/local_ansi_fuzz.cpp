// The sysop's screen: the local ANSI interpreter over the console, fed any
// bytes (the first byte may first narrow the console to a window). The
// cursor never leaves the window, no sequence is held longer than the
// interpreter's limit, the colours stay PC colours, and the screen keeps
// its 80 x 25 cells.
#include "fuzz/fuzz_target.h"
#include "game/door/local_ansi.h"
#include "platform/console.h"

CTS_FUZZ_TARGET(local_ansi) {
  cts::LocalConsole console;
  cts::LocalAnsi ansi(console);
  cts::fuzz::Reader in(data);
  if (in.Byte() % 2 == 1) {
    const int x1 = 1 + in.Byte() % 80, y1 = 1 + in.Byte() % 25;
    const int x2 = 1 + in.Byte() % 80, y2 = 1 + in.Byte() % 25;
    console.Window(x1, y1, x2, y2);
  }
  const int left = console.WindowLeft(), top = console.WindowTop();
  const int right = console.WindowRight(), bottom = console.WindowBottom();
  FUZZ_CHECK(1 <= left && left <= right && right <= cts::kScreenCols);
  FUZZ_CHECK(1 <= top && top <= bottom && bottom <= cts::kScreenRows);
  for (char c : in.Rest()) {
    ansi.LocalAnsiWrite(static_cast<uint8_t>(c));
    FUZZ_CHECK(console.CursorCol() >= left && console.CursorCol() <= right);
    FUZZ_CHECK(console.CursorRow() >= top && console.CursorRow() <= bottom);
    FUZZ_CHECK(ansi.Pending().size() <= cts::LocalAnsi::kMaxPending);
    FUZZ_CHECK(ansi.Foreground() >= 0 && ansi.Foreground() <= 15);
    FUZZ_CHECK(ansi.Background() >= 0 && ansi.Background() <= 7);
  }
  for (int row = 1; row <= cts::kScreenRows; ++row)
    FUZZ_CHECK(console.RowText(row).size() == static_cast<size_t>(cts::kScreenCols));
}
