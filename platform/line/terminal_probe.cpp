#include "platform/line/terminal_probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

namespace cts {

namespace {

constexpr std::string_view kAskCursor = "\x1b[6n";
// é in UTF-8; both bytes are printable glyphs in CP437 (195 and 169) and in Latin-1.
constexpr std::string_view kUtf8Character = "\xC3\xA9";

// Waits until a report has come or wait_ms have passed.
bool AwaitReport(CallerLine& line, Clock& clock, int wait_ms, CursorReportReader* reader,
                 std::string* other) {
  const int64_t end = clock.MonotonicMs() + wait_ms;
  for (;;) {
    while (line.CharWaiting())
      if (reader->Take(line.ReadChar(), other)) return true;
    if (!line.CarrierDetect()) return false;
    const int64_t left = end - clock.MonotonicMs();
    if (left <= 0) return false;
    const int fd = line.WaitDescriptor();
    if (fd == kNothingComes) return false;
    const int step = fd >= 0 ? static_cast<int>(left) : static_cast<int>(std::min<int64_t>(left, 5));
    const std::array<int, 1> fds{fd};
    clock.WaitForInput(step, std::span<const int>(fds.data(), fd >= 0 ? 1 : 0));
  }
}

}  // namespace

bool CursorReportReader::Take(uint8_t b, std::string* other) {
  const auto c = static_cast<char>(b);
  if (pending_.empty()) {
    if (b == 0x1B) {
      pending_ = c;
    } else {
      *other += c;
    }
    return false;
  }
  if (pending_.size() == 1) {
    if (b == '[') {
      pending_ += c;
      return false;
    }
  } else if (std::isdigit(b) || (b == ';' && pending_.find(';') == std::string::npos)) {
    if (pending_.size() < 12) {
      pending_ += c;
      return false;
    }
  } else if (b == 'R' && pending_.find(';') != std::string::npos && pending_.back() != ';' &&
             pending_[2] != ';') {
    const size_t semi = pending_.find(';');
    row_ = std::stoi(pending_.substr(2, semi - 2));
    col_ = std::stoi(pending_.substr(semi + 1));
    pending_.clear();
    return true;
  }
  // Not a report after all (a key the caller typed, an arrow key): what was
  // held back is the caller's, and this byte is looked at afresh.
  *other += pending_;
  pending_.clear();
  return Take(b, other);
}

TerminalProbe ProbeTerminal(CallerLine& line, Clock& clock, int wait_ms) {
  TerminalProbe probe;
  CursorReportReader reader;
  line.Write(kAskCursor);
  line.Flush();
  if (AwaitReport(line, clock, wait_ms, &reader, &probe.TypedAhead)) {
    probe.Answered = true;
    const int row = reader.Row(), col = reader.Col();
    line.Write(std::string(kUtf8Character) + std::string(kAskCursor));
    line.Flush();
    const bool moved = AwaitReport(line, clock, wait_ms, &reader, &probe.TypedAhead);
    probe.Utf8 = moved && reader.Row() == row && reader.Col() == col + 1;
    // Back to where the cursor stood, the cells written blanked.
    const std::string back = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    line.Write(back + "\x1b[K" + back);
    line.Flush();
  }
  reader.GiveBack(&probe.TypedAhead);
  return probe;
}

}  // namespace cts
