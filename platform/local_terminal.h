// The local screen and keyboard of a program, set up in one place:
//
//   LocalConsole console;
//   LocalTerminal terminal(console);          // stdin / stdout
//   Keyboard& keys = terminal.LocalKeyboard();
//   exits.Push([&] { terminal.Restore(); });  // and the destructor restores too
//
// When standard output is a terminal the console is shown there, kept up to
// date by console.Present(). Otherwise (output to a file or a pipe) nothing
// is drawn while the program runs, and Restore() writes the final screen as
// plain UTF-8 text lines, so the sysop's messages are not lost. Keys come
// from standard input: a terminal in raw mode, or whatever a pipe delivers.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_presenter.h"

namespace cts {

// The console's rows as UTF-8 text: trailing blanks cut, blank rows at the
// end left out, each row ended by "\n".
std::string ScreenText(const LocalConsole& console);

class LocalTerminal {
 public:
  explicit LocalTerminal(LocalConsole& console, int in_fd = 0, int out_fd = 1);
  ~LocalTerminal();
  LocalTerminal(const LocalTerminal&) = delete;
  LocalTerminal& operator=(const LocalTerminal&) = delete;

  Keyboard& LocalKeyboard() { return keyboard_; }
  bool ShowsScreen() const { return presenter_ != nullptr; }
  // Shows the last changes, then gives the terminal back as it was found.
  // Only the first call does anything.
  void Restore();

 private:
  LocalConsole& console_;
  int out_fd_;
  TerminalKeyboard keyboard_;
  std::unique_ptr<TerminalPresenter> presenter_;
  bool restored_ = false;
};

}  // namespace cts
