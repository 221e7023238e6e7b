/*
 * Shows a console on a terminal or, when output is none, writes its final contents as text. The
 * constructor chooses by creating a presenter or not, and Restore follows that choice. The
 * destructor also calls Restore, so the console must outlive this object.
 */
#include "platform/local_terminal.h"

#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"

namespace cts {

std::string ScreenText(const LocalConsole& console) {
  int last = kScreenRows;
  const auto blank = [&](int row) {
    for (int col = 1; col <= kScreenCols; ++col)
      if (console.At(col, row).ch != ' ' && console.At(col, row).ch != 0) return false;
    return true;
  };
  while (last >= 1 && blank(last)) --last;
  std::string out;
  for (int row = 1; row <= last; ++row) {
    int end = kScreenCols;
    while (end >= 1 && (console.At(end, row).ch == ' ' || console.At(end, row).ch == 0)) --end;
    for (int col = 1; col <= end; ++col) AppendUtf8(Cp437ToUnicode(console.At(col, row).ch), &out);
    out += '\n';
  }
  return out;
}

LocalTerminal::LocalTerminal(LocalConsole& console, int in_fd, int out_fd)
    : console_(console), out_fd_(out_fd), keyboard_(in_fd) {
  if (out_fd >= 0 && isatty(out_fd)) {
    presenter_ = std::make_unique<TerminalPresenter>(out_fd);
    console_.SetPresenter(presenter_.get());
  }
}

LocalTerminal::~LocalTerminal() { Restore(); }

void LocalTerminal::Restore() {
  if (restored_) return;
  restored_ = true;
  keyboard_.Restore();
  if (presenter_) {
    console_.Present();
    presenter_->Restore();
    // Clears only this object's own presenter, which would otherwise dangle; one set by other code
    // stays.
    if (console_.Presenter() == presenter_.get()) console_.SetPresenter(nullptr);
    return;
  }
  const std::string text = ScreenText(console_);
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the next one resumes at done.
    const ssize_t n = write(out_fd_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

}  // namespace cts
