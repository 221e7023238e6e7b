#include "platform/terminal_presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/cp437.h"

namespace cts {

namespace {

// PC colour numbers run blue-green-red in bits 0-2; ANSI runs red-green-blue.
int AnsiIndex(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// SIGWINCH: the terminal's size changed. The handler counts, and writes a
// byte into a pipe that a waiting program watches (WakeDescriptor), so the
// next frame, which asks for the new size, comes at once even while the
// program sleeps in a wait. Both must be reachable from the handler.
std::atomic<unsigned> g_resizes{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);
int g_resize_pipe[2] = {-1, -1};

extern "C" void CountResize(int) {
  g_resizes.fetch_add(1, std::memory_order_relaxed);
  if (g_resize_pipe[1] >= 0) {
    const int saved = errno;
    const char byte = 'w';
    [[maybe_unused]] const ssize_t n = write(g_resize_pipe[1], &byte, 1);
    errno = saved;
  }
}

void WatchResizes() {
  static const bool installed = [] {
    if (pipe2(g_resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_resize_pipe[0] = g_resize_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = CountResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    return true;
  }();
  (void)installed;
}

// Empties the resize pipe: the size is about to be asked.
void DrainResizePipe() {
  if (g_resize_pipe[0] < 0) return;
  char buf[64];
  while (read(g_resize_pipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

std::string AttributeSgr(uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  s += std::to_string((fg & 8 ? 90 : 30) + AnsiIndex(fg & 7));
  s += ';';
  s += std::to_string(40 + AnsiIndex(bg));
  if (attr & 0x80) s += ";5";
  s += 'm';
  return s;
}

TerminalPresenter::TerminalPresenter(int fd) : fd_(fd) { WatchResizes(); }

TerminalPresenter::TerminalPresenter(std::string* sink) : sink_(sink) {}

TerminalPresenter::~TerminalPresenter() { Restore(); }

void TerminalPresenter::Emit(std::string_view bytes) {
  if (bytes.empty()) return;
  if (sink_) {
    sink_->append(bytes);
    return;
  }
  if (fd_ < 0) return;
  size_t done = 0;
  int stalls = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalls = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stalls < 50) {
      // A terminal that is not draining: wait a little, then give up on this
      // frame rather than hang the game.
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
      ++stalls;
      continue;
    }
    // The terminal is gone or stuck: stop drawing to it.
    fd_ = -1;
    return;
  }
}

void TerminalPresenter::MoveTo(int col, int row, std::string* out) {
  if (col == term_col_ && row == term_row_) return;
  *out += "\x1b[";
  *out += std::to_string(row);
  *out += ';';
  *out += std::to_string(col);
  *out += 'H';
  term_col_ = col;
  term_row_ = row;
}

void TerminalPresenter::SetAttr(uint8_t attr, std::string* out) {
  if (term_attr_ == attr) return;
  *out += AttributeSgr(attr);
  term_attr_ = attr;
}

void TerminalPresenter::QuerySize(int* cols, int* rows) const {
  *cols = kScreenCols;
  *rows = kScreenRows;
  winsize ws{};
  if (sink_ || fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return;
  if (ws.ws_col < kScreenCols) *cols = ws.ws_col;
  if (ws.ws_row < kScreenRows) *rows = ws.ws_row;
}

int64_t TerminalPresenter::NowMs() {
  return frame_clock_ ? frame_clock_->MonotonicMs() : SteadyNowMs();
}

void TerminalPresenter::PresentSoon(const LocalConsole& console) {
  if (drawn_once_ && NowMs() - last_frame_ms_ < kFrameMs) return;  // the next frame shows it
  Present(console);
}

void TerminalPresenter::Present(const LocalConsole& console) {
  const unsigned resizes = g_resizes.load(std::memory_order_relaxed);
  if (!size_known_ || resizes != resizes_seen_) {
    if (resizes != resizes_seen_) DrainResizePipe();
    resizes_seen_ = resizes;
    size_known_ = true;
    int cols, rows;
    QuerySize(&cols, &rows);
    if (cols != cols_ || rows != rows_) {
      started_ = false;  // resized: draw everything again
      cols_ = cols;
      rows_ = rows;
    }
  }
  last_frame_ms_ = NowMs();
  drawn_once_ = true;
  const int cursor_col = console.CursorCol() > cols_ ? cols_ : console.CursorCol();
  const int cursor_row = console.CursorRow() > rows_ ? rows_ : console.CursorRow();
  const bool cursor_on = console.CursorShown();
  if (started_ && console.Version() == last_version_ && cursor_col == shown_cursor_col_ &&
      cursor_row == shown_cursor_row_ && cursor_on == shown_cursor_on_)
    return;

  std::string out;
  if (!started_) {
    // Take the screen: line wrapping off (so the last cell does not scroll),
    // cursor hidden while drawing, everything cleared and drawn afresh.
    out += "\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
    term_col_ = term_row_ = 0;
    term_attr_ = -1;
  } else {
    out += "\x1b[?25l";
    ScrollAsTheConsoleDid(console, &out);
  }
  shown_scrolls_ = console.Scrolls();
  for (int row = 1; row <= rows_; ++row) {
    const bool unknown = row_unknown_[row - 1];
    row_unknown_[row - 1] = false;
    for (int col = 1; col <= cols_; ++col) {
      const Cell& c = console.At(col, row);
      Cell& was = shown_[row - 1][col - 1];
      if (started_ && !unknown && c == was) continue;
      MoveTo(col, row, &out);
      SetAttr(c.attr, &out);
      AppendUtf8(Cp437ToUnicode(c.ch), &out);
      was = c;
      // At the right edge the terminal's cursor stays put (wrapping is off);
      // call it unknown so the next cell is placed explicitly.
      if (col < cols_) {
        term_col_ = col + 1;
      } else {
        term_col_ = 0;
      }
    }
  }
  started_ = true;
  MoveTo(cursor_col, cursor_row, &out);
  if (cursor_on) out += "\x1b[?25h";
  last_version_ = console.Version();
  shown_cursor_col_ = cursor_col;
  shown_cursor_row_ = cursor_row;
  shown_cursor_on_ = cursor_on;
  Emit(out);
}

void TerminalPresenter::ScrollAsTheConsoleDid(const LocalConsole& console, std::string* out) {
  const uint64_t rows = console.Scrolls() - shown_scrolls_;
  int x1, y1, x2, y2;
  if (rows == 0 || !console.ScrolledWindow(shown_scrolls_, &x1, &y1, &x2, &y2)) return;
  // The terminal scrolls whole rows: only a window as wide as the picture,
  // all of it on the terminal, and more than a row left of it.
  const int height = y2 - y1 + 1;
  if (x1 != 1 || x2 != kScreenCols || y2 > rows_ || rows >= static_cast<uint64_t>(height)) return;
  const int n = static_cast<int>(rows);
  // A scrolling region of the window's rows, n line feeds on its last row,
  // and the region back to the whole screen (which homes the cursor).
  *out += "\x1b[" + std::to_string(y1) + ";" + std::to_string(y2) + "r";
  *out += "\x1b[" + std::to_string(y2) + ";1H";
  out->append(static_cast<size_t>(n), '\n');
  *out += "\x1b[r";
  term_col_ = term_row_ = 0;
  // The rows moved up with it; the new ones at the bottom are blank in
  // whatever colour the terminal chose, so they are drawn whole.
  for (int row = y1; row <= y2 - n; ++row) {
    shown_[row - 1] = shown_[row - 1 + n];
    row_unknown_[row - 1] = row_unknown_[row - 1 + n];
  }
  for (int row = y2 - n + 1; row <= y2; ++row) row_unknown_[row - 1] = true;
}

void TerminalPresenter::Tone(int, int) { Emit("\a"); }

int TerminalPresenter::WakeDescriptor() const { return sink_ ? -1 : g_resize_pipe[0]; }

void TerminalPresenter::Restore() {
  if (!started_) return;
  std::string out = "\x1b[0m\x1b[?7h\x1b[?25h";
  // The prompt that follows the program starts after the picture's last
  // text, in the terminal's own colours: on the line below it, or after it
  // on the last row. No line feed: on the last row it would scroll the
  // picture's first row away.
  int last_row = 0, last_col = 0;
  for (int row = rows_; row >= 1 && last_row == 0; --row)
    for (int col = cols_; col >= 1; --col)
      if (shown_[row - 1][col - 1].ch != ' ' && shown_[row - 1][col - 1].ch != 0) {
        last_row = row;
        last_col = col;
        break;
      }
  if (last_row < rows_) {
    out += "\x1b[" + std::to_string(last_row + 1) + ";1H";
  } else {
    out += "\x1b[" + std::to_string(rows_) + ";" + std::to_string(std::min(last_col + 1, cols_)) + "H";
  }
  Emit(out);
  started_ = false;
  size_known_ = false;  // the screen taken again asks for the size again
  term_col_ = term_row_ = 0;
  term_attr_ = -1;
}

}  // namespace cts
