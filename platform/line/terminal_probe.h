// What kind of terminal the caller has, asked of the terminal itself once at
// the start of a call: a cursor position report (ESC [ 6 n), then a character
// sent as UTF-8 (é, the bytes C3 A9) and a second report. A terminal that
// answers speaks ANSI; one that moved its cursor by one column took the two
// bytes as one UTF-8 character, while a CP437 (or Latin-1) terminal shows
// each byte as a glyph of its own and moves two. The cell is blanked again
// and the cursor put back where it stood; a terminal that does not answer in
// time gets no character at all. Bytes the caller typed meanwhile are kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/line/line_in_front.h"

namespace cts {

struct TerminalProbe {
  bool Answered = false;   // the terminal reported its cursor: it speaks ANSI
  bool Utf8 = false;       // ... and took the two bytes as one character
  std::string TypedAhead;  // what else came from the caller meanwhile, in order
};

// Asks the terminal on `line`; waits at most wait_ms for each report.
TerminalProbe ProbeTerminal(CallerLine& line, Clock& clock, int wait_ms);

// Reads one cursor position report (ESC [ row ; col R) out of bytes as they
// come: the bytes that are not part of it go to *other.
class CursorReportReader {
 public:
  // Takes one byte; true when a report is complete (its row and column are
  // then in Row() and Col()).
  bool Take(uint8_t byte, std::string* other);
  // What was held back as the start of a report that never ended.
  void GiveBack(std::string* other) {
    *other += pending_;
    pending_.clear();
  }
  int Row() const { return row_; }
  int Col() const { return col_; }

 private:
  std::string pending_;  // the start of what may be a report
  int row_ = 0, col_ = 0;
};

// A line in front that gives the bytes it was handed first, then the line's.
class ReplayLine final : public LineInFront {
 public:
  ReplayLine(std::unique_ptr<CallerLine> inner, std::string bytes)
      : LineInFront(std::move(inner)), bytes_(std::move(bytes)) {}
  bool CharWaiting() override { return at_ < bytes_.size() || inner_->CharWaiting(); }
  uint8_t ReadChar() override {
    if (at_ < bytes_.size()) return static_cast<uint8_t>(bytes_[at_++]);
    return inner_->ReadChar();
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

}  // namespace cts
