// The sysop's local screen: 80 x 25 cells of a CP437 character and a PC colour
// attribute, with a cursor, an output window and the text attribute, in the
// manner of the PC's text console. The cells are the truth; a presenter (the
// terminal the program runs on, or nothing in tests) shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cts {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

class LocalConsole;

// Something that shows the console's cells somewhere.
class ConsolePresenter {
 public:
  virtual ~ConsolePresenter() = default;
  virtual void Present(const LocalConsole& console) = 0;
  // Present() when a frame is due; a presenter with a frame rate may leave
  // the change for its next frame.
  virtual void PresentSoon(const LocalConsole& console) { Present(console); }
  virtual void Tone(int hz, int ms) = 0;
  // A descriptor that turns readable when the presenter has to draw again
  // by itself (its terminal was resized), for a program that sleeps in a
  // wait to watch; -1 when there is none.
  virtual int WakeDescriptor() const { return -1; }
};

class LocalConsole {
 public:
  LocalConsole();

  // --- window and cursor; coordinates are 1-based ---
  // Restricts output to the rectangle (x1,y1)-(x2,y2) in screen coordinates
  // and homes the cursor there. An invalid rectangle is ignored.
  void Window(int x1, int y1, int x2, int y2);
  int WindowLeft() const { return win_x1_; }
  int WindowTop() const { return win_y1_; }
  int WindowRight() const { return win_x2_; }
  int WindowBottom() const { return win_y2_; }
  // Cursor position relative to the window.
  void GotoXY(int x, int y);  // ignored when outside the window
  int WhereX() const { return cur_x_ - win_x1_ + 1; }
  int WhereY() const { return cur_y_ - win_y1_ + 1; }
  // Cursor position on the whole screen.
  int CursorCol() const { return cur_x_; }
  int CursorRow() const { return cur_y_; }
  // Whether the cursor is shown (a full-screen program hides it while its
  // menus and bars wait); shown unless switched off.
  bool CursorShown() const { return cursor_shown_; }
  void SetCursorShown(bool on) { cursor_shown_ = on; }

  uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(uint8_t a) { attr_ = a; }
  void TextColor(uint8_t fg);       // low nibble and blink bit, like the PC console
  void TextBackground(uint8_t bg);  // bits 4-6

  // Fills the window with blanks in the text attribute and homes the cursor.
  void ClrScr();
  // Blanks from the cursor to the window's right edge.
  void ClrEol();
  // Writes one byte as the PC console does: CR to column 1, LF one row down
  // (scrolling the window at its bottom), BS one column left (not erasing),
  // BEL sounds a tone, anything else is drawn and the cursor advances,
  // wrapping at the window's right edge.
  void WriteChar(uint8_t ch);
  void Write(std::string_view bytes);
  // Draws characters that WriteChar() would draw as they are (none of CR,
  // LF, BS and BEL), with the same wrapping and scrolling, a row at a time.
  void WriteDrawn(std::string_view drawn);
  void Tone(int hz, int ms);

  // --- raw access (screen coordinates) ---
  const Cell& At(int col, int row) const;
  void Put(int col, int row, Cell c);
  // The characters of one row, trailing blanks kept (80 characters).
  std::string RowText(int row) const;

  // Hands the current cells to the presenter, if any. Programs call it
  // before they wait for a key (or for a while) and before they end; a
  // presenter that finds nothing changed does nothing.
  void Present();
  // The same after a write: the presenter draws when its next frame is due
  // (at most a few tens a second), or at the next Present().
  void PresentSoon();
  void SetPresenter(ConsolePresenter* p) { presenter_ = p; }
  // The presenter's WakeDescriptor(), -1 without a presenter.
  int PresenterWakeDescriptor() const { return presenter_ ? presenter_->WakeDescriptor() : -1; }
  ConsolePresenter* Presenter() const { return presenter_; }
  int Tones() const { return tones_; }
  // Grows by one with every change of a cell, so a presenter can tell at once
  // that nothing needs drawing.
  uint64_t Version() const { return version_; }
  // Grows by one with every scroll of the window by a row.
  uint64_t Scrolls() const { return scrolls_; }
  // The window every scroll after the first `since` of them happened in
  // (screen coordinates); false when they were not all in one window.
  bool ScrolledWindow(uint64_t since, int* x1, int* y1, int* x2, int* y2) const;

 private:
  void NewLine();
  void ScrollWindowUp();
  // The cells of screen row `row` (1-based).
  Cell* RowCells(int row) { return cells_[row_at_[static_cast<size_t>(row - 1)]].data(); }
  const Cell* RowCells(int row) const { return cells_[row_at_[static_cast<size_t>(row - 1)]].data(); }

  // The rows are stored in any order: row_at_ tells which stored row each
  // screen row is, so that a window as wide as the screen scrolls by
  // turning the order round instead of copying its rows.
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};
  std::array<uint8_t, kScreenRows> row_at_{};
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = kScreenCols, win_y2_ = kScreenRows;
  int cur_x_ = 1, cur_y_ = 1;
  bool cursor_shown_ = true;
  uint8_t attr_ = 7;
  ConsolePresenter* presenter_ = nullptr;
  int tones_ = 0;
  uint64_t version_ = 0;
  uint64_t scrolls_ = 0;
  // The window of the latest scrolls, and the count of scrolls before the
  // first of them.
  std::array<int, 4> scroll_window_{};
  uint64_t scroll_window_since_ = 0;
};

}  // namespace cts
