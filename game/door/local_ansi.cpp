#include "game/door/local_ansi.h"

#include <algorithm>

#include "base/keys.h"

namespace cts {

namespace {

constexpr uint8_t kBel = 7;
constexpr uint8_t kBs = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLf = 10;
constexpr uint8_t kVt = 11;
constexpr uint8_t kFf = 12;
constexpr uint8_t kCr = 13;
constexpr uint8_t kNop = 14;  // a command character that does nothing

// Rows and columns a sequence may address on the local screen.
constexpr int kLastRow = 24;
constexpr int kLastCol = 80;

// ANSI colour order back to PC colour numbers.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsCommand(uint8_t ch) {
  switch (ch) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'J': case 'K':
    case 'f': case 'm': case 's': case 'u': case kNop:
      return true;
    default:
      return false;
  }
}

}  // namespace

int LocalAnsi::WindowWidth() const { return console_.WindowRight() - console_.WindowLeft() + 1; }
int LocalAnsi::WindowHeight() const { return console_.WindowBottom() - console_.WindowTop() + 1; }

void LocalAnsi::DrawPendingAsText(int extra) {
  std::string text;
  text.swap(pending_);
  for (char c : text) LocalWriteChar(static_cast<uint8_t>(c));
  if (extra != kNone) LocalWriteChar(static_cast<uint8_t>(extra));
}

void LocalAnsi::LocalAnsiWrite(uint8_t ch) {
  if (ch == kEsc || !pending_.empty()) {
    if (ch == kEsc) {
      if (pending_.empty()) {
        pending_.push_back(static_cast<char>(kEsc));
      } else {
        DrawPendingAsText(ch);
      }
      return;
    }
    if (pending_.size() == 1) {  // only the ESC so far
      if (ch == '[') {
        pending_.push_back('[');
      } else {
        DrawPendingAsText(ch);
      }
      return;
    }
    if (ch == '[') {
      DrawPendingAsText(ch);
      return;
    }
    if (IsCommand(ch)) {
      RunCommand(ch);
      pending_.clear();
      return;
    }
    if ((ch >= '0' && ch <= '9') || ch == ';') {
      pending_.push_back(static_cast<char>(ch));
      if (pending_.size() > kMaxPending) DrawPendingAsText(kNone);
      return;
    }
    DrawPendingAsText(ch);
    return;
  }
  if (ch == kBel) return;  // the caller's terminal rings; the local screen stays quiet
  LocalWriteChar(ch);
}

namespace {
// A character LocalWriteChar() hands to the console to draw as it is.
constexpr bool Drawn(uint8_t ch) { return ch != kEsc && (ch > kCr || ch < kBel); }
}  // namespace

void LocalAnsi::LocalAnsiWrite(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const auto ch = static_cast<uint8_t>(bytes[at]);
    if (!pending_.empty() || !Drawn(ch)) {
      LocalAnsiWrite(ch);
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < bytes.size() && Drawn(static_cast<uint8_t>(bytes[end]))) ++end;
    LocalWriteChar(ch);  // sets the colours the sequences before asked for
    if (end > at + 1) console_.WriteDrawn(bytes.substr(at + 1, end - at - 1));
    at = end;
  }
}

// Takes one parameter off the front of `params` (the text after ESC "["). A
// parameter is one or two digits; a leading ";" is an empty parameter, 0.
// Three digits or more: the whole sequence and the command are drawn as
// plain text, and no parameters remain.
int LocalAnsi::NextParam(std::string& params, uint8_t command) {
  if (params.empty()) return kNone;
  if (params[0] == ';') {
    params.erase(0, 1);
    return 0;
  }
  size_t digits = 0;
  while (digits < params.size() && params[digits] >= '0' && params[digits] <= '9') ++digits;
  if (digits >= 3) {
    params.clear();
    if (!drawn_as_text_) {
      drawn_as_text_ = true;
      DrawPendingAsText(command);
    }
    return kNone;
  }
  int value = 0;
  for (size_t i = 0; i < digits; ++i) value = value * 10 + (params[i] - '0');
  params.erase(0, digits);
  if (!params.empty() && params[0] == ';') params.erase(0, 1);
  return value;
}

void LocalAnsi::ResetAttributes() {
  foreground_ = 7;
  background_ = 0;
  bold_ = blink_ = reverse_ = false;
  // The reset shows too: text after ESC [0m is grey on black again.
  changed_ = true;
}

