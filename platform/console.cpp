/*
 * Keeps the screen's cells and cursor in memory and turns written bytes into cell changes,
 * wrapping and scrolling inside the current window. Each screen row is reached through an index of
 * stored rows, so cell access has to go through RowCells(). Changes raise a version count and
 * scrolls a count of their own, from which a presenter can work out what to redraw. Nothing is
 * shown until Present() or PresentSoon() hands the console over.
 */
#include "platform/console.h"

#include <algorithm>
#include <numeric>

namespace cts {

namespace {
constexpr Cell kOffScreen{};
constexpr int kBellHz = 800;  // the PC console's short beep
constexpr int kBellMs = 200;
}  // namespace

// Each screen row starts as its own stored row; left at zero, all of them would share stored row
// 0.
LocalConsole::LocalConsole() { std::iota(row_at_.begin(), row_at_.end(), uint8_t{0}); }

void LocalConsole::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kScreenCols || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  win_x1_ = x1;
  win_y1_ = y1;
  win_x2_ = x2;
  win_y2_ = y2;
  cur_x_ = x1;
  cur_y_ = y1;
}

void LocalConsole::GotoXY(int x, int y) {
  const int col = win_x1_ + x - 1;
  const int row = win_y1_ + y - 1;
  if (x < 1 || y < 1 || col > win_x2_ || row > win_y2_) return;
  cur_x_ = col;
  cur_y_ = row;
}

void LocalConsole::TextColor(uint8_t fg) {
  // A colour above 15 asks for blinking, as on the PC console.
  if (fg > 15) fg = static_cast<uint8_t>((fg & 0x0F) | 0x80);
  // Keeps only the background bits, so a colour up to 15 also switches blinking off. Colour 20
  // (0x14) becomes 0x84: colour 4, blinking.
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | fg);
}

void LocalConsole::TextBackground(uint8_t bg) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((bg & 0x07) << 4));
}

void LocalConsole::ClrScr() {
  for (int r = win_y1_; r <= win_y2_; ++r) std::fill(RowCells(r) + win_x1_ - 1, RowCells(r) + win_x2_, Cell{' ', attr_});
  ++version_;
  cur_x_ = win_x1_;
  cur_y_ = win_y1_;
}

void LocalConsole::ClrEol() {
  if (cur_x_ <= win_x2_) std::fill(RowCells(cur_y_) + cur_x_ - 1, RowCells(cur_y_) + win_x2_, Cell{' ', attr_});
  ++version_;
}

bool LocalConsole::ScrolledWindow(uint64_t since, int* x1, int* y1, int* x2, int* y2) const {
  // The latest window's scrolls began at this count. After 5 scrolls in one window and 3 in
  // another it is 5: a since of 5 succeeds, a since of 4 reaches back into the first window and
  // fails.
  if (since < scroll_window_since_) return false;
  *x1 = scroll_window_[0];
  *y1 = scroll_window_[1];
  *x2 = scroll_window_[2];
  *y2 = scroll_window_[3];
  return true;
}

void LocalConsole::ScrollWindowUp() {
  const std::array<int, 4> window{win_x1_, win_y1_, win_x2_, win_y2_};
  if (window != scroll_window_) {
    scroll_window_ = window;
    // Taken before scrolls_ grows, so that the scroll now under way counts as the first in the new
    // window.
    scroll_window_since_ = scrolls_;
  }
  ++scrolls_;
  if (win_x1_ == 1 && win_x2_ == kScreenCols) {
    // The top row of the window becomes its new bottom row.
    std::rotate(row_at_.begin() + win_y1_ - 1, row_at_.begin() + win_y1_, row_at_.begin() + win_y2_);
  } else {
    // A narrower window shares its stored rows with cells outside it, so only its columns are
    // copied, from the top down so that no row is overwritten before it is read.
    for (int r = win_y1_; r < win_y2_; ++r)
      std::copy(RowCells(r + 1) + win_x1_ - 1, RowCells(r + 1) + win_x2_, RowCells(r) + win_x1_ - 1);
  }
  // After a rotation the bottom row still holds the old top row's cells, so it needs blanking on
  // both paths.
  std::fill(RowCells(win_y2_) + win_x1_ - 1, RowCells(win_y2_) + win_x2_, Cell{' ', attr_});
  ++version_;
}

void LocalConsole::NewLine() {
  if (cur_y_ < win_y2_) {
    ++cur_y_;
  } else {
    ScrollWindowUp();
  }
}

void LocalConsole::WriteChar(uint8_t ch) {
  switch (ch) {
    case 13:
      cur_x_ = win_x1_;
      return;
    case 10:
      NewLine();
      return;
    case 8:
      if (cur_x_ > win_x1_) --cur_x_;
      return;
    case 7:
      Tone(kBellHz, kBellMs);
      return;
    default:
      break;
  }
  RowCells(cur_y_)[cur_x_ - 1] = Cell{ch, attr_};
  ++version_;
  // The wrap comes at once, not with the next character: drawing in the window's bottom right cell
  // scrolls it.
  if (cur_x_ < win_x2_) {
    ++cur_x_;
  } else {
    cur_x_ = win_x1_;
    NewLine();
  }
}

void LocalConsole::Write(std::string_view bytes) {
  for (char c : bytes) WriteChar(static_cast<uint8_t>(c));
}

void LocalConsole::WriteDrawn(std::string_view drawn) {
  size_t at = 0;
  while (at < drawn.size()) {
    if (cur_x_ > win_x2_ || cur_x_ < win_x1_) {  // outside the window: one at a time
      WriteChar(static_cast<uint8_t>(drawn[at++]));
      continue;
    }
    // With the cursor at column 78 of a window ending at 80, five characters go out as three, a
    // wrap, then two.
    const size_t room = static_cast<size_t>(win_x2_ - cur_x_ + 1);
    const size_t take = std::min(room, drawn.size() - at);
    Cell* cell = RowCells(cur_y_) + cur_x_ - 1;
    for (size_t k = 0; k < take; ++k) cell[k] = Cell{static_cast<uint8_t>(drawn[at + k]), attr_};
    version_ += take;
    at += take;
    // A piece that just fills the row wraps too, as it would in WriteChar().
    if (take < room) {
      cur_x_ += static_cast<int>(take);
    } else {
      cur_x_ = win_x1_;
      NewLine();
    }
  }
}

void LocalConsole::Tone(int hz, int ms) {
  ++tones_;
  if (presenter_) presenter_->Tone(hz, ms);
}

const Cell& LocalConsole::At(int col, int row) const {
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return kOffScreen;
  return RowCells(row)[col - 1];
}

void LocalConsole::Put(int col, int row, Cell c) {
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return;
  RowCells(row)[col - 1] = c;
  ++version_;
}

std::string LocalConsole::RowText(int row) const {
  std::string s;
  if (row < 1 || row > kScreenRows) return s;
  s.reserve(kScreenCols);
  for (int c = 0; c < kScreenCols; ++c) s.push_back(static_cast<char>(RowCells(row)[c].ch));
  return s;
}

void LocalConsole::Present() {
  if (presenter_) presenter_->Present(*this);
}

void LocalConsole::PresentSoon() {
  if (presenter_) presenter_->PresentSoon(*this);
}

}  // namespace cts
