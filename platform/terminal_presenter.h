// Shows the local console on the terminal the program runs on: the 80 x 25
// cells are drawn in the top left corner of the terminal, CP437 as UTF-8,
// PC attributes as ANSI colours (blink as blink), and the cursor where the
// console has it. Each Present() sends only the cells that changed since the
// last one; when nothing changed it costs a comparison. PresentSoon(), after
// each write, draws at most kFrameMs apart: a change that comes sooner is
// drawn by the next frame that is due, or by the next Present() (before
// every key wait and at the end), so the sysop sees the same picture without
// a redraw per write. When the console's window scrolled, the terminal is
// made to scroll the same rows first, so a scrolling text costs its new rows
// only. The terminal's size is asked once and again after each
// SIGWINCH (a handler that counts, and wakes a waiting program through
// WakeDescriptor, is installed for it).
//
// A program sets it up once, at start:
//   TerminalPresenter presenter(STDOUT_FILENO);   // when isatty(STDOUT_FILENO)
//   console.SetPresenter(&presenter);
// and the terminal is put back (colours reset, cursor below the picture) by
// Restore(), which the destructor also calls. Tests give a std::string* to
// collect the bytes instead of a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

namespace cts {

// The ANSI colour sequence (ESC "[0;...m") for a PC attribute: foreground
// 0-15 (8-15 as the bright colours 90-97), background 0-7, bit 7 as blink.
std::string AttributeSgr(uint8_t attr);

class TerminalPresenter final : public ConsolePresenter {
 public:
  // Writes to a terminal's file descriptor (not closed here).
  explicit TerminalPresenter(int fd);
  // Appends to a string instead (for tests).
  explicit TerminalPresenter(std::string* sink);
  ~TerminalPresenter() override;
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;

  // The shortest time between two frames drawn by PresentSoon().
  static constexpr int64_t kFrameMs = 40;

  void Present(const LocalConsole& console) override;
  void PresentSoon(const LocalConsole& console) override;
  // The clock frames are timed by (the system's steady clock by default).
  void SetFrameClock(Clock* clock) { frame_clock_ = clock; }
  // A tone is the terminal's bell.
  void Tone(int hz, int ms) override;
  // Readable after a SIGWINCH, until the next Present().
  int WakeDescriptor() const override;

  // Puts the terminal back as the program found it: default colours, line
  // wrapping on, the cursor shown on the line below the picture's last row.
  // Safe to call more than once; a later Present() takes the screen again.
  void Restore();

 private:
  void Emit(std::string_view bytes);
  // The window's scrolls since the last frame, done by the terminal too
  // (a scrolling region and line feeds), so that only what then differs is
  // drawn; what the terminal shows is moved the same way.
  void ScrollAsTheConsoleDid(const LocalConsole& console, std::string* out);
  void MoveTo(int col, int row, std::string* out);
  void SetAttr(uint8_t attr, std::string* out);
  // The terminal's size, limited to the console's; 80 x 25 when unknown.
  void QuerySize(int* cols, int* rows) const;
  int64_t NowMs();

  int fd_ = -1;
  std::string* sink_ = nullptr;
  bool started_ = false;  // the screen has been taken (cleared and drawn once)
  uint64_t last_version_ = 0;
  int shown_cursor_col_ = 0, shown_cursor_row_ = 0;  // where the cursor was left
  bool shown_cursor_on_ = true;                       // and whether it is visible
  int cols_ = kScreenCols, rows_ = kScreenRows;       // of the terminal, as last seen
  bool size_known_ = false;
  unsigned resizes_seen_ = 0;  // the SIGWINCH count when the size was asked
  Clock* frame_clock_ = nullptr;
  int64_t last_frame_ms_ = 0;
  bool drawn_once_ = false;
  // What the terminal shows now, and the console's scrolls it has followed.
  std::array<std::array<Cell, kScreenCols>, kScreenRows> shown_{};
  uint64_t shown_scrolls_ = 0;
  std::array<bool, kScreenRows> row_unknown_{};  // blank in a colour not known: drawn whole
  // The terminal's own cursor and colour while drawing; 0 / -1 = unknown.
  int term_col_ = 0, term_row_ = 0;
  int term_attr_ = -1;
};

}  // namespace cts