void LocalAnsi::RunCommand(uint8_t command) {
  std::string params = pending_.substr(2);  // after ESC "["
  const bool no_params = params.empty();
  drawn_as_text_ = false;
  // The cursor as it stands once the parameters are taken (a sequence drawn
  // as text has moved it).
  const auto x = [this] { return console_.WhereX(); };
  const auto y = [this] { return console_.WhereY(); };
  switch (command) {
    case 'A': {
      int n = NextParam(params, command);
      if (n == kNone) n = 1;
      console_.GotoXY(x(), std::max(1, y() - n));
      break;
    }
    case 'B': {
      int n = NextParam(params, command);
      if (n == kNone) n = 1;
      console_.GotoXY(x(), std::min(std::min(kLastRow, WindowHeight()), y() + n));
      break;
    }
    case 'C': {
      int n = NextParam(params, command);
      if (n == kNone) n = 1;
      console_.GotoXY(std::min(std::min(kLastCol, WindowWidth()), x() + n), y());
      break;
    }
    case 'D': {
      int n = NextParam(params, command);
      if (n == kNone) n = 1;
      console_.GotoXY(std::max(1, x() - n), y());
      break;
    }
    case 'H':
    case 'f': {
      int row = NextParam(params, command);
      int col = NextParam(params, command);
      if (row < 1) row = 1;
      if (col < 1) col = 1;
      if (row <= kLastRow && col <= kLastCol) console_.GotoXY(col, row);
      break;
    }
    case 'J': {
      const int p = NextParam(params, command);
      if (p == 2) {
        console_.TextBackground(0);
        console_.ClrScr();
      } else if (p == 0 || p == 1) {
        const int col = x(), row = y();
        const int from = p == 0 ? row : 1;
        const int to = p == 0 ? WindowHeight() : row;
        for (int r = from; r <= to; ++r) {
          console_.GotoXY(1, r);
          console_.ClrEol();
        }
        console_.GotoXY(col, row);
      }
      break;
    }
    case 'K':
      console_.TextBackground(0);
      console_.ClrEol();
      break;
    case 'm': {
      if (no_params) ResetAttributes();
      for (int p = NextParam(params, command); p != kNone; p = NextParam(params, command)) {
        if (p == 0) {
          ResetAttributes();
        } else if (p == 1) {
          bold_ = true;
          changed_ = true;
        } else if (p == 5) {
          blink_ = true;
          changed_ = true;
        } else if (p == 7) {
          reverse_ = true;
          changed_ = true;
        } else if (p >= 30 && p <= 37) {
          foreground_ = kAnsiToPc[p - 30];
          changed_ = true;
        } else if (p >= 40 && p <= 47) {
          background_ = kAnsiToPc[p - 40];
          changed_ = true;
        } else if (p >= 38 && p <= 39) {
          changed_ = true;  // no colour, but the attributes are set again
        }
      }
      break;
    }
    case 's':
      saved_col_ = x();
      saved_row_ = y();
      break;
    case 'u':
      if (saved_row_ != -1) console_.GotoXY(saved_col_, saved_row_);
      saved_row_ = saved_col_ = -1;
      break;
    default:  // character 14: nothing
      break;
  }
}

void LocalAnsi::LocalWriteChar(uint8_t ch) {
  if (changed_) {
    int fg = foreground_;
    int bg = background_;
    if (bold_) fg += 8;
    if (blink_) fg += 16;
    if (reverse_) std::swap(fg, bg);
    changed_ = false;
    // As the PC console takes them: a foreground above 15 blinks, the
    // background keeps three bits.
    console_.TextColor(static_cast<uint8_t>(fg > 15 ? (fg & 0x0F) | 0x80 : fg));
    console_.TextBackground(static_cast<uint8_t>(bg & 7));
  }
  const int x = console_.WhereX();
  const int y = console_.WhereY();
  switch (ch) {
    case kBel:
      console_.Tone(2000, 75);
      break;
    case kBs:
      if (x > 1) {
        console_.GotoXY(x - 1, y);
        console_.WriteChar(' ');
        console_.GotoXY(x - 1, y);
      } else if (y > 1) {
        const int last = WindowWidth();
        console_.GotoXY(last, y - 1);
        console_.WriteChar(' ');
        console_.GotoXY(last, y - 1);
      }
      break;
    case kTab: {
      const int next = (x / 8 + 1) * 8;
      if (next >= WindowWidth()) {
        console_.WriteChar(kCr);
        console_.WriteChar(kLf);
      } else {
        console_.GotoXY(next, y);
      }
      break;
    }
    case kLf:
    case kCr:
      console_.TextBackground(0);
      console_.WriteChar(ch);
      break;
    case kVt:
      console_.GotoXY(1, 1);
      break;
    case kFf:
      console_.TextBackground(0);
      console_.ClrScr();
      break;
    default:
      console_.WriteChar(ch);
      break;
  }
}

}  // namespace cts
