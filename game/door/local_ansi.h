// The local screen's side of every character the door writes: a small ANSI
// interpreter that draws on the sysop's console.
//
// Sequences it understands: ESC [ params A/B/C/D (cursor moves), H and f
// (cursor position), J (clear screen or part of it), K (clear to end of
// line), m (colours and attributes), s/u (save and restore the cursor);
// character 14 ends a sequence and does nothing. Anything it cannot parse
// -- a stray ESC, an unknown command, a parameter of three digits or more, a
// sequence longer than 50 characters -- is drawn as plain text instead, so
// the sysop sees what came.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace cts {

class LocalAnsi {
 public:
  explicit LocalAnsi(LocalConsole& console) : console_(console) {}
  // One character as written to the door.
  void LocalAnsiWrite(uint8_t ch);
  // The same for every character of `bytes`, runs of plain text drawn a row
  // at a time.
  void LocalAnsiWrite(std::string_view bytes);
  // One character drawn on the local screen (no sequence handling).
  void LocalWriteChar(uint8_t ch);

  // Longest escape sequence kept before it is drawn as plain text.
  static constexpr size_t kMaxPending = 50;

  // For tests and the chat: the interpreter's state.
  const std::string& Pending() const { return pending_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  bool Bold() const { return bold_; }
  bool Blink() const { return blink_; }
  bool Reverse() const { return reverse_; }

 private:
  static constexpr int kNone = -1;
  // Draws the pending text (and an extra character, if not kNone) as plain
  // text and forgets the sequence.
  void DrawPendingAsText(int extra);
  // The next parameter of the pending sequence, or kNone.
  int NextParam(std::string& params, uint8_t command);
  void RunCommand(uint8_t command);
  void ResetAttributes();
  int WindowWidth() const;
  int WindowHeight() const;

  LocalConsole& console_;
  std::string pending_;
  bool drawn_as_text_ = false;  // the running command's sequence was drawn as text
  int saved_row_ = -1, saved_col_ = -1;
  int foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  bool changed_ = false;
};

}  // namespace cts
