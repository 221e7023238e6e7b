// The door device, colour codes and the shared text routines.
#include <algorithm>
#include <string>

#include "base/keys.h"
#include "game/door/door.h"
#include "platform/exit.h"
#include "platform/line/terminal_probe.h"

namespace cts {

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;

// PC colour number to ANSI colour number: bits 0 and 2 exchanged.
char AnsiDigit(int colour) {
  static constexpr char kDigits[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  return kDigits[colour & 7];
}

}  // namespace

Door::Door(LocalConsole& console, Keyboard& keyboard, Clock& clock, DoorSettings& settings)
    : console_(console), keyboard_(keyboard), clock_(clock), settings_(settings), local_(console) {}

Door::~Door() = default;

// --- the device ---

void Door::SetLineOpener(LineOpener opener) { opener_ = std::move(opener); }

void Door::AssignDoor(const LineSpec& spec) {
  CloseLine();
  open_ = false;
  local_mode_ = true;
  spec_ = spec;
}

void Door::OpenForOutput() {
  if (spec_.Kind == LineKind::Local) {
    local_mode_ = true;
    open_ = true;
    return;
  }
  CloseLine();
  std::string error;
  if (opener_) {
    Result<std::unique_ptr<CallerLine>> opened = opener_(spec_);
    if (opened)
      line_ = std::move(*opened);
    else
      error = opened.reason();
  }
  // A line that cannot be opened is the set-up's fault, not a run-time
  // error: the sysop reads why, and the program ends with exit code 0.
  if (!line_) {
    if (error.empty())
      error = spec_.Kind == LineKind::Serial ? "COM" + std::to_string(spec_.Port) + " cannot be opened."
                                             : "The caller's line cannot be opened.";
    WriteLocalOnly(error);
    WriteLocalOnly("\r\n");
    EndProgram(0);
  }
  local_mode_ = false;
  open_ = true;
}

void Door::PutInFrontOfLine(
    const std::function<std::unique_ptr<CallerLine>(std::unique_ptr<CallerLine>)>& make) {
  if (line_) line_ = make(std::move(line_));
}

void Door::PutBackKeys(std::string keys) {
  if (!line_ || keys.empty()) return;
  // A key already read ahead from the line came after these.
  if (line_key_ >= 0) keys += static_cast<char>(line_key_);
  line_key_ = -1;
  no_key_until_ = kNoKeyUnknown;
  line_ = std::make_unique<ReplayLine>(std::move(line_), std::move(keys));
}

void Door::Close() {
  CloseLine();
  open_ = false;
  local_mode_ = true;
}

void Door::CloseLine() {
  if (line_) {
    Flush();
    line_->Close();
    line_.reset();
  }
  local_mode_ = true;
}

void Door::WriteLocalOnly(std::string_view text) {
  console_.Write(text);
  console_.Present();
}

// --- writing ---

void Door::Write(std::string_view bytes) {
  if (line_) {
    // The line takes the write operation whole: CR LF for every CR, never a
    // bare LF.
    std::string piece;
    piece.reserve(bytes.size() + bytes.size() / 16 + 8);
    for (size_t at = 0; at < bytes.size();) {
      constexpr char kBreaks[] = {static_cast<char>(kCr), static_cast<char>(kLf)};
      const size_t end = std::min(bytes.find_first_of(std::string_view(kBreaks, 2), at), bytes.size());
      piece.append(bytes, at, end - at);
      if (end < bytes.size() && bytes[end] == static_cast<char>(kCr)) piece += std::string_view(kBreaks, 2);
      at = end + 1;
    }
    if (!piece.empty()) {
      line_->Write(piece);
      const int64_t now = clock_.MonotonicMs();
      if (unflushed_since_ < 0) {
        unflushed_since_ = now;
      } else if (now - unflushed_since_ >= kGatherMs) {
        Flush();
      }
    }
  }
  local_.LocalAnsiWrite(bytes);
  console_.PresentSoon();  // the sysop's screen follows at its frame rate
}

void Door::Flush() {
  if (line_) line_->Flush();
  unflushed_since_ = -1;
}

void Door::Write(char c) { Write(std::string_view(&c, 1)); }

void Door::WriteNumber(int32_t n) { Write(std::to_string(n)); }

void Door::NewLine() { Write("\r\n"); }

void Door::WriteLine(std::string_view bytes) {
  std::string s(bytes);
  s += "\r\n";
  Write(s);
}

// --- colour and screen ---

std::string Door::ColourCode(uint8_t colour) {
  if (!settings_.AnsiEnabled) return {};
  std::string code = {kEsc, '['};
  if ((remote_colour_ & 0x88) != 0 && (colour & 0x88) == 0) {
    code += "0;4";
    code += AnsiDigit(remote_colour_ >> 4);
    code += ';';
  }
  if (colour & 0x80) code += "5;";
  if (colour & 0x08) code += "1;";
  code += '3';
  code += AnsiDigit(colour);
  code += 'm';
  remote_colour_ = static_cast<uint8_t>((remote_colour_ & 0x70) | (colour & 0x0F));
  return code;
}

void Door::SetColour(uint8_t colour) {
  const std::string code = ColourCode(colour);
  if (!code.empty()) Write(code);
}

void Door::SetBackground(uint8_t background) {
  if (!settings_.AnsiEnabled) return;
  remote_colour_ = static_cast<uint8_t>(((background << 4) & 0xF0) | (remote_colour_ & 0x8F));
  Write(std::string{kEsc, '[', '4', AnsiDigit(background), 'm'});
}

void Door::GotoXY(int col, int row) {
  if (!settings_.AnsiEnabled) return;
  Write(std::string{kEsc, '['} + std::to_string(row) + ";" + std::to_string(col) + "H");
}

void Door::ClearLineAt(int col, int row) {
  if (!settings_.AnsiEnabled) return;
  GotoXY(col, row);
  Write(std::string{kEsc, '[', 'K'});
}

void Door::ClearScreen() {
  if (settings_.AnsiEnabled) {
    // Terminals of the xterm family clear without moving the cursor: the
    // next text starts at the top left only when it is sent there.
    Write(std::string{kEsc, '[', '2', 'J', kEsc, '[', 'H'});
  } else {
    Write('\x0C');
  }
}

// --- shared text routines ---

std::string Door::Highlight(std::string_view text) {
  std::string s = ColourCode(11);
  s += text;
  s += ColourCode(7);
  return s;
}

std::string Door::HighlightNumber(int32_t n) {
  std::string s = ColourCode(11);
  s += std::to_string(n);
  s += ColourCode(7);
  return s;
}

void Door::WriteStarTitle(std::string_view text, uint8_t colour) {
  std::string s = ColourCode(colour);
  s += '*';
  s += ColourCode(15);
  s += text;
  s += ColourCode(colour);
  s += '*';
  s += ColourCode(7);
  s += "\r\n";
  Write(s);
}

void Door::WriteDashTitle(std::string_view text, uint8_t colour) {
  SetColour(colour);
  Write("-*");
  SetColour(15);
  Write(text);
  SetColour(colour);
  Write("*-");
}

void Door::WriteDivider(int width, uint8_t colour) {
  SetColour(colour);
  const int fifth = width / 5;
  const int rest = width - fifth - 5;
  std::string s(5, '\xC4');
  if (fifth > 0) s.append(static_cast<size_t>(fifth), '\xCD');
  if (rest > 0) s.append(static_cast<size_t>(rest), '\xC4');
  s += "\r\n";
  Write(s);
  SetColour(7);
}

std::string Door::MaxHint(int32_t n, int plain) {
  std::string s = ColourCode(9);
  s += '[';
  if (plain != 1) {
    s += ColourCode(7);
    s += "MAX=";
  }
  s += ColourCode(11);
  s += std::to_string(n);
  s += ColourCode(9);
  s += "] ";
  s += ColourCode(7);
  return s;
}

std::string Door::BracketHint(std::string_view inner, std::string_view following) {
  std::string s = ColourCode(9);
  s += '[';
  s += ColourCode(11);
  s += inner;
  s += ColourCode(9);
  s += "] ";
  s += ColourCode(7);
  s += following;
  return s;
}

// Text with colour bytes (0-15) and line breaks (255), wrapped at blanks
// after column 72 and at column 78 at the latest.
void Door::WriteWrapped(std::string_view text) {
  auto is_break_char = [](char c) {
    switch (c) {
      case ' ': case '!': case '"': case '\'': case ')': case '+': case ',': case '-':
      case '.': case '?':
        return true;
      default:
        return false;
    }
  };
  int column = 1;
  // The characters between two colours or breaks go out as one write.
  std::string run;
  const auto send_run = [&] {
    if (!run.empty()) Write(run);
    run.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c <= 15) {
      send_run();
      SetColour(c);
    } else if (c == 255) {
      send_run();
      NewLine();
      column = 1;
    } else {
      run += text[i];
      ++column;
    }
    const bool next_blank = i + 1 < text.size() && text[i + 1] == ' ';
    // Past the end counts as a blank: a trailing blank is no place to break.
    const bool after_blank_is_blank = i + 2 >= text.size() || text[i + 2] == ' ';
    const bool written = c > 15 && c != 255;
    const bool at_word_end =
        column >= 72 && next_blank && written && is_break_char(text[i]) && !after_blank_is_blank;
    if (at_word_end || column >= 78) {
      send_run();
      NewLine();
      column = 1;
      if (next_blank) ++i;  // the blank at the break is not written
    }
  }
  send_run();
  NewLine();
}

}  // namespace cts
